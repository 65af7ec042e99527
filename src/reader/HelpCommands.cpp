#include "HelpCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include "dialogs/AboutDialog.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "widgets/Interaction.h"

namespace qbx {

// The HTML manual: beside the program in a build, in the documentation folder
// once installed; its traditional Chinese edition in traditional Chinese.
void ShowManual() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString name = Language::Current().Is(kTraditionalLanguageFile) ? QStringLiteral("quirebox-manual.zh-TW.html")
                                                                          : QStringLiteral("quirebox-manual.html");
    const QString installed = dir + QStringLiteral("/../share/doc/quirebox/") + name;
    OpenFile(QFile::exists(installed) ? QDir::cleanPath(installed) : dir + u'/' + name);
}

void VisitHomePage() { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); }

void MailAuthor() { Interaction().OpenUrl(QUrl(QString::fromLatin1(kAuthorMail))); }

void ShowAbout(QWidget* parent) {
    AboutDialog about(parent);
    Interaction().Exec(&about);
}

}  // namespace qbx
