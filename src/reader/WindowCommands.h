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

class WindowCommands : public QObject {
    Q_OBJECT
public:
    // What the items that are not rows of the command table start.
    struct Handlers {
        std::function<void(const Command&)> run;       // a command of the table
        std::function<void(int position)> openRecent;  // a recent file, 0 first
        std::function<void(int tag)> useLanguage;      // 0 English, 1 simplified, 2 traditional Chinese
        std::function<void()> exportBranch;            // the tree menu's export entry
        std::function<void(QToolBar*)> toolbarFloated;
    };

    WindowCommands(QMainWindow& window, Handlers handlers);

    QAction* Action(const QString& name) const { return actionByName_.value(name); }
    QMenu* Menu(const QString& name) const { return menus_.value(name); }
    QToolBar* ToolBar(const QString& name) const { return toolbars_.value(name); }
    const QList<QAction*>& Actions() const { return actions_; }
    QList<QToolBar*> ToolBars() const { return toolbars_.values(); }
    // An item that is no command of the table, by its object name.
    QAction* Item(const QString& name) const;
    // The control bar's context menu, made anew each time (Qt deletes it once closed).
    QMenu* NewControlBarMenu() const;

private:
    void CreateActions();
    void CreateMenus();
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
