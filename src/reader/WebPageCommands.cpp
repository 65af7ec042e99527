// The web view of the content tab: which attachment it can show, the switch
// made once per node change, and the toggle button.
#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include "DocumentCommands.h"
#include "MainWindow.h"
#include "WebView.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"

namespace qbx {

void MainWindow::FollowWebPage() {
    QAction* action = Action(QStringLiteral("HtmlViewAction"));
    std::vector<QString> names;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) names.push_back(ListView->topLevelItem(i)->text(0));
    const ViewChoice choice = ChooseViewAttachment(names);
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

void MainWindow::ShowWebView() {
    if (!Action(QStringLiteral("HtmlViewAction"))->isChecked() || !session_) {
        ContentStack->setCurrentWidget(RichEdit);
        HtmlView->Navigate(QUrl(QStringLiteral("about:blank")));
        return;
    }
    ContentStack->setCurrentWidget(HtmlView->Widget());
    const QString temp = AppSettings ? AppSettings->TempDir : PrivateTempDir();
    const QString name = ListView->topLevelItem(ViewAttachmentIndex)->text(0);
    const QString file = AttachmentPath(temp, name);
    ExtractAttachment(file.toStdString(), ViewAttachmentIndex);
    if (!WebViewCanShow(name, file)) {  // a short note and a way to the user's own program
        HtmlView->Navigate(QUrl(QStringLiteral("about:blank")));
        AttachmentNotice->setText(
            QStringLiteral("<p>%1</p><p><a href=\"%2\">%3</a></p>")
                .arg(Message(Msg::CannotShowAttachment).toHtmlEscaped(), QUrl::fromLocalFile(file).toString(),
                     Message(Msg::OpenWithProgram).arg(SafeFileNameOfAttachment(name)).toHtmlEscaped()));
        ContentStack->setCurrentWidget(AttachmentNotice);
        return;
    }
    // A page gets its pictures and other companions beside it (only an exactly
    // lower-case ".htm" or ".html" name, as pages were always made).
    if (name.endsWith(QLatin1String(".htm")) || name.endsWith(QLatin1String(".html"))) {
        for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
            if (i == ViewAttachmentIndex) continue;
            try {
                ExtractAttachment(AttachmentPath(temp, ListView->topLevelItem(i)->text(0)).toStdString(), i);
            } catch (const std::exception&) {
                // A companion that cannot be written is left out.
            }
        }
    }
    HtmlView->Navigate(QUrl::fromLocalFile(file));
}

}  // namespace qbx
