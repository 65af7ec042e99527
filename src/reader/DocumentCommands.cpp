// Opening and closing documents, the two view states, the Open and Close
// commands and the start-up document.
#include "DocumentCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "ArticleView.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "MainWindow.h"
#include "SearchPane.h"
#include "dialogs/PasswordDialog.h"
#include "document/BookOffset.h"
#include "document/DocumentSession.h"
#include "document/QbxError.h"
#include "document/QbxText.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "text/ProgressiveLoader.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {

QString DateText(double oleDate) {
    const auto p = OleDateToParts(oleDate);
    if (!p) return {};
    return QLocale().toString(QDate(p->year, p->month, p->day), QLocale::ShortFormat);
}

// The locale's long time format without its time-zone name: stored times
// have no zone.
QString LongTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        out += c;
    }
    return out.simplified();
}

QString DateTimeText(double oleDate) {
    const auto p = OleDateToParts(oleDate);
    if (!p) return {};
    QString text = DateText(oleDate);
    if (p->hour || p->minute || p->second)
        text += u' ' + QLocale().toString(QTime(p->hour, p->minute, p->second), LongTimeFormatWithoutZone(QLocale()));
    return text;
}

void MainWindow::OpenDocument(const QString& fileName, int64_t baseOffset) {
    if (!QFileInfo(fileName).isFile()) {
        Interaction().Message(this, Message(Msg::DocumentMissing), Message(Msg::Warning), QMessageBox::Warning);
        return;
    }
    const std::string path = fileName.toStdString();
    // The password is asked before the catalog is read, and only once. It is
    // encoded as the titles are, so their encoding is settled first.
    const EncodingChoice choice = StoredEncodingChoice(fileName);
    std::optional<TextEncoding> encoding;
    OpenResult result = QbxDocument::Open(path, baseOffset);
    if (result.status == OpenResult::Status::NeedsPassword) {
        encoding = ResolveEncoding(choice, result.titleSample);
        PasswordDialog dialog(this, *encoding);
        if (Interaction().Exec(&dialog) == QDialog::Rejected) return;
        result = QbxDocument::Open(path, baseOffset, EncodeDocumentText(*encoding, dialog.Edit->text()).toStdString());
    }
    switch (result.status) {
    case OpenResult::Status::Opened:
        break;
    case OpenResult::Status::WrongPassword:
        Interaction().Message(this, Message(Msg::WrongPassword), Message(Msg::ProgramName), QMessageBox::Critical);
        return;
    case OpenResult::Status::NeedsPassword:
    case OpenResult::Status::CannotRead:
        if (result.damaged) throw QbxError(QbxError::Kind::Damaged, result.message);  // to the error report
        Interaction().Message(this, Message(Msg::CannotOpenDocument), Message(Msg::Warning), QMessageBox::Warning);
        return;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct RestoreCursor {
            ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        session_ = std::make_unique<DocumentSession>(result.document);
        session_->SetEncoding(encoding ? *encoding : ResolveEncoding(choice, session_->TitleSample()));
        encodingChoice_ = choice;
        EnableView();
        BuildTree();
        ShowDocumentProperties();
        TreeView->selectionModel()->clear();
    } catch (...) {
        CloseDocument();  // a damaged catalog leaves no half-open document behind
        throw;
    }
}

void MainWindow::CloseDocument() {
    contents_->Search()->Abandon();  // it finishes on its own copy; what it still finds is dropped
    attachments_.clear();
    setWindowTitle(Message(Msg::ProgramName));
    SearchListBox->clear();
    // The views let go of the session before it goes: clearing the selection
    // makes the tree ask the model for titles again.
    TreeView->selectionModel()->clear();
    model_->Clear();
    session_.reset();
    DropDocumentFiles();
    article_->ClearBody();
    article_->ClearAttachments();
    article_->ClearProperties();
    contents_->ClearDocumentProperties();
    ResetView();
}

// The two view states: the panes, the commands and the bookmark items follow
// whether a document is open; without one the title shows the version.
void MainWindow::SetViewState(bool documentOpen) {
    contents_->SetDocumentOpen(documentOpen);
    article_->SetDocumentOpen(documentOpen);
    TitleLabel->setText(documentOpen ? QString()
                                     : Message(Msg::ProgramName) + u' ' + QString::fromLatin1(kVersionText));
    for (QAction* a : Menu(QStringLiteral("togglebookmark"))->actions() + Menu(QStringLiteral("gobookmark"))->actions())
        a->setEnabled(documentOpen);
    EnableDocumentActions(documentOpen);
}

void MainWindow::ResetView() { SetViewState(false); }

void MainWindow::EnableView() { SetViewState(true); }

void MainWindow::SetDocumentCaption(const QString& path, bool readOnlyMark) {
    setWindowTitle(Message(Msg::ProgramName) + QStringLiteral(" - ") + path +
                   (readOnlyMark ? Message(Msg::ReadOnlyMark) : QString()));
}

bool MainWindow::OpenPath(const QString& path, bool readOnlyMark, bool remember) {
    // Remembered paths must work from any folder the next start runs in.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    CloseDocument();
    if (absolute.isEmpty()) return false;
    // A stand-alone book's document starts after its program, however it is opened.
    OpenDocument(absolute, DocumentBaseOffset(absolute.toStdString()));
    if (!session_) return false;
    SetDocumentCaption(absolute, readOnlyMark);
    if (remember) Mru->Add(absolute);
    return true;
}

void MainWindow::ChooseAndOpen() {
    const QString path =
        Interaction().OpenFileName(this, Message(Msg::OpenTitle), lastFolder_, Message(Msg::OpenFilter));
    if (path.isEmpty()) return;
    lastFolder_ = QFileInfo(path).absolutePath();
    OpenPath(path, true, true);
}

// Opens `path` in place of the open document, as the recent files and the
// favourite do; a path that fails stays in the list.
void MainWindow::OpenInstead(const QString& path) {
    if (session_ && !path.isEmpty() &&
        QString::fromStdString(session_->FileName()) == QFileInfo(path).absoluteFilePath())
        return;
    OpenPath(path, true, true);
}

void MainWindow::OpenRecent(int tag) { OpenInstead(Mru->Item(tag - 1)); }

void MainWindow::OpenFavourite() { OpenInstead(AppSettings->MyLoveFile); }

void MainWindow::UpdateFavouriteItems(bool visible) {
    QAction* item = findChild<QAction*>(QStringLiteral("MyLoveMenuItem"));
    QAction* button = findChild<QAction*>(QStringLiteral("MyLoveToolButton"));
    const bool set = AppSettings && !AppSettings->MyLoveFile.isEmpty();
    if (item) {
        item->setVisible(visible);
        item->setEnabled(set);
    }
    if (button) button->setEnabled(set);  // the button stays visible in any case
    if (QAction* sep = findChild<QAction*>(QStringLiteral("MyLoveNextMenuItem"))) sep->setVisible(visible);
}

void MainWindow::CloseCommand() { CloseDocument(); }

void MainWindow::OpenStartupDocument(const QStringList& arguments, const QString& executablePath) {
    if (arguments.size() == 1) {
        OpenPath(arguments[0], false, true);
        show();
        return;
    }
    if (const auto offset = BookDocumentOffset(executablePath.toStdString())) {
        OpenDocument(executablePath, *offset);
        if (session_) {
            SetDocumentCaption(executablePath, false);
            return;
        }
    }
    if (AppSettings->LoadNearFile && !AppSettings->NearFile.isEmpty() && OpenPath(AppSettings->NearFile, false, false))
        return;
    CloseDocument();
}

}  // namespace qbx
