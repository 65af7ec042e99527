#include "ReaderRun.h"

#include <QApplication>

#include "MainWindow.h"
#include "dialogs/ErrorReportDialog.h"
#include "shell/Desktop.h"

namespace qbx {

int RunMainWindow(const std::function<std::unique_ptr<MainWindow>()>& makeWindow, const QStringList& arguments,
                  const QString& executablePath, const std::function<void()>& shown) {
    std::unique_ptr<MainWindow> form;
    try {
        form = makeWindow();
        form->OpenStartupDocument(arguments, executablePath);
    } catch (const std::exception& e) {
        if (shown) shown();  // the report is not hidden behind the splash
        ShowErrorReport(ErrorText(e.what()));
        if (!form) {
            RemovePrivateTempDir();
            return 1;
        }
    }
    form->show();
    if (shown) shown();
    const int result = QApplication::exec();
    form.reset();
    RemovePrivateTempDir();  // what this run extracted goes with it
    return result;
}

}  // namespace qbx
