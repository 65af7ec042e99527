/*
 * Keeps the find dialog and remembers in source_ where Find Next takes its text from. SearchRan
 * and ShowDialog set that source, FindNext acts on it, and every search goes through
 * FindFromDialog using the dialog's current text and options.
 */
#include "ArticleFinder.h"

#include <QTextEdit>

#include "ArticleView.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/FindDialog.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {

ArticleFinder::ArticleFinder(ArticleView& view, QWidget* window)
    : QObject(window), view_(view), window_(window), dialog_(new FindDialog(window)) {
    // A request from the dialog searches at once, through RunGuarded.
    connect(dialog_, &FindDialog::FindRequested, this, [this] { RunGuarded([this] { FindFromDialog(); }); });
}

void ArticleFinder::SearchRan(bool textSearch, const QString& text) {
    // A search that is not a text search sets Nothing, so a later Find Next does nothing.
    source_ = textSearch ? Source::TextSearch : Source::Nothing;
    text_ = text;
}

void ArticleFinder::ShowDialog() {
    source_ = Source::FindDialog;
    const QTextCursor cursor = view_.Content()->textCursor();
    if (cursor.hasSelection()) dialog_->TakeSelection(cursor.selectedText());
    dialog_->UseLanguage(Language::Current().Is(kEnglishLanguageFile));
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();  // also when it was open behind the window
}

void ArticleFinder::FindFromDialog() {
    // A hit ends here; only a miss shows a warning.
    if (view_.Find(dialog_->Text(), dialog_->Options())) return;
    // Asked from the find dialog, the message belongs to it and gives it the focus back.
    const bool fromDialog = dialog_->isActiveWindow();
    Interaction().Message(fromDialog ? static_cast<QWidget*>(dialog_) : window_, Message(Msg::TextNotFound),
                          Message(Msg::ProgramName), QMessageBox::Warning);
    if (fromDialog && dialog_->isVisible()) dialog_->activateWindow();
}

void ArticleFinder::FindNext() {
    switch (source_) {
    case Source::TextSearch:
        // The text search's text is copied into the dialog first, since FindFromDialog reads only
        // the dialog.
        dialog_->SetText(text_);
        FindFromDialog();
        break;
    case Source::FindDialog:
        // With nothing typed yet, the dialog opens instead of a search running.
        if (dialog_->Text().isEmpty())
            ShowDialog();
        else
            FindFromDialog();
        break;
    case Source::Nothing:
        break;  // after a title or keyword search
    }
}

}  // namespace qbx
