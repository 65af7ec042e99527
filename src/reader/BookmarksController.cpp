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
    bookmarks_ = places_.Store().Record(places_.Key()).bookmarks;
    // A bookmark of another version of the document may point past its end.
    const int count = contents_.Model().Count();
    bookmarks_.removeIf([count](const StoredBookmark& b) { return b.article >= count; });
    page_.SetDocumentOpen(true);
    ShowRows();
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
            row.noteLine = shown ? b.note.section(u'\n', 0, 0) : Message(Msg::BookmarkNoteLocked);
            row.noteTip = shown ? b.note : row.noteLine;
        }
        rows.append(row);
    }
    page_.SetRows(rows, current);
}

void BookmarksController::Save() { places_.Written(places_.Store().SaveBookmarks(places_.Key(), bookmarks_)); }

void BookmarksController::Add() {
    const int article = contents_.CurrentNode();
    if (!documents_.IsOpen() || article < 0) return;
    if (bookmarks_.size() >= ReadingStore::kMaxBookmarks) {
        Interaction().Message(window_, Message(Msg::TooManyBookmarks).arg(ReadingStore::kMaxBookmarks),
                              Message(Msg::ProgramName), QMessageBox::Warning);
        return;
    }
    const int top = view_.TopPosition();
    const QString title = contents_.Model().NodeText(article);
    BookmarkDialog dialog(title, QString(), window_);
    if (Interaction().Exec(&dialog) != QDialog::Accepted || !documents_.IsOpen()) return;
    const QString name = dialog.Name().isEmpty() ? title : dialog.Name();
    bookmarks_.append({article, top, name, dialog.Note(), QDateTime::currentSecsSinceEpoch()});
    ShowRows(static_cast<int>(bookmarks_.size()) - 1);
    Save();
}

void BookmarksController::Edit(int row) {
    if (row < 0 || row >= bookmarks_.size()) return;
    // The note of a protected article is the article's: its password first.
    if (!NoteShown(bookmarks_[row].article) && !contents_.PasswordGiven(bookmarks_[row].article)) return;
    BookmarkDialog dialog(bookmarks_[row].name, bookmarks_[row].note, window_);
    if (Interaction().Exec(&dialog) != QDialog::Accepted || row >= bookmarks_.size()) return;
    if (!dialog.Name().isEmpty()) bookmarks_[row].name = dialog.Name();
    bookmarks_[row].note = dialog.Note();
    ShowRows(row);
    Save();
}

void BookmarksController::Delete(int row) {
    if (row < 0 || row >= bookmarks_.size()) return;
    bookmarks_.removeAt(row);
    ShowRows(std::min(row, static_cast<int>(bookmarks_.size()) - 1));
    Save();
}

void BookmarksController::Go(int row) {
    if (row < 0 || row >= bookmarks_.size()) return;
    const StoredBookmark bookmark = bookmarks_[row];
    contents_.Select(bookmark.article);
    if (contents_.CurrentNode() == bookmark.article) view_.ScrollToPosition(bookmark.position);
}

}  // namespace qbx
