// The search page of the left pane: the search box with its history, the
// kind slider (title, keyword, local, full text) with its caption, and the
// results list. It reports what the user asks for; the window runs searches.
#pragma once

#include <QWidget>

class QComboBox;
class QListWidget;
class QSlider;
class QToolButton;

namespace qbx {

class EngravedLabel;

class SearchPane : public QWidget {
    Q_OBJECT
public:
    explicit SearchPane(QWidget* parent = nullptr);

    QComboBox* SearchBox() const { return edit_; }
    QToolButton* GoButton() const { return go_; }
    QSlider* KindSlider() const { return kind_; }
    EngravedLabel* KindLabel() const { return kindLabel_; }
    QListWidget* Results() const { return results_; }

    // The texts searched for, newest last, as the settings keep them.
    QStringList History() const;
    void AppendHistory(const QString& text);

signals:
    void SearchRequested();  // the search button or Return in the box
    void KindMoved(int position);
    // A result was chosen: a new entry, or a click on the entry it already has.
    void ResultChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* edit_;
    QToolButton* go_;
    EngravedLabel* kindLabel_;
    QSlider* kind_;
    QListWidget* results_;
    bool pressingResult_ = false;
    bool resultChangedByPress_ = false;
};

}  // namespace qbx
