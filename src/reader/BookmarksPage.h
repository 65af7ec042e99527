// The bookmarks page of the left pane: the document's lasting bookmarks, each
// with its name and, below it, the first line of its note; buttons to add the
// current article, edit (rename, note) and delete. It shows and reports; the
// bookmarks list controller decides.
#pragma once

#include <QWidget>

class QListWidget;
class QToolButton;

namespace qbx {

class BookmarksPage : public QWidget {
    Q_OBJECT
public:
    explicit BookmarksPage(QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QToolButton* AddButton() const { return add_; }
    QToolButton* EditButton() const { return edit_; }
    QToolButton* DeleteButton() const { return delete_; }
    // The row chosen, or -1.
    int CurrentRow() const;

    // One line per bookmark: its name, and under it `noteLine` when not empty
    // (`noteTip` as its tool tip).
    struct Row {
        QString name, noteLine, noteTip;
    };
    void SetRows(const QList<Row>& rows, int current);
    void SetDocumentOpen(bool open);

signals:
    void AddRequested();
    void EditRequested(int row);
    void DeleteRequested(int row);
    // A click, Return or a double click on a bookmark.
    void Chosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
    QToolButton* add_;
    QToolButton* edit_;
    QToolButton* delete_;
};

}  // namespace qbx
