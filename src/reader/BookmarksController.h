// The open document's lasting bookmarks (beside the ten slots of the
// document itself): adding the current article with a note and the place
// read to, renaming, editing the note, deleting, going to one. They are kept
// per document in the user's reading store; each change is made to the list
// as stored at that moment, so another window's bookmarks stay. The note of
// an article with a password shows, and can be edited, only once its
// password was given.
#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include "settings/ReadingStore.h"

class QWidget;

namespace qbx {

class ArticleView;
class BookmarksPage;
class ContentsController;
class DocumentController;
class ReadingPositions;

class BookmarksController : public QObject {
    Q_OBJECT
public:
    BookmarksController(BookmarksPage& page, ReadingPositions& places, DocumentController& documents,
                        ContentsController& contents, ArticleView& view, QWidget* window);

    const QList<StoredBookmark>& Bookmarks() const { return bookmarks_; }
    // The current article, with the name and note the user gives (Ctrl+D).
    void Add();
    void Edit(int row);
    void Delete(int row);
    void Go(int row);
    // Whether the note of `article` may show: it has no password, or it was given.
    bool NoteShown(int article) const;

private:
    void DocumentOpened();
    void DocumentClosed();
    void SetBookmarks(QList<StoredBookmark> stored);
    void ShowRows(int current = -1);
    // Applies `change` to the stored list and shows the list as kept, `current`
    // chosen (else the row at `fallbackRow`).
    void Change(const std::function<void(QList<StoredBookmark>&)>& change, const std::optional<StoredBookmark>& current,
                int fallbackRow);

    BookmarksPage& page_;
    ReadingPositions& places_;
    DocumentController& documents_;
    ContentsController& contents_;
    ArticleView& view_;
    QWidget* window_;
    QList<StoredBookmark> bookmarks_;
};

}  // namespace qbx
