// The main window's commands as actions, and the menus, toolbars and
// context menus they are laid out in, built from the command table and the
// menu layout. The language files address all of them by object name.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace qbx {

struct Command;
struct CommandRange;

class WindowCommands : public QObject {
    Q_OBJECT
public:
    // What the commands start, and what a toolbar dragged out of its row asks.
    struct Handlers {
        std::function<void(const Command&)> run;                         // a command of the table
        std::function<void(const CommandRange&, int position)> runItem;  // an item of a range
        std::function<void(QToolBar*)> toolbarFloated;
    };

    WindowCommands(QMainWindow& window, Handlers handlers);

    QAction* Action(const QString& name) const { return actionByName_.value(name); }
    QMenu* Menu(const QString& name) const { return menus_.value(name); }
    QToolBar* ToolBar(const QString& name) const { return toolbars_.value(name); }
    const QList<QAction*>& Actions() const { return actions_; }
    QList<QToolBar*> ToolBars() const { return toolbars_.values(); }
    // An item that is no row of the command table (a range's item, a
    // favourite proxy, a separator), by its object name.
    QAction* Item(const QString& name) const;
    // The items of a range of the command table, in order.
    QList<QAction*> RangeItems(const CommandRange& range) const;
    // The control bar's context menu, made anew each time (Qt deletes it once closed).
    QMenu* NewControlBarMenu() const;

private:
    void CreateActions();
    void CreateMenus();
    void CreateRanges();
    void CreateToolbars();
    QMenu* BuildMenu(const QString& name, const QString& title, const std::vector<const char*>& entries);
    void AddEntries(QWidget* target, const std::vector<const char*>& entries);
    QAction* FavouriteProxy(const QString& name);

    QMainWindow& window_;
    Handlers handlers_;
    QList<QAction*> actions_;
    QMap<QString, QAction*> actionByName_;
    QMap<QString, QMenu*> menus_;
    QMap<QString, QToolBar*> toolbars_;
};

}  // namespace qbx
