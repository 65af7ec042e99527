// Reading commands of the content view: copy, select all, find and find
// next, word wrap, font zoom, Ctrl+Y, link clicks and the caret position.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "ArticleView.h"
#include "MainWindow.h"
#include "StatusPanels.h"
#include "dialogs/FindDialog.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/FindText.h"
#include "text/ProgressiveLoader.h"
#include "widgets/Interaction.h"

namespace qbx {

void MainWindow::CopyText() { RichEdit->copy(); }

void MainWindow::SelectAllText() { RichEdit->selectAll(); }

void MainWindow::ShowFindDialog() {
    LastSearchKind = 4;
    if (RichEdit->textCursor().hasSelection()) findDialog->TakeSelection(RichEdit->textCursor().selectedText());
    findDialog->UseLanguage(Language::Current().Is(kEnglishLanguageFile));
    findDialog->show();
    findDialog->raise();
    findDialog->activateWindow();  // also when it was open behind the window
}

void MainWindow::FindFromDialog() {
    int options = 0;
    if (findDialog->MatchCase->isChecked()) options |= FindMatchCase;
    if (findDialog->WholeWord->isChecked()) options |= FindWholeWord;
    if (article_->Find(findDialog->FindEdit->text(), options)) return;
    // Asked from the find dialog, the message belongs to it and gives it the focus back.
    const bool fromDialog = findDialog->isActiveWindow();
    Interaction().Message(fromDialog ? static_cast<QWidget*>(findDialog) : this, Message(Msg::TextNotFound),
                          Message(Msg::ProgramName), QMessageBox::Warning);
    if (fromDialog && findDialog->isVisible()) findDialog->activateWindow();
}

void MainWindow::FindNext() {
    switch (LastSearchKind) {
    case 2:
    case 3:
        findDialog->FindEdit->setText(LastSearchText);
        FindFromDialog();
        break;
    case 4:
        if (findDialog->FindEdit->text().isEmpty())
            ShowFindDialog();
        else
            FindFromDialog();
        break;
    default:
        break;  // after a title or keyword search, nothing
    }
}

void MainWindow::ToggleWordWrap() { SetWordWrap(Action(QStringLiteral("WordWrapAction"))->isChecked()); }

void MainWindow::ZoomContent(int step) {
    ViewLook look = ContentLook();
    look.Font.Size = std::max(1, look.Font.Size + step);  // stops at 1 point
    SetContentLook(look);
}

void MainWindow::ShowCaretPosition() {
    StatusPanelText = article_->CaretPositionText();
    statusPanels->update();
}

}  // namespace qbx
