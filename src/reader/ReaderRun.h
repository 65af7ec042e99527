// The reader's run from the main window's creation to the end of the event loop.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace qbx {

class MainWindow;

// The start's splash: shown at once, kept above the main window, and taken
// down by a timer once it has been up `minimumMs` in all, so the window
// answers meanwhile; any dialog shown meanwhile takes it down at once.
class StartupSplash {
public:
    explicit StartupSplash(std::unique_ptr<QWidget> splash, int minimumMs = 1000);
    ~StartupSplash();
    StartupSplash(const StartupSplash&) = delete;
    StartupSplash& operator=(const StartupSplash&) = delete;
    // Shows and paints it now; its time starts here, just before the main window is made.
    void Show();
    // The main window is up: the splash goes back on top of it until its time is over.
    void WindowShown();
    QWidget* Widget() const { return splash_.get(); }

private:
    std::unique_ptr<QWidget> splash_;
    // Hides the splash as soon as a dialog shows (a question about the
    // start-up document, its password, an error): kept above all, it would
    // cover the dialog's buttons.
    std::unique_ptr<QObject> stepAside_;
    QElapsedTimer up_;
    int minimumMs_;
};

// Creates the main window with `makeWindow`, opens the start-up document,
// calls `shown` once the window is up and runs the event loop. An exception on
// the way reaches the error report: while opening the document the window
// goes on; without a window the program ends with status 1 after the report.
// Either way this run's temporary folder goes at the end.
int RunMainWindow(const std::function<std::unique_ptr<MainWindow>()>& makeWindow, const QStringList& arguments,
                  const QString& executablePath, const std::function<void()>& shown);

}  // namespace qbx
