// The reader's main routine: the language for this start, the splash for at
// least a second from just before the main window's creation, the main window
// with its start-up document, and the event loop.
#include <QApplication>
#include <QFile>

#include "MainWindow.h"
#include "ReaderRun.h"
#include "convert/InterruptCleanup.h"
#include "dialogs/AboutDialog.h"
#include "settings/FontFaces.h"
#include "settings/Localization.h"
#include "text/TextShaping.h"
#include "webview/WebEngineView.h"

#include <unistd.h>

int main(int argc, char** argv) {
    // The browser engine shares its graphics context and, run as root, cannot sandbox itself.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::getuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qbx::KeepShapingLanguageNeutral();    // a Big5 book keeps its forms under zh_CN
    qbx::RemoveTemporariesOnInterrupt();  // a book being converted when the session ends
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quirebox"));
    qbx::Language::Current().SetFileName(qbx::GetLanguageFileName());
    qbx::UseQtTranslations();
    qbx::InstallFontSubstitutions();  // the Windows face names of settings and documents

    auto about = std::make_unique<qbx::AboutDialog>();
    about->MakeSplash();
    qbx::StartupSplash splash(std::move(about));
    splash.Show();
    const int result = qbx::RunMainWindow(
        [] { return std::make_unique<qbx::MainWindow>(QString(), qbx::WebEnginePageFactory()); },
        app.arguments().mid(1), QCoreApplication::applicationFilePath(), [&splash] { splash.WindowShown(); });
    return result;
}
