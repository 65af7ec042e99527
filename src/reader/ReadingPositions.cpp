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
}

void ReadingPositions::DocumentOpened() {
    const bool skip = skipRestore_;
    skipRestore_ = false;
    // A place that cannot be gone back to is reported; the document stays open.
    RunGuarded([&] {
        key_ = ReadingKey(*documents_.Session());
        if (skip || !settings_.RememberReadingPlace) return;
        const ReadingRecord record = store_.Record(key_);
        if (record.article < 0 || record.article >= contents_.Model().Count()) return;
        contents_.Select(record.article);
        if (contents_.CurrentNode() == record.article) view_.ScrollToPosition(record.position);
    });
}

void ReadingPositions::DocumentClosing() {
    const QString key = std::exchange(key_, QString());
    const int article = contents_.CurrentNode();
    if (key.isEmpty() || article < 0 || !settings_.RememberReadingPlace) return;
    Written(store_.SavePosition(key, article, view_.TopPosition()));
}

void ReadingPositions::Written(bool ok) {
    if (ok || failureShown_) return;
    failureShown_ = true;
    Interaction().Message(window_, Message(Msg::ReadingNotSaved).arg(store_.Path(), store_.LastError()),
                          Message(Msg::ProgramName), QMessageBox::Warning);
}

}  // namespace qbx
