#include "HelpCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include "dialogs/AboutDialog.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "widgets/Interaction.h"

namespace qbx {

// The HTML manual: beside the program in a build, in the documentation folder once installed.
void ShowManual() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString installed = dir + QStringLiteral("/../share/doc/quirebox/quirebox-manual.html");
    OpenFile(QFile::exists(installed) ? QDir::cleanPath(installed) : dir + QStringLiteral("/quirebox-manual.html"));
}

void VisitHomePage() { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); }

void MailAuthor() { Interaction().OpenUrl(QUrl(QString::fromLatin1(kAuthorMail))); }

void ShowAbout(QWidget* parent) {
    AboutDialog about(parent);
    Interaction().Exec(&about);
}

}  // namespace qbx
