// The library page of the left pane: a search box whose results come as the
// user types, the results (title, document and the text around the match),
// what the last indexing run found, the library's folders, and the buttons
// that index now and choose the folders. The window does the work.
#pragma once

#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace qbx {

struct LibraryHit;

class LibraryPane : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPane(QWidget* parent = nullptr);

    QLineEdit* SearchBox() const { return edit_; }
    QListWidget* Results() const { return results_; }
    QLabel* Status() const { return status_; }
    QPushButton* IndexButton() const { return index_; }

    void SetFolders(const QStringList& folders);
    // Results of the text in the box; each knows its document and article.
    // Those of `unreachable` documents carry `mark` (they cannot be read now).
    void ShowHits(const std::vector<LibraryHit>& hits, const QSet<QString>& unreachable = {}, const QString& mark = {});
    // Lines that are no hits (documents left out, and why).
    void ShowNotes(const QStringList& lines);
    void SetStatus(const QString& text);
    // What the index holds: its documents, articles and size.
    void SetSummary(const QString& text);

    // The chosen result's document and article; false when none is chosen.
    bool ChosenHit(QString& document, int& article) const;

signals:
    void QueryChanged();  // the box's text, once the user pauses typing
    void HitChosen();
    void IndexRequested();
    void FoldersRequested();

private:
    QLineEdit* edit_;
    QListWidget* results_;
    QLabel* status_;
    QLabel* summary_;
    QListWidget* folders_;
    QPushButton* index_;
    QPushButton* choose_;
    QTimer* typing_;
};

}  // namespace qbx
