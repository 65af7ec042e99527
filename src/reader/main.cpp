// The reader's main routine: the language for this start, the splash for at
// least a second from just before the main window's creation, the main window
// with its start-up document, and the event loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "MainWindow.h"
#include "ReaderRun.h"
#include "dialogs/AboutDialog.h"
#include "settings/FontFaces.h"
#include "settings/Localization.h"
#include "webview/WebEngineView.h"

#include <unistd.h>

int main(int argc, char** argv) {
    // The browser engine shares its graphics context and, run as root, cannot sandbox itself.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::getuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quirebox"));
    qbx::Language::Current().SetFileName(qbx::GetLanguageFileName());
    qbx::UseQtTranslations();
    qbx::InstallFontSubstitutions();  // the Windows face names of settings and documents

    auto splash = std::make_unique<qbx::AboutDialog>();
    splash->MakeSplash();
    splash->show();
    app.processEvents();  // painted at once

    QElapsedTimer shown;
    shown.start();
    // The splash stays at least a second in all; a timer takes it down, so the
    // window answers meanwhile.
    const auto closeSplash = [&] {
        QTimer::singleShot(std::max<qint64>(0, 1000 - shown.elapsed()), [&splash] { splash.reset(); });
    };
    const int result =
        qbx::RunMainWindow([] { return std::make_unique<qbx::MainWindow>(QString(), qbx::WebEnginePageFactory()); },
                           app.arguments().mid(1), QCoreApplication::applicationFilePath(), closeSplash);
    return result;
}
