/*
 * Mirrors the open document's stored bookmarks onto the bookmarks page. On open it loads the
 * record under the reading-positions key, drops entries past the node count and shows the rows; on
 * close it clears them. Add, Edit and Delete all go through Change, which applies the edit to the
 * stored list and reloads it, or applies it to this window's list when nothing can be written. A
 * note of a protected article shows only once that article is unlocked.
 */
#include "BookmarksController.h"

#include <QDateTime>
#include <QListWidget>
#include <QWidget>

#include "ArticleView.h"
#include "BookmarksPage.h"
#include "ContentsController.h"
#include "ContentsModel.h"
#include "DocumentController.h"
#include "ReadingPositions.h"
#include "dialogs/BookmarkDialog.h"
#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {

BookmarksController::BookmarksController(BookmarksPage& page, ReadingPositions& places, DocumentController& documents,
                                         ContentsController& contents, ArticleView& view, QWidget* window)
    : QObject(window),
      page_(page),
      places_(places),
      documents_(documents),
      contents_(contents),
      view_(view),
      window_(window) {
    connect(&documents_, &DocumentController::Opened, this, &BookmarksController::DocumentOpened);
    connect(&documents_, &DocumentController::Closed, this, &BookmarksController::DocumentClosed);
    // A password given on the way to an article lets its notes show.
    connect(&contents_, &ContentsController::NodeChosen, this, [this] { ShowRows(page_.CurrentRow()); });
}

void BookmarksController::DocumentOpened() {
    SetBookmarks(places_.Store().Record(places_.Key()).bookmarks);
    page_.SetDocumentOpen(true);
    ShowRows();
}

void BookmarksController::SetBookmarks(QList<StoredBookmark> stored) {
    // A bookmark of another version of the document may point past its end.
    const int count = contents_.Model().Count();
    // With 40 nodes, a bookmark for article 40 or above is dropped; this filters only the window's
    // copy.
    stored.removeIf([count](const StoredBookmark& b) { return b.article >= count; });
    bookmarks_ = stored;
}

void BookmarksController::DocumentClosed() {
    bookmarks_.clear();
    ShowRows();
    page_.SetDocumentOpen(false);
}

bool BookmarksController::NoteShown(int article) const {
    const DocumentSession* session = documents_.Session();
    if (!session) return false;
    try {
        return session->Unlocked(article) || !session->Protected(article);
    } catch (const std::exception&) {
        return false;  // a record that cannot be read counts as protected
    }
}

void BookmarksController::ShowRows(int current) {
    QList<BookmarksPage::Row> rows;
    for (const StoredBookmark& b : bookmarks_) {
        BookmarksPage::Row row{b.name, {}, {}};
        if (!b.note.isEmpty()) {
            const bool shown = NoteShown(b.article);
            // Only the note's first line goes on the row, and the tip holds the whole note; a
            // locked note shows the locked message in both.
            row.noteLine = shown ? b.note.section(u'\n', 0, 0) : Message(Msg::BookmarkNoteLocked);
            row.noteTip = shown ? b.note : row.noteLine;
        }
        rows.append(row);
    }
    page_.SetRows(rows, current);
}

void BookmarksController::Change(const std::function<void(QList<StoredBookmark>&)>& change,
                                 const std::optional<StoredBookmark>& current, int fallbackRow) {
    // Made to the list as stored now: another window with the same document
    // open may have changed it since, and its bookmarks stay.
    QList<StoredBookmark> stored;
    // With an empty key nothing is written, and the change goes only to this window's list.
    const bool written = !places_.Key().isEmpty() && places_.Store().ChangeBookmarks(places_.Key(), change, &stored);
    if (written)
        SetBookmarks(stored);
    else
        change(bookmarks_);  // kept for this window at least
    const int row = current ? static_cast<int>(bookmarks_.indexOf(*current)) : -1;
    // The added or edited bookmark's new index is used if it is found; otherwise fallbackRow is
    // clamped to the last row. For example, deleting row 4, the last of 5, leaves 4 rows and
    // min(4, 3) selects row 3; an empty list gives −1.
    ShowRows(row >= 0 ? row : std::min(fallbackRow, static_cast<int>(bookmarks_.size()) - 1));
    if (!places_.Key().isEmpty()) places_.Written(written);
}

void BookmarksController::Add() {
    const int article = contents_.CurrentNode();
    if (!documents_.IsOpen() || article < 0) return;
    // The limit is checked here and again inside the change, since another window may have filled
    // the stored list meanwhile.
    if (bookmarks_.size() >= ReadingStore::kMaxBookmarks) {
        Interaction().Message(window_, Message(Msg::TooManyBookmarks).arg(ReadingStore::kMaxBookmarks),
                              Message(Msg::ProgramName), QMessageBox::Warning);
        return;
    }
    // Read before the dialog opens, so the bookmark keeps where the view was when Add was chosen.
    const int top = view_.TopPosition();
    const QString title = contents_.Model().NodeText(article);
    BookmarkDialog dialog(title, QString(), window_);
    // If the document closed while the dialog was open, nothing is added.
    if (Interaction().Exec(&dialog) != QDialog::Accepted || !documents_.IsOpen()) return;
    const StoredBookmark added{article, top, dialog.Name().isEmpty() ? title : dialog.Name(), dialog.Note(),
                               QDateTime::currentSecsSinceEpoch()};
    Change(
        [&](QList<StoredBookmark>& list) {
            if (list.size() < ReadingStore::kMaxBookmarks) list.append(added);
        },
        added, static_cast<int>(bookmarks_.size()));
}

void BookmarksController::Edit(int row) {
    if (row < 0 || row >= bookmarks_.size()) return;
    // The note of a protected article is the article's: its password first.
    if (!NoteShown(bookmarks_[row].article) && !contents_.PasswordGiven(bookmarks_[row].article)) return;
    BookmarkDialog dialog(bookmarks_[row].name, bookmarks_[row].note, window_);
    // The row is checked again, because a document close during the dialog empties the list.
    if (Interaction().Exec(&dialog) != QDialog::Accepted || row >= bookmarks_.size()) return;
    const StoredBookmark before = bookmarks_[row];
    StoredBookmark edited = before;
    if (!dialog.Name().isEmpty()) edited.name = dialog.Name();
    edited.note = dialog.Note();
    Change(
        [&](QList<StoredBookmark>& list) {
            const qsizetype at = list.indexOf(before);
            if (at >= 0)
                list[at] = edited;
            else if (list.size() < ReadingStore::kMaxBookmarks)
                list.append(edited);  // deleted or changed in another window meanwhile: the user's edit stays
        },
        edited, row);
}

void BookmarksController::Delete(int row) {
    if (row < 0 || row >= bookmarks_.size()) return;
    const StoredBookmark gone = bookmarks_[row];
    // With no bookmark to reselect, the deleted row's index lands on the next bookmark, or on the
    // last one if the end was deleted.
    Change([&](QList<StoredBookmark>& list) { list.removeOne(gone); }, std::nullopt, row);
}

void BookmarksController::Go(int row) {
    if (row < 0 || row >= bookmarks_.size()) return;
    const StoredBookmark bookmark = bookmarks_[row];
    contents_.Select(bookmark.article);
    // The view scrolls only when the selection took effect; otherwise its position is left alone.
    if (contents_.CurrentNode() == bookmark.article) view_.ScrollToPosition(bookmark.position);
}

}  // namespace qbx
