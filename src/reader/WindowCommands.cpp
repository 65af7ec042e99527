/*
 * Turns the command table and the menu layout tables into the main window's actions, menus, range
 * items and toolbars, all owned by the window. Each widget gets an object name, so Action, Menu,
 * ToolBar and Item can find it later. The constructor's order matters: menus and toolbars look up
 * actions by name, range items go into menus that already exist, and the Open button's drop-down
 * needs both the toolbar and the recent-files menu. Every click goes to a Handlers callback: run
 * for a table command, runItem for a range item.
 */
#include "WindowCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "Commands.h"
#include "MenuLayout.h"
#include "dialogs/ErrorReportDialog.h"
#include "settings/Localization.h"
#include "settings/RecentFiles.h"
#include "shell/Desktop.h"

namespace qbx {

WindowCommands::WindowCommands(QMainWindow& window, Handlers handlers)
    : QObject(&window), window_(window), handlers_(std::move(handlers)) {
    // Actions come first because AddEntries finds them by name; CreateRanges needs the menus that
    // CreateMenus registered; CreateToolbars needs both.
    CreateActions();
    CreateMenus();
    CreateRanges();
    CreateToolbars();
}

// Looks through the window's children with findChild, so it also finds table actions, though those
// are faster through Action().
QAction* WindowCommands::Item(const QString& name) const { return window_.findChild<QAction*>(name); }

void WindowCommands::CreateActions() {
    // One QActionGroup per group number above zero, shared by every command with that number;
    // QActionGroup is exclusive by default, so at most one checked action per group.
    QMap<int, QActionGroup*> groups;
    for (const Command& command : Commands()) {
        auto* a = new QAction(ThemeIcon(command.icon), QString::fromUtf8(command.caption), &window_);
        a->setObjectName(QString::fromLatin1(command.name));
        const QString hint = QString::fromUtf8(command.hint);
        // The hint holds two texts split at the first '|': "Open|Open a file" gives the tooltip
        // "Open" and the status tip "Open a file"; with no '|', both get the whole hint.
        const qsizetype bar = hint.indexOf(u'|');
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        // An empty shortcut string means the command has no key.
        if (*command.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
        // Only commands with a checkedWhen test can be checked.
        a->setCheckable(command.checkedWhen != nullptr);
        if (command.group > 0) {
            if (!groups.contains(command.group)) groups[command.group] = new QActionGroup(&window_);
            groups[command.group]->addAction(a);
        }
        // The lambda keeps a reference to the table's row and passes it to handlers_.run.
        connect(a, &QAction::triggered, this, [this, &command] { handlers_.run(command); });
        window_.addAction(a);  // shortcuts work wherever the focus is in the window
        // actions_ keeps the table's order; actionByName_ is what Action() reads.
        actions_ << a;
        actionByName_.insert(a->objectName(), a);
    }
}

QMenu* WindowCommands::BuildMenu(const QString& name, const QString& title, const std::vector<const char*>& entries) {
    auto* menu = new QMenu(title, &window_);
    menu->setObjectName(name);
    // Registered before its entries are added, so a submenu built inside AddEntries is registered
    // after its parent.
    menus_.insert(name, menu);
    AddEntries(menu, entries);
    return menu;
}

// Entry syntax: "-" is a separator ("-Name" also names it), ">Name" is a submenu from
// OtherMenuTable, and any other text is a command name or a favourite proxy; a name that matches
// none of these adds nothing.
void WindowCommands::AddEntries(QWidget* target, const std::vector<const char*>& entries) {
    auto* menu = qobject_cast<QMenu*>(target);
    auto* toolbar = qobject_cast<QToolBar*>(target);
    for (const char* entry : entries) {
        const QString e = QString::fromLatin1(entry);
        if (e.startsWith(u'-')) {
            QAction* sep = menu ? menu->addSeparator() : toolbar->addSeparator();
            if (e.size() > 1) sep->setObjectName(e.mid(1));
        } else if (e.startsWith(u'>')) {
            // Each reference builds a new submenu, and BuildMenu's insert replaces any menu
            // registered under the same name.
            for (const MenuRow& sub : OtherMenuTable())
                if (e.mid(1) == QLatin1String(sub.name))
                    menu->addMenu(BuildMenu(e.mid(1), QString::fromUtf8(sub.title), sub.entries));
        } else if (QAction* a = Action(e)) {
            if (menu) menu->addAction(a);
            if (toolbar) toolbar->addAction(a);
        } else if (e == QLatin1String("MyLoveMenuItem") || e == QLatin1String("MyLoveToolButton")) {
            // The favourite's menu item and button can be disabled while its
            // shortcut, F12, still runs the command.
            QAction* proxy = FavouriteProxy(e);
            // Both entries get the same proxy object, because FavouriteProxy returns one it has
            // already made.
            if (menu) menu->addAction(proxy);
            if (toolbar) toolbar->addAction(proxy);
        }
    }
}

// Menus with titles go on the menu bar; OtherMenuTable rows with an empty title become
// free-standing popup menus. A titled row is built only where some entry points to it with ">".
void WindowCommands::CreateMenus() {
    window_.menuBar()->setObjectName(QStringLiteral("MainFormMenu"));
    for (const MenuRow& m : MainMenuTable())
        window_.menuBar()->addMenu(BuildMenu(QString::fromLatin1(m.name), QString::fromUtf8(m.title), m.entries));
    for (const MenuRow& m : OtherMenuTable())
        if (!m.title[0]) BuildMenu(QString::fromLatin1(m.name), QString(), m.entries);
}

// A range's items go into its menu; their keys work anywhere in the window.
void WindowCommands::CreateRanges() {
    // Each range fills the menu named in its row, one item per position from 0 to count-1, with
    // caption and object name taken from that position.
    for (const CommandRange& range : CommandRanges()) {
        QMenu* menu = Menu(QString::fromLatin1(range.menu));
        for (int position = 0; position < range.count; ++position) {
            QAction* item = menu->addAction(range.caption(position));
            item->setObjectName(range.name(position));
            item->setCheckable(range.checkedWhen != nullptr);
            // Only items with keys are added to the window as well, so their keys work while the
            // menu is closed.
            if (range.shortcut) {
                item->setShortcut(QKeySequence(range.shortcut(position)));
                window_.addAction(item);
            }
            // position is captured by value, so every item reports its own index.
            connect(item, &QAction::triggered, this, [this, &range, position] { handlers_.runItem(range, position); });
        }
    }
}

// Returns every action in the range's menu, including anything else that menu holds.
QList<QAction*> WindowCommands::RangeItems(const CommandRange& range) const {
    return Menu(QString::fromLatin1(range.menu))->actions();
}

void WindowCommands::CreateToolbars() {
    for (const ToolbarRow& row : ToolbarTable()) {
        auto* bar = new QToolBar(QString::fromUtf8(row.caption), &window_);
        bar->setObjectName(QString::fromLatin1(row.name));
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setFloatable(true);
        bar->setMovable(true);
        bar->setAllowedAreas(Qt::TopToolBarArea);  // only the control bar docks toolbars
        AddEntries(bar, row.entries);
        window_.addToolBar(Qt::TopToolBarArea, bar);
        toolbars_.insert(bar->objectName(), bar);
        connect(bar, &QToolBar::topLevelChanged, this, [this, bar](bool floating) {
            // Runs on the next event-loop turn, after Qt has finished undocking the toolbar,
            // before the handler sees it.
            if (floating) QTimer::singleShot(0, this, [this, bar] { handlers_.toolbarFloated(bar); });
        });
    }
    // The Open button drops down the recent files.
    if (auto* open = qobject_cast<QToolButton*>(ToolBar("FileToolBar")->widgetForAction(Action("OpenAction")))) {
        // MenuButtonPopup: clicking the button runs Open, and its arrow opens the recent-files
        // menu.
        open->setPopupMode(QToolButton::MenuButtonPopup);
        open->setMenu(Menu(QStringLiteral("RecentPopupMenu")));
    }
}

// The new menu shares ControlPopMenu's actions rather than copying them, so checked and enabled
// states match.
QMenu* WindowCommands::NewControlBarMenu() const {
    auto* menu = new QMenu(&window_);
    menu->addActions(Menu(QStringLiteral("ControlPopMenu"))->actions());
    return menu;
}

// The favourite's item or button: the command's look and key, but its own
// enabled state. The key acts only while the menu has the focus, so F12 is
// never claimed twice in the window.
QAction* WindowCommands::FavouriteProxy(const QString& name) {
    // Made only once per name: a second call returns the proxy that already exists.
    if (QAction* made = Item(name)) return made;
    QAction* love = Action(QStringLiteral("MyLoveAction"));
    auto* proxy = new QAction(love->icon(), love->text(), &window_);
    proxy->setObjectName(name);
    proxy->setToolTip(love->toolTip());
    proxy->setStatusTip(love->statusTip());
    proxy->setShortcut(love->shortcut());
    // WidgetShortcut keeps the proxy's key from clashing with MyLoveAction's window-wide key.
    proxy->setShortcutContext(Qt::WidgetShortcut);
    // A click forwards to the real action, so the command runs through its one handler.
    connect(proxy, &QAction::triggered, love, &QAction::trigger);
    // Only the texts follow the command; the enabled state is left to the proxy.
    connect(love, &QAction::changed, proxy, [proxy, love] {
        proxy->setText(love->text());  // the language's texts, as the command's
        proxy->setToolTip(love->toolTip());
        proxy->setStatusTip(love->statusTip());
    });
    return proxy;
}

}  // namespace qbx
