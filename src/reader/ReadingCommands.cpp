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
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/FindText.h"
#include "text/ProgressiveLoader.h"
#include "widgets/Interaction.h"

namespace qbx {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog"));
    setModal(false);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    FindLabel = new QLabel(this);
    row->addWidget(FindLabel);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindLabel->setBuddy(FindEdit);  // Alt+N and screen readers reach the edit through its label
    row->addWidget(FindEdit, 1);
    FindButton = new QPushButton(this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    row->addWidget(FindButton);
    v->addLayout(row);
    MatchCase = new QCheckBox(this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    WholeWord = new QCheckBox(this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    v->addWidget(WholeWord);
    v->addWidget(MatchCase);
    connect(FindButton, &QPushButton::clicked, this, &FindDialog::FindRequested);
    UseLanguage(false);
}

void FindDialog::UseLanguage(bool english) {
    setWindowTitle(english ? QStringLiteral("Find") : QStringLiteral("查找"));
    FindLabel->setText(english ? QStringLiteral("Fi&nd what:") : QStringLiteral("查找内容(&N):"));
    FindButton->setText(english ? QStringLiteral("&Find Next") : QStringLiteral("查找下一个(&F)"));
    MatchCase->setText(english ? QStringLiteral("Match &case") : QStringLiteral("区分大小写(&C)"));
    WholeWord->setText(english ? QStringLiteral("Match &whole word only") : QStringLiteral("全字匹配(&W)"));
}

void MainWindow::CopyText() { RichEdit->copy(); }

void MainWindow::SelectAllText() { RichEdit->selectAll(); }

void MainWindow::ShowFindDialog() {
    LastSearchKind = 4;
    if (RichEdit->textCursor().hasSelection()) findDialog->FindEdit->setText(RichEdit->textCursor().selectedText());
    findDialog->UseLanguage(Language::Current().Is(kEnglishLanguageFile));
    findDialog->show();
    findDialog->raise();
}

void MainWindow::FindFromDialog() {
    BodyLoader->Finish();  // the whole body, not only its first screen
    int options = 0;
    if (findDialog->MatchCase->isChecked()) options |= FindMatchCase;
    if (findDialog->WholeWord->isChecked()) options |= FindWholeWord;
    const QString needle = findDialog->FindEdit->text();
    const QString text = RichEdit->document()->toRawText();
    const qsizetype start = RichEdit->textCursor().selectionEnd();
    const qsizetype found = FindText(text, needle, start, text.size() - start, options);
    if (found < 0) {  // no wrap-around
        Interaction().Message(this, Message(Msg::TextNotFound), Message(Msg::ProgramName), QMessageBox::Warning);
        return;
    }
    if (RightPageControl->currentWidget() == RichEdit->parentWidget()) RichEdit->setFocus();
    QTextCursor c(RichEdit->document());
    c.setPosition(static_cast<int>(found));
    c.setPosition(static_cast<int>(found + needle.size()), QTextCursor::KeepAnchor);
    RichEdit->setTextCursor(c);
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
