/*
 * Follows the document controller's Opened and Closing and the contents' NodeChosen. NodeChosen
 * keeps shown_ and left_ current, so DocumentClosing can still save a place after the selection
 * has gone. DocumentOpened works out the store key and restores the saved article and its scroll
 * position; DocumentClosing writes them under that key.
 */
#include "ReadingPositions.h"

#include <QWidget>

#include "ArticleView.h"
#include "ContentsController.h"
#include "ContentsModel.h"
#include "DocumentController.h"
#include "dialogs/ErrorReportDialog.h"
#include "settings/Messages.h"
#include "settings/Settings.h"
#include "widgets/Interaction.h"

namespace qbx {

ReadingPositions::ReadingPositions(const Settings& settings, DocumentController& documents,
                                   ContentsController& contents, ArticleView& view, QWidget* window,
                                   const QString& storePath)
    : QObject(window),
      settings_(settings),
      documents_(documents),
      contents_(contents),
      view_(view),
      window_(window),
      store_(storePath) {
    connect(&documents_, &DocumentController::Opened, this, &ReadingPositions::DocumentOpened);
    connect(&documents_, &DocumentController::Closing, this, &ReadingPositions::DocumentClosing);
    // Closing clears the tree's selection before this hears of it: the place
    // is taken while the article still shows, as the tree moves on.
    connect(&contents_, &ContentsController::NodeChosen, this, [this](const QModelIndex& node) {
        if (shown_ >= 0) left_ = {shown_, view_.TopPosition()};
        // A negative result means no article is on show, so DocumentClosing falls back to left_.
        shown_ = contents_.Model().AbsoluteIndex(node);
    });
}

void ReadingPositions::DocumentOpened() {
    // The flag is read and reset at once, so it covers this one opening only.
    const bool skip = skipRestore_;
    skipRestore_ = false;
    shown_ = -1;
    left_ = {-1, 0};
    // A place that cannot be gone back to is reported; the document stays open.
    RunGuarded([&] {
        key_ = ReadingKey(*documents_.Session());
        if (skip || !settings_.RememberReadingPlace) return;
        const ReadingRecord record = store_.Record(key_);
        // A stored article outside this tree is ignored: for example, 40 in a document of 30
        // nodes.
        if (record.article < 0 || record.article >= contents_.Model().Count()) return;
        contents_.Select(record.article);
        // The scroll happens only when the selection took; a refused password leaves another node
        // current.
        if (contents_.CurrentNode() == record.article) view_.ScrollToPosition(record.position);
    });
}

void ReadingPositions::DocumentClosing() {
    // Emptying key_ here means a second Closing with no Opened between them saves nothing.
    const QString key = std::exchange(key_, QString());
    const Place place = shown_ >= 0 ? Place{shown_, view_.TopPosition()} : left_;
    if (key.isEmpty() || place.article < 0 || !settings_.RememberReadingPlace) return;
    Written(store_.SavePosition(key, place.article, place.top));
}

void ReadingPositions::Written(bool ok) {
    if (ok || failureShown_) return;
    failureShown_ = true;
    Interaction().Message(window_, Message(Msg::ReadingNotSaved).arg(store_.Path(), store_.LastError()),
                          Message(Msg::ProgramName), QMessageBox::Warning);
}

}  // namespace qbx
