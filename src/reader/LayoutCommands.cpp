// The layout commands of the main window: status bar, title bar (left pane),
// toolbars, toolbar reset, full screen, exit; the about box and the language switch.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "MainWindow.h"
#include "MenuLayout.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/OptionsDialog.h"
#include "readbook/ReadBookWindow.h"
#include "settings/Messages.h"
#include "shell/Association.h"
#include "shell/Desktop.h"
#include "text/ProgressiveLoader.h"
#include "widgets/Interaction.h"

namespace qbx {

QString MainWindow::ToolbarNameOf(const QString& actionName) {
    return actionName.left(std::max<qsizetype>(actionName.size() - 6, 0)) + QStringLiteral("Bar");
}

void MainWindow::ToggleStatusBar() { statusBar()->setVisible(Action("StatusAction")->isChecked()); }

void MainWindow::ToggleLeftPane() {
    SetLeftPaneVisible(Action("TitleAction")->isChecked());  // the splitter's handle goes with the pane
}

void MainWindow::ToggleToolbar(QAction* action) {
    if (QToolBar* bar = ToolBar(ToolbarNameOf(action->objectName())))
        SetToolbarVisible(bar->objectName(), action->isChecked());
}

void MainWindow::ResetToolbars() {
    for (const ToolbarReset& r : ToolbarResetTable()) {
        QToolBar* bar = ToolBar(QString::fromLatin1(r.name));
        if (!bar) continue;
        if (bar->isWindow()) {  // floating: dock it back
            bar->setWindowFlags(Qt::Widget);
            addToolBar(Qt::TopToolBarArea, bar);
        }
        SetToolbarVisible(bar->objectName(), true);
        SetToolbarGeometry(bar->objectName(), QRect(r.left, r.top, r.width, 24));
    }
    ArrangeDockedToolbars();  // the default rows, whatever order the user dragged them into
    UpdateActions();
}

namespace {

// Runs `dropped` once the mouse button that drags something is released.
class DropWatcher : public QObject {
public:
    DropWatcher(QObject* owner, std::function<void()> dropped) : QObject(owner), dropped_(std::move(dropped)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            // After the toolbar itself has handled the release and ended its drag.
            QTimer::singleShot(0, parent(), dropped_);
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> dropped_;
};

}  // namespace

// While the button is down Qt is still dragging the toolbar: new window flags
// would make its window anew under the drag, which then stops following the
// pointer and picks up again at the next press anywhere. The tool window's
// title and close box come once it is dropped.
void MainWindow::ToolbarFloated(QToolBar* bar) {
    if (!bar->isWindow()) return;
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        QPointer<QToolBar> dragged = bar;
        new DropWatcher(bar, [this, dragged] {
            if (dragged) ToolbarFloated(dragged);
        });
        return;
    }
    const QPoint place = bar->pos();
    bar->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    bar->move(place);
    bar->show();
}

void MainWindow::ToggleFullScreen() {
    fullScreen_ = Action("FullScreen")->isChecked();
    for (QToolBar* bar : toolbars_) {
        if (fullScreen_) {
            toolbarShown_[bar->objectName()] = !bar->isHidden();
            bar->hide();
        } else {
            bar->setVisible(toolbarShown_.value(bar->objectName(), true));
        }
    }
    if (fullScreen_)
        showMaximized();
    else
        showNormal();
}

void MainWindow::ExitProgram() { close(); }

void MainWindow::VisitHomePage() { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); }

void MainWindow::MailAuthor() { Interaction().OpenUrl(QUrl(QString::fromLatin1(kAuthorMail))); }

// The HTML manual: beside the program in a build, in the documentation folder once installed.
void MainWindow::ShowManual() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString installed = dir + QStringLiteral("/../share/doc/quirebox/quirebox-manual.html");
    OpenFile(QFile::exists(installed) ? QDir::cleanPath(installed) : dir + QStringLiteral("/quirebox-manual.html"));
}

void MainWindow::ShowOptions(bool libraryPage) {
    // The window holds the looks it shows; the settings take them when it closes.
    Settings values = *AppSettings;
    values.TreeLook = TreeLook();
    values.ContentLook = ContentLook();
    const bool associated = IsAssociated();
    OptionsDialog form(values, associated, QCoreApplication::applicationFilePath(), this);
    if (libraryPage) form.ShowLibraryPage();
    if (Interaction().Exec(&form) == QDialog::Accepted) {
        // Written only when changed: a system-wide install needs nothing of ours.
        if (form.Associated() != associated) SetAssociation(form.Associated(), QCoreApplication::applicationFilePath());
        form.StoreSettings(*AppSettings);  // the favourite is taken as it is, without checking
        for (const SettingChange change : SettingChanges(values, *AppSettings)) {
            switch (change) {
            case SettingChange::RecentFilesShown:
                Mru->SetVisible(AppSettings->FileListVisible);
                break;
            case SettingChange::FavouriteShown:
                break;  // below, as the favourite itself may have changed
            case SettingChange::TreeLook:
                SetTreeLook(AppSettings->TreeLook);
                break;
            case SettingChange::ContentLook:
                SetContentLook(AppSettings->ContentLook);
                break;
            case SettingChange::None:
                break;
            }
        }
    }
    UpdateFavouriteItems(AppSettings->MyLoveVisible);  // enabled when a favourite is set
}

// Read-book mode takes the content view's text; with none it does not start.
void MainWindow::StartReadBook() {
    BodyLoader->Finish();
    const QString text = RichEdit->toPlainText();
    if (text.isEmpty()) return;
    readBookOpen_ = true;
    UpdateActions();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    ReadBookWindow form(text, *AppSettings, s ? s->size() : QSize(1024, 768), this);
    Interaction().Exec(&form);
    readBookOpen_ = false;
    UpdateActions();
}

void MainWindow::ShowAbout() {
    AboutDialog about(this);
    Interaction().Exec(&about);
}

void MainWindow::UseLanguageOf(QAction* item) {
    SwitchLanguage(item->property("tag").toInt(), this);
    item->setChecked(true);
}

}  // namespace qbx
