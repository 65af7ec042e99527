// The reader's run from the main window's creation to the end of the event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qbx {

class MainWindow;

// Creates the main window with `makeWindow`, opens the start-up document,
// calls `shown` once the window is up and runs the event loop. An exception on
// the way reaches the error report: while opening the document the window
// goes on; without a window the program ends with status 1 after the report.
// Either way this run's temporary folder goes at the end.
int RunMainWindow(const std::function<std::unique_ptr<MainWindow>()>& makeWindow, const QStringList& arguments,
                  const QString& executablePath, const std::function<void()>& shown);

}  // namespace qbx
