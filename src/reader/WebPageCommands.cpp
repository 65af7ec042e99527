// The web view of the content tab: which attachment it can show, the switch
// made once per node change, and the toggle button.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "ArticleView.h"
#include "DocumentCommands.h"
#include "MailPage.h"
#include "MainWindow.h"
#include "WebView.h"
#include "document/QbxError.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/CodePageText.h"

namespace qbx {

// The current node's attachment names as the list shows them.
QStringList MainWindow::AttachmentNames() const {
    QStringList names;
    for (const AttachmentEntry& a : attachments_) names << DecodeDocumentText(session_->Encoding(), a.Name);
    return names;
}

void MainWindow::FollowWebPage() {
    QAction* action = Action(QStringLiteral("HtmlViewAction"));
    const QStringList names = AttachmentNames();
    const ViewChoice choice = ChooseViewAttachment(std::vector<QString>(names.begin(), names.end()));
    if (choice.index >= 0) ViewAttachmentIndex = choice.index;  // kept when there is nothing to show
    webPageAvailable_ = choice.index >= 0;
    if (!NodeChanged) return;
    NodeChanged = false;
    if (session_ && webPageAvailable_ && choice.automatic) {
        action->setChecked(RichEdit->document()->isEmpty());
        try {
            ShowWebView();
        } catch (const std::exception&) {  // an automatic switch that fails shows the text, without a message
            action->setChecked(false);
            ShowWebView();
        }
    } else {
        action->setChecked(false);
        ShowWebView();
    }
}

// The open document's own folder inside this run's: removed when the document closes.
QString MainWindow::DocumentFolder() {
    const QString temp = AppSettings ? AppSettings->TempDir : PrivateTempDir();
    if (!documentFiles_ || documentFiles_->Path().isEmpty())
        documentFiles_ = std::make_unique<TempFolder>(temp, QStringLiteral("document-"));
    if (documentFiles_->Path().isEmpty())
        throw QbxError(QbxError::Kind::Io, "cannot make a temporary folder in " + temp.toStdString());
    return documentFiles_->Path();
}

// A fresh folder for the page's files inside the document's own.
QString MainWindow::NewPageFolder() {
    const QString document = DocumentFolder();
    pageFiles_ = std::make_unique<TempFolder>(document, QStringLiteral("page-"));
    if (pageFiles_->Path().isEmpty())
        throw QbxError(QbxError::Kind::Io, "cannot make a temporary folder in " + document.toStdString());
    return pageFiles_->Path();
}

// The page's files go as soon as the view moves on; the web view can no
// longer reach them either.
void MainWindow::DropPageFiles() {
    article_->WebView()->SetPageFolder(QString());
    pageFiles_.reset();
}

void MainWindow::DropDocumentFiles() {
    DropPageFiles();
    documentFiles_.reset();
}

void MainWindow::ShowWebView() {
    if (!Action(QStringLiteral("HtmlViewAction"))->isChecked() || !session_) {
        article_->ShowText();
        DropPageFiles();
        return;
    }
    article_->ShowPage(QUrl(QStringLiteral("about:blank")));  // in front while the files are written
    DropPageFiles();
    const QString folder = NewPageFolder();
    const QStringList names = AttachmentNames();
    const QString name = names.value(ViewAttachmentIndex);
    const QString file = AttachmentPath(folder, name);
    try {
        ExtractAttachment(file.toStdString(), ViewAttachmentIndex, 0600);  // for this user only
    } catch (...) {
        DropPageFiles();
        throw;
    }
    if (!WebViewCanShow(name, file)) {  // a short note and a way to the user's own program
        if (const QString mail = WriteMailTextPage(name, file); !mail.isEmpty())
            return article_->ShowPage(QUrl::fromLocalFile(mail));  // a plain mail message: its text
        article_->ShowNotice(file, name);
        return;
    }
    // A page gets its pictures and other companions beside it (only an exactly
    // lower-case ".htm" or ".html" name, as pages were always made).
    if (name.endsWith(QLatin1String(".htm")) || name.endsWith(QLatin1String(".html"))) {
        for (int i = 0; i < names.size(); ++i) {
            if (i == ViewAttachmentIndex) continue;
            const QString companion = AttachmentPath(folder, names[i]);
            try {
                ExtractAttachment(companion.toStdString(), i, 0600);
            } catch (const std::exception&) {
                // A companion that cannot be read or written is left out; the rest still come.
            }
        }
    }
    article_->WebView()->SetPageFolder(folder);
    article_->ShowPage(QUrl::fromLocalFile(file));
}

}  // namespace qbx
