#include "ReaderRun.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "MainWindow.h"
#include "dialogs/ErrorReportDialog.h"
#include "shell/Desktop.h"

namespace qbx {

namespace {

// Calls `hide` when a dialog other than `splash` is shown.
class DialogWatch : public QObject {
public:
    DialogWatch(QWidget* splash, std::function<void()> hide) : splash_(splash), hide_(std::move(hide)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched != splash_ && qobject_cast<QDialog*>(watched)) hide_();
        return false;
    }

private:
    QWidget* splash_;
    std::function<void()> hide_;
};

}  // namespace

StartupSplash::StartupSplash(std::unique_ptr<QWidget> splash, int minimumMs)
    : splash_(std::move(splash)), minimumMs_(minimumMs) {
    // Window managers put a newly shown window on top: the splash asks to stay above.
    splash_->setWindowFlag(Qt::WindowStaysOnTopHint);
    stepAside_ = std::make_unique<DialogWatch>(splash_.get(), [this] {
        if (splash_) splash_->hide();
    });
}

StartupSplash::~StartupSplash() {
    if (stepAside_) qApp->removeEventFilter(stepAside_.get());
}

void StartupSplash::Show() {
    qApp->installEventFilter(stepAside_.get());
    splash_->show();
    QApplication::processEvents();  // painted at once
    up_.start();
}

void StartupSplash::WindowShown() {
    if (!splash_) return;
    splash_->raise();
    QTimer::singleShot(std::max<qint64>(0, minimumMs_ - up_.elapsed()), [this] {
        if (!splash_) return;  // an error report on the way asked once already
        qApp->removeEventFilter(stepAside_.get());
        splash_->hide();
        splash_.reset();
    });
}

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
