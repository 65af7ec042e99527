// The progress window of work on a worker thread (a search, a conversion, an
// indexing run): not modal, centred, with what is being done, a bar when the
// work counts its items, and a Cancel button. Cancel or Esc hides it and
// emits Cancelled; the work stops when it sees its flag raised.
//
// Its object name is the design's "NowRuningForm", whose section of the
// language file names its button; a user may name it otherwise afterwards.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qbx {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    QLabel* Label() const { return label_; }
    QPushButton* CancelButton() const { return cancel_; }
    // Shows the bar at `done` of `total` (an unknown total counts as one).
    void SetCounts(int done, int total);
    int Value() const;  // where the bar stands

    void reject() override;  // Cancel, Esc and closing

signals:
    void Cancelled();

private:
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

}  // namespace qbx
