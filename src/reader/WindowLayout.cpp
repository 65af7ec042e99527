#include "WindowLayout.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

#include "MenuLayout.h"
#include "WindowCommands.h"
#include "widgets/ScreenSize.h"

namespace qbx {

namespace {

// A toolbar's place in the control bar as the window was designed: the first
// row, in the design's order; its own size.
QRect DesignPlace(const QToolBar* bar) {
    for (const ToolbarRow& row : ToolbarTable())
        if (bar->objectName() == QLatin1String(row.name)) return {row.left, row.top, bar->width(), bar->height()};
    return {QPoint(0, 0), bar->size()};
}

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

// A stored place as far on the screens as the title bar and a hand's width
// of the window need, so a place stored on a screen no longer there (or
// written absurdly) can still be taken hold of.
QRect OnTheScreens(QRect bounds) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return bounds;
    const QRect desktop = screen->virtualGeometry();
    constexpr int kHold = 100, kTitle = 50;
    const int leftMost = desktop.left() - bounds.width() + kHold, rightMost = desktop.right() - kHold;
    bounds.moveLeft(std::clamp(bounds.left(), std::min(leftMost, rightMost), rightMost));
    bounds.moveTop(std::clamp(bounds.top(), desktop.top(), std::max(desktop.top(), desktop.bottom() - kTitle)));
    return bounds;
}

}  // namespace

WindowLayout::WindowLayout(QMainWindow& window, WindowCommands& commands, QSplitter& splitter, QWidget& leftPane)
    : QObject(&window), window_(window), commands_(commands), splitter_(splitter), leftPane_(leftPane) {}

void WindowLayout::Apply(const Settings& values) {
    const int state = values.WindowState;
    window_.setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    if (values.Left == kUnset || values.Top == kUnset) {
        window_.winId();  // made now: the platform's window tells the frame it adds, where it knows it
        window_.setGeometry(FirstStartBounds(values));
    } else {
        window_.setGeometry(OnTheScreens(StartBounds(values, window_.geometry(), ScreenSizeOf(&window_))));
    }
    if (values.WindowVisible) window_.show();
    // A window manager minimises only a window it already shows (a window
    // that asks before it is mapped just appears): minimised once shown,
    // which happens before the event loop runs.
    if (state == 1)
        QTimer::singleShot(0, &window_, [this] {
            if (window_.isVisible()) window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
        });
    SetLeftPaneWidth(values.LeftPaneWidth);
    SetLeftPaneVisible(values.LeftPaneVisible);
    for (QToolBar* bar : commands_.ToolBars()) {
        const StoredToolbar* place = values.Toolbar(bar->objectName());
        if (!place) continue;
        SetToolbarVisible(bar->objectName(), place->Visible);
        QRect g = DesignPlace(bar);  // what the file does not say
        if (place->Left != kUnset) g.moveLeft(place->Left);
        if (place->Top != kUnset) g.moveTop(place->Top);
        if (place->Width != kUnset) g.setWidth(place->Width);
        if (place->Height != kUnset) g.setHeight(place->Height);
        SetToolbarGeometry(bar->objectName(), g);
    }
    SetStatusBarVisible(values.StatusBarVisible);
    ArrangeDockedToolbars();  // the toolbars' places are all read now
}

// A hidden toolbar keeps the place stored before.
void WindowLayout::Collect(Settings& values) const {
    values.WindowVisible = window_.isVisible();
    const Qt::WindowStates states = window_.windowState();
    const int state = (states & Qt::WindowMaximized) ? 2 : (states & Qt::WindowMinimized) ? 1 : 0;
    KeepBounds(values, state, window_.geometry(), ScreenSizeOf(&window_));
    values.LeftPaneWidth = LeftPaneWidth();
    values.LeftPaneVisible = LeftPaneVisible();
    for (QToolBar* bar : commands_.ToolBars()) {
        StoredToolbar* place = values.Toolbar(bar->objectName());
        if (!place) continue;
        const ToolbarPlace now = Toolbar(bar->objectName());
        place->Visible = now.Visible;
        if (!now.Visible) continue;
        place->Left = now.Geometry.left();
        place->Top = now.Geometry.top();
        place->Width = now.Geometry.width();
        place->Height = now.Geometry.height();
    }
    values.StatusBarVisible = StatusBarVisible();
}

// The first start has no place of its own: the design's size, as far as the
// screen's free area holds it (a scaled screen may be smaller), in its middle.
QRect WindowLayout::FirstStartBounds(const Settings& values) const {
    const QScreen* s = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    if (!s) return StartBounds(values, window_.geometry(), ScreenSizeOf(&window_));
    const QRect free = s->availableGeometry();
    // The frame the window manager adds stays on screen too.
    const QMargins frame = window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
    const QRect inside = free.marginsRemoved(frame);
    QRect bounds(QPoint(),
                 QSize(values.Width, values.Height).boundedTo(inside.size()).expandedTo(window_.minimumSize()));
    bounds.moveCenter(inside.center());
    bounds.moveLeft(std::max(bounds.left(), inside.left()));
    bounds.moveTop(std::max(bounds.top(), inside.top()));
    return bounds;
}

// A hidden pane keeps the width it had, for the next start too.
int WindowLayout::LeftPaneWidth() const {
    return leftPane_.isHidden() ? hiddenLeftWidth_ : splitter_.sizes().value(0, hiddenLeftWidth_);
}

