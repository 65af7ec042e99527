// A second reader window in a process of its own, for the tests of two
// windows sharing one settings file: opens DOCUMENT as the program does at
// start-up, reads it as Big5 through a click in View > Encoding, hides the
// status bar through a click in View, and closes, which saves.
// Usage: second_window SETTINGS DOCUMENT
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include "reader/MainWindow.h"
#include "reader/WindowLayout.h"

namespace {

// A click on the item of `menu` that shows `action`, with the menu open.
bool ClickItem(QMenu* menu, QAction* action) {
    menu->popup(QPoint(10, 10));
    if (!QTest::qWaitForWindowExposed(menu)) return false;
    const QRect item = menu->actionGeometry(action);
    if (item.isEmpty()) return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    qbx::MainWindow form(args[1]);
    form.OpenStartupDocument({args[2]}, QCoreApplication::applicationFilePath());
    form.show();
    if (!form.Session() || !QTest::qWaitForWindowExposed(&form)) return 3;
    if (!ClickItem(form.Menu(QStringLiteral("EncodingMenuItem")), form.Action(QStringLiteral("EncodingBig5Action"))))
        return 4;
    if (!ClickItem(form.Menu(QStringLiteral("ViewMenuItem")), form.Action(QStringLiteral("StatusAction")))) return 5;
    if (!form.Action(QStringLiteral("EncodingBig5Action"))->isChecked() || form.Layout().StatusBarVisible()) return 6;
    form.close();
    return 0;
}