void WindowLayout::SetLeftPaneWidth(int width) {
    hiddenLeftWidth_ = std::max(width, 100);
    QList<int> sizes = splitter_.sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), width + 100);
    splitter_.setSizes({std::max(width, 100), std::max(total - width, 100)});
}

bool WindowLayout::LeftPaneVisible() const { return !leftPane_.isHidden(); }

void WindowLayout::SetLeftPaneVisible(bool visible) {
    if (!visible && !leftPane_.isHidden() && splitter_.sizes().value(0) > 0) hiddenLeftWidth_ = splitter_.sizes()[0];
    leftPane_.setVisible(visible);
}

// The top left corner of the control bar (the top toolbar area) in the
// window: right below the menu bar.
QPoint WindowLayout::ToolbarAreaOrigin() const {
    const QWidget* menu = window_.menuWidget();
    return {0, menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0};
}

// A docked toolbar's place counts from the control bar's corner, as the
// stored places do; a floating one's is where it floats.
ToolbarPlace WindowLayout::Toolbar(const QString& name) const {
    QToolBar* bar = commands_.ToolBar(name);
    if (!bar) return {};
    const bool shown = fullScreen_ ? toolbarShown_.value(name, true) : !bar->isHidden();
    const QRect place = bar->isWindow() ? bar->geometry() : bar->geometry().translated(-ToolbarAreaOrigin());
    return {shown, place};
}

void WindowLayout::SetToolbarVisible(const QString& name, bool visible) {
    if (QToolBar* bar = commands_.ToolBar(name)) {
        if (fullScreen_)
            toolbarShown_[name] = visible;
        else
            bar->setVisible(visible);
    }
}

// A floating toolbar moves to its stored place; a docked one takes the stored
// width, and its row and order are set by ArrangeDockedToolbars.
void WindowLayout::SetToolbarGeometry(const QString& name, const QRect& geometry) {
    QToolBar* bar = commands_.ToolBar(name);
    if (!bar) return;
    bar->setProperty("storedPlace", geometry);
    if (bar->isFloating()) {
        bar->move(geometry.topLeft());
        return;
    }
    bar->resize(geometry.size());
}

// Qt lays docked toolbars out itself; the stored places decide the rows (by
// their tops: a new row where a top lies half a toolbar below the row's) and
// the order in each row (by their lefts).
void WindowLayout::ArrangeDockedToolbars() {
    struct Docked {
        QToolBar* bar;
        QRect place;
        bool shown;
        int row = 0;
    };
    std::vector<Docked> docked;
    for (QToolBar* bar : commands_.ToolBars()) {
        if (bar->isFloating()) continue;
        const QRect stored = bar->property("storedPlace").toRect();
        docked.push_back({bar, stored.isValid() ? stored : DesignPlace(bar), !bar->isHidden()});
    }
    std::sort(docked.begin(), docked.end(),
              [](const Docked& a, const Docked& b) { return a.place.top() < b.place.top(); });
    constexpr int kHalfRow = 12;
    for (size_t i = 1, rowTop = 0; i < docked.size(); ++i) {
        const bool newRow = docked[i].place.top() - docked[rowTop].place.top() >= kHalfRow;
        docked[i].row = docked[i - 1].row + (newRow ? 1 : 0);
        if (newRow) rowTop = i;
    }
    std::stable_sort(docked.begin(), docked.end(), [](const Docked& a, const Docked& b) {
        return a.row != b.row ? a.row < b.row : a.place.left() < b.place.left();
    });
    for (const Docked& d : docked) {
        if (window_.toolBarBreak(d.bar)) window_.removeToolBarBreak(d.bar);
        window_.removeToolBar(d.bar);  // hides it
    }
    for (size_t i = 0; i < docked.size(); ++i) {
        if (i > 0 && docked[i].row != docked[i - 1].row) window_.addToolBarBreak(Qt::TopToolBarArea);
        window_.addToolBar(Qt::TopToolBarArea, docked[i].bar);
        docked[i].bar->setVisible(docked[i].shown);
    }
}

bool WindowLayout::StatusBarVisible() const { return !window_.statusBar()->isHidden(); }

void WindowLayout::SetStatusBarVisible(bool visible) { window_.statusBar()->setVisible(visible); }

void WindowLayout::ResetToolbars() {
    for (const ToolbarReset& r : ToolbarResetTable()) {
        QToolBar* bar = commands_.ToolBar(QString::fromLatin1(r.name));
        if (!bar) continue;
        if (bar->isWindow()) {  // floating: dock it back
            bar->setWindowFlags(Qt::Widget);
            window_.addToolBar(Qt::TopToolBarArea, bar);
        }
        SetToolbarVisible(bar->objectName(), true);
        SetToolbarGeometry(bar->objectName(), QRect(r.left, r.top, r.width, 24));
    }
    ArrangeDockedToolbars();  // the default rows, whatever order the user dragged them into
}

// While the button is down Qt is still dragging the toolbar: new window flags
// would make its window anew under the drag, which then stops following the
// pointer and picks up again at the next press anywhere. The tool window's
// title and close box come once it is dropped.
void WindowLayout::ToolbarFloated(QToolBar* bar) {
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

void WindowLayout::SetFullScreen(bool on) {
    fullScreen_ = on;
    for (QToolBar* bar : commands_.ToolBars()) {
        if (fullScreen_) {
            toolbarShown_[bar->objectName()] = !bar->isHidden();
            bar->hide();
        } else {
            bar->setVisible(toolbarShown_.value(bar->objectName(), true));
        }
    }
    if (fullScreen_)
        window_.showMaximized();
    else
        window_.showNormal();
}

}  // namespace qbx
