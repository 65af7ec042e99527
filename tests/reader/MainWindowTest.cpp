/*
 * Exercises MainWindow through its lookups (Menu, ToolBar, Action, Status, Layout) and the
 * WindowParts helpers, checking menu and toolbar layout, captions and shortcuts, enabling against
 * the command table, toolbar visibility and placement, status panels and the settings file. The
 * fixture gives each test a fresh temporary directory, so every MainWindow built from Ini() starts
 * either with no settings or with an ini the test wrote itself. Tests that need stored values
 * close a window and then read the file back with IniFile, or build a second MainWindow on the
 * same path. ScriptedInteraction answers dialogs, file choosers and URL openings, so no real
 * dialog or browser appears.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/OptionsDialog.h"
#include "reader/Commands.h"
#include "reader/MainWindow.h"
#include "reader/ReaderRun.h"
#include "reader/StatusPanels.h"
#include "settings/IniFile.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "widgets/EngravedLabel.h"

namespace qbx {
namespace {

using testing::ScriptedInteraction;
using namespace testing;

// Names of a menu's or toolbar's entries: action names, "-" for separators, ">menu" for submenus.
QStringList Entries(const QList<QAction*>& actions) {
    // Submenus are tested before separators, so an entry that opens a menu is reported by the
    // menu's object name rather than the action's. The action order is kept, so comparing two
    // lists also checks the order.
    QStringList out;
    for (QAction* a : actions) {
        if (a->menu())
            out << ">" + a->menu()->objectName();
        else if (a->isSeparator())
            out << "-";
        else
            out << a->objectName();
    }
    return out;
}

// The QTemporaryDir removes its directory, and the qbx.ini inside it, when the fixture is
// destroyed, so settings never carry over from one test to the next.
class MainWindowTest : public ::testing::Test {
protected:
    // The file does not exist until a test writes it or a window saves, so a window built from
    // this path first sees no settings at all.
    QString Ini() const { return dir.filePath("qbx.ini"); }
    QTemporaryDir dir;
};

TEST_F(MainWindowTest, MenusAndToolbarsFollowTheDesign) {
    MainWindow form(Ini());
    const struct {
        const char* menu;
        QStringList entries;
    } menus[] = {
        {"FileMenuItem",
         {"OpenAction", "CloseAction", "-", "ExportAction", "ConvertAction", "MakeExeAction", "PrintAction",
          "RescueReportAction", "-", ">RecentFileMenuitem", "-", "MyLoveMenuItem", "-", "ExitAction"}},
        {"EditMenuItem", {"CopyAction", "-", "SelAllAction", "FindAction", "FindNextAction"}},
        {"ViewMenuItem",
         {"StatusAction", "TitleAction", ">ToolbarsMenuitem", "WordWrapAction", "BigFontAction", "SmallFontAction", "-",
          ">EncodingMenuItem", ">ChineseScriptMenuItem", ">ThemeMenuItem", "-", "FullScreen", "SliderAction", "-",
          "OptionAction", "-", ">LanguageMenuItem"}},
        {"HelpMenuItem", {"AboutAction", "ReadMeAction", "-", "HomePageAction", "EMailAction"}},
        {"ToolbarsMenuitem", {"FileToolAction", "ViewToolAction", "OtherToolAction", "-", "ToolsAction"}},
        {"ControlPopMenu", {"FileToolAction", "ViewToolAction", "OtherToolAction", "-", "ToolsAction"}},
        {"RichEditPopupMenu", {"CopyAction", "SelAllAction"}},
        {"TreeViewPopupMenu", {">togglebookmark", ">gobookmark", "-", "ExporttoNormalMenuitem"}},
        {"AttachMentPopMenu",
         {"OpenAttachmentAction", "SaveAsAttachmentAction", "-", "PropertyAttachmentAction", "BigIconAction",
          "SmallIconAction", "ListShowAction", "DetailAction"}},
        {"RecentFileMenuitem", {"ListMenuItem", "MenuItem2", "MenuItem3", "MenuItem4", "MenuItem5"}},
        {"LanguageMenuItem", {"EnglishMenuItem", "SimpliedChineseMenuitem", "TraditionalChineseMenuItem"}},
        {"ChineseScriptMenuItem", {"ScriptStoredAction", "-", "ScriptSimplifiedAction", "ScriptTraditionalAction"}},
        {"ThemeMenuItem", {"ThemeLightAction", "ThemeSepiaAction", "ThemeDarkAction", "-", "ThemeSystemAction"}},
        {"EncodingMenuItem",
         {"EncodingAutoAction", "-", "EncodingGb18030Action", "EncodingBig5Action", "EncodingUtf8Action",
          "EncodingShiftJisAction"}},
    };
    // Each menu in the table must exist and match entry for entry, including where its separators
    // and submenus fall.
    for (const auto& m : menus) {
        QMenu* menu = form.Menu(m.menu);
        // The assert ends the test at the first missing menu, before Entries would be called on a
        // null pointer.
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_EQ(Entries(menu->actions()), m.entries) << m.menu;
    }
    QStringList top;
    // Every menu bar action is read as carrying a menu, and the top level must be exactly these
    // five menus, in this order.
    for (QAction* a : form.menuBar()->actions()) top << a->menu()->objectName();
    EXPECT_EQ(top, (QStringList{"FileMenuItem", "EditMenuItem", "ViewMenuItem", "GoMenuItem", "HelpMenuItem"}));
    EXPECT_EQ(Entries(form.Menu("GoMenuItem")->actions()),
              (QStringList{"BackAction", "ForwardAction", "-", "AddBookmarkAction"}));

    const struct {
        const char* toolbar;
        QStringList entries;
    } toolbars[] = {
        {"FileToolBar", {"OpenAction", "-", "MyLoveToolButton", "-", "PrintAction"}},
        {"OtherToolBar",
         {"CopyAction", "-", "FindAction", "-", "AboutAction", "ReadMeAction", "-", "HomePageAction", "EMailAction",
          "-", "ExitAction"}},
        {"ViewToolBar",
         {"BackAction", "ForwardAction", "-", "StatusAction", "TitleAction", "WordWrapAction", "-", "BigFontAction",
          "SmallFontAction", "-", "SliderAction"}},
    };
    // The File toolbar lists MyLoveToolButton where the File menu lists MyLoveMenuItem, so the
    // toolbar holds its own entry for that command.
    for (const auto& t : toolbars) EXPECT_EQ(Entries(form.ToolBar(t.toolbar)->actions()), t.entries) << t.toolbar;
    // The toggle submenu has ten entries, and the tenth bookmark's shortcut uses the 0 key.
    EXPECT_EQ(form.findChild<QMenu*>("togglebookmark")->actions().size(), 10);
    EXPECT_EQ(form.findChild<QAction*>("bookmark10")->shortcut(), QKeySequence("Ctrl+0"));
    EXPECT_EQ(form.findChild<QAction*>("gobookmark3")->shortcut(), QKeySequence("Alt+3"));
}

// Spot-checks the captions of a sample of actions, with their & mnemonics, and their shortcuts. It
// also checks one action's tooltip and status tip, and that the status bar toggle starts checked.
TEST_F(MainWindowTest, ActionsCarryTheirDesign) {
    MainWindow form(Ini());
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } cases[] = {
        {"OpenAction", "打开(&O)...", "Ctrl+O"},    {"PrintAction", "打印(&P)...", "Ctrl+P"},
        {"MyLoveAction", "我的最爱(&L)", "F12"},    {"ExitAction", "退出(&X)", "Alt+F4"},
        {"FindNextAction", "查找下一个(&N)", "F3"}, {"BigFontAction", "字体放大(&B)", "Ctrl+Shift+I"},
        {"FullScreen", "全屏(&U)", "F11"},          {"SliderAction", "读书模式(&R)", "F9"},
        {"OptionAction", "选项(&O)...", "Alt+N"},   {"ReadMeAction", "使用帮助(&U)", "F1"},
    };
    for (const auto& c : cases) {
        // Action can return null for an unknown name, so the assert stops the test before it is
        // dereferenced.
        QAction* a = form.Action(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        // The expected captions are UTF-8 literals passed through fromUtf8, so this source file
        // must stay UTF-8 encoded.
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut)) << c.name;
    }
    EXPECT_EQ(form.Action("TitleAction")->toolTip(), QString::fromUtf8("标题栏"));
    EXPECT_EQ(form.Action("TitleAction")->statusTip(), QString::fromUtf8("显示/隐藏标题栏"));
    EXPECT_TRUE(form.Action("StatusAction")->isChecked());
}

// The window applies the command table's rule: without a document only the
// commands that need none are enabled.
TEST_F(MainWindowTest, WithoutADocumentTheWindowFollowsTheCommandTable) {
    MainWindow form(Ini());
    // UpdateActions is called by hand, so enabling reflects the current state without waiting for
    // the idle cycle.
    form.UpdateActions();
    const CommandState state = form.CurrentCommandState();
    EXPECT_FALSE(state.documentOpen);
    // DecideCommand gives the enabled state, and optionally a checked state, that the command
    // table expects for each command. The checked state is compared only when the table decides
    // one.
    for (const Command& c : Commands()) {
        QAction* a = form.Action(c.name);
        const CommandStatus status = DecideCommand(c, state);
        EXPECT_EQ(a->isEnabled(), status.enabled) << c.name;
        if (status.checked) {
            EXPECT_EQ(a->isChecked(), *status.checked) << c.name;
        }
    }
    // These lists pin concrete commands apart from the table, so a change to the table alone
    // cannot let this test pass while the window behaves differently.
    for (const char* name : {"StatusAction", "TitleAction", "ToolsAction", "FullScreen", "ExitAction", "AboutAction",
                             "FileToolAction", "ViewToolAction", "OtherToolAction", "OpenAction", "MyLoveAction"})
        EXPECT_TRUE(form.Action(name)->isEnabled()) << name;
    for (const char* name : {"CloseAction", "PrintAction", "ExportAction", "FindAction", "SliderAction", "CopyAction"})
        EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
}

TEST_F(MainWindowTest, ToolbarCommandsAndTheirChecks) {
    MainWindow form(Ini());
    QAction* file = form.Action("FileToolAction");
    file->trigger();  // clears the check
    EXPECT_FALSE(file->isChecked());
    EXPECT_TRUE(form.ToolBar("FileToolBar")->isHidden());
    form.ToolBar("ViewToolBar")->hide();  // hidden some other way
    // UpdateActions reads each toolbar's real visibility back into its check, so a bar hidden
    // without its action still ends up unchecked.
    form.UpdateActions();
    EXPECT_FALSE(form.Action("ViewToolAction")->isChecked());
    // ToolsAction resets the control bar: all three toolbars are shown again, and their checks
    // follow.
    form.Action("ToolsAction")->trigger();
    for (const char* name : {"FileToolBar", "ViewToolBar", "OtherToolBar"})
        EXPECT_FALSE(form.ToolBar(name)->isHidden()) << name;
    EXPECT_TRUE(file->isChecked());

    form.Action("StatusAction")->trigger();
    EXPECT_TRUE(form.statusBar()->isHidden());
    // TitleAction shows and hides the left pane (LeftForm); a second trigger brings it back.
    form.Action("TitleAction")->trigger();
    EXPECT_TRUE(LeftForm(form)->isHidden());
    form.Action("TitleAction")->trigger();
    EXPECT_FALSE(LeftForm(form)->isHidden());
}

// A right-click on the control bar or the menu bar shows the toolbar menu,
// any number of times; Qt deletes each menu it was given once it closes.
TEST_F(MainWindowTest, TheControlBarMenuComesBackAfterEveryRightClick) {
    MainWindow form(Ini());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The File toolbar and the menu bar must both offer the same toolbar menu.
    QWidget* places[] = {form.ToolBar("FileToolBar"), form.menuBar()};
    // Three rounds show that a menu is offered again after Qt has deleted the previous one.
    for (int round = 0; round < 3; ++round)
        for (QWidget* place : places) {
            // What a right-click there delivers (the end-to-end run clicks for real).
            const QPoint empty(place->width() - 5, place->height() / 2);
            QContextMenuEvent click(QContextMenuEvent::Mouse, empty, place->mapToGlobal(empty));
            // sendEvent returns once the handler is done, so the menu must be shown with a
            // non-blocking popup for activePopupWidget to find it on the next line.
            QApplication::sendEvent(place, &click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu) << "round " << round << ": no menu on " << place->objectName().toStdString();
            EXPECT_EQ(Entries(menu->actions()),
                      QStringList({"FileToolAction", "ViewToolAction", "OtherToolAction", "-", "ToolsAction"}));
            // QPointer nulls itself when the menu is destroyed, which is how the wait below sees
            // the deletion.
            QPointer<QMenu> shown = menu;
            // Escape closes the popup. Deletion may be deferred to the event loop, hence a wait of
            // up to 2 seconds.
            QTest::keyClick(menu, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 2000));  // Qt deletes it
        }
    // Its items still drive the toolbars.
    form.Action("FileToolAction")->trigger();
    EXPECT_TRUE(form.ToolBar("FileToolBar")->isHidden());
}

// The stored places set each toolbar's row (by Top) and its order in the
// row (by Left); Reset gives the default single row. A hidden left pane
// keeps its width.
TEST_F(MainWindowTest, ToolbarRowsAndOrderAndTheHiddenPaneWidthAreRestored) {
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // View at Top 30 and Other at Top 31 differ by one pixel yet are expected in one row, with
        // Left 10 before Left 300. File at Top 56 gets a row of its own. The hidden pane's
        // Width=250 is the value checked after the close.
        f.write(
            "[ControlBar]\nViewToolBarTop=30\nViewToolBarLeft=10\nOtherToolBarTop=31\nOtherToolBarLeft=300\n"
            "FileToolBarTop=56\nFileToolBarLeft=11\n[LeftForm]\nWidth=250\nVisible=0\n");
    }
    // Geometries are read only after the window is exposed, once the main window's layout has
    // placed the toolbars.
    auto place = [](MainWindow& form, const char* name) { return form.ToolBar(name)->geometry(); };
    {
        MainWindow form(Ini());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(place(form, "ViewToolBar").top(), place(form, "OtherToolBar").top());
        EXPECT_LT(place(form, "ViewToolBar").left(), place(form, "OtherToolBar").left());
        EXPECT_GT(place(form, "FileToolBar").top(), place(form, "ViewToolBar").top());  // a row of its own
        // A toolbar break before File is what starts its separate row.
        EXPECT_TRUE(form.toolBarBreak(form.ToolBar("FileToolBar")));
        EXPECT_TRUE(LeftForm(form)->isHidden());

        form.Action("ToolsAction")->trigger();  // Reset: one row, File, Other, View
        // The short wait lets the layout settle after the reset before geometries are compared.
        QTest::qWait(50);
        // After the reset the order is File, Other, View in a single row, whatever the ini said.
        EXPECT_EQ(place(form, "FileToolBar").top(), place(form, "ViewToolBar").top());
        EXPECT_LT(place(form, "FileToolBar").left(), place(form, "OtherToolBar").left());
        EXPECT_LT(place(form, "OtherToolBar").left(), place(form, "ViewToolBar").left());
        for (const char* name : {"FileToolBar", "ViewToolBar", "OtherToolBar"})
            EXPECT_FALSE(form.toolBarBreak(form.ToolBar(name))) << name;
        // Closing saves the settings. Width must still read 250, although the pane stayed hidden
        // the whole time.
        form.close();
    }
    EXPECT_EQ(IniFile(Ini()).ReadInteger("LeftForm", "Width", 0), 250);
}

// Toolbar places count from the control bar's corner, so the first row's
// top is 0, not the menu bar's height; a toolbar hidden at exit, whose place
// was never stored, comes back in the first row beside the others.
TEST_F(MainWindowTest, ToolbarPlacesAreStoredInsideTheControlBar) {
    {
        MainWindow form(Ini());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // View is hidden before the close, so its place is not written, as the HasKey check shows.
        form.Action("ViewToolAction")->trigger();
        form.close();
    }
    const IniFile ini(Ini());
    // A default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(ini.ReadInteger("ControlBar", "FileToolBarTop", -1), 0) << ini.Text().toStdString();
    EXPECT_EQ(ini.ReadInteger("ControlBar", "OtherToolBarTop", -1), 0);
    EXPECT_FALSE(ini.HasKey("ControlBar", "ViewToolBarTop"));

    MainWindow again(Ini());
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    // View starts hidden, as stored, so the trigger shows it. The wait lets the layout place it
    // before it is measured.
    again.Action("ViewToolAction")->trigger();
    QTest::qWait(50);
    const QToolBar* view = again.ToolBar("ViewToolBar");
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->geometry().top(), again.ToolBar("FileToolBar")->geometry().top());
    EXPECT_GT(view->geometry().left(), again.ToolBar("OtherToolBar")->geometry().left());  // the design's order
}

TEST_F(MainWindowTest, AFloatingToolbarHasATitleAndACloseBoxAndResetDocksIt) {
    MainWindow form(Ini());
    form.show();
    QToolBar* bar = form.ToolBar("ViewToolBar");
    // What dragging it out of the control bar leaves: a window of its own.
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->show();
    // ToolbarFloated is called directly after the bar is made a window of its own. The checks that
    // follow expect it to add the title and close hints and to set the caption.
    form.Layout().ToolbarFloated(bar);
    EXPECT_TRUE(bar->isWindow());
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(bar->windowTitle(), QString::fromUtf8("查看工具栏"));
    bar->close();  // its close box
    // Closing the floating bar hides it, and UpdateActions carries that into the View toolbar
    // check.
    form.UpdateActions();
    EXPECT_FALSE(form.Action("ViewToolAction")->isChecked());
    // The reset must turn the floating window back into a docked, visible bar in the top area.
    form.Action("ToolsAction")->trigger();
    EXPECT_FALSE(bar->isWindow());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(form.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_TRUE(form.Action("ViewToolAction")->isChecked());
}

TEST_F(MainWindowTest, FullScreenHidesTheToolbarsAndRestores) {
    MainWindow form(Ini());
    form.show();
    // Other is hidden by hand first, so the restore can be seen to bring back only the bars that
    // were showing before.
    form.ToolBar("OtherToolBar")->hide();
    form.Action("FullScreen")->trigger();
    // Full screen shows up here as a maximised window state.
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    for (const char* name : {"FileToolBar", "ViewToolBar", "OtherToolBar"}) EXPECT_TRUE(form.ToolBar(name)->isHidden());
    form.UpdateActions();
    EXPECT_TRUE(form.Action("FileToolAction")->isChecked());  // hidden by full screen, not by the user
    form.Action("FullScreen")->trigger();
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(form.ToolBar("FileToolBar")->isHidden());
    EXPECT_TRUE(form.ToolBar("OtherToolBar")->isHidden());
}

TEST_F(MainWindowTest, StatusPanelsAndTheHintHandler) {
    MainWindow form(Ini());
    // Panel 0 already holds its count text when the window is built, before any document is
    // opened.
    EXPECT_EQ(form.Status().Text(0), QString::fromUtf8("记录数：0"));
    // Setting the rich edit's text updates panel 1 with the text's length: five characters give 5.
    RichEdit(form)->setPlainText("12345");
    EXPECT_EQ(form.Status().Text(1), QString::fromUtf8("记录长度：5"));
    // A status tip event sent to the window ends up in panel 2, the hint panel.
    QStatusTipEvent tip(QString::fromUtf8("显示/隐藏标题栏"));
    QCoreApplication::sendEvent(&form, &tip);
    EXPECT_EQ(form.Status().Text(2), QString::fromUtf8("显示/隐藏标题栏"));
    // The third panel starts after the first two and reaches the bar's end.
    const QRect third = StatusPanelsOf(form)->PanelRect(2);
    // The first two panels take 250 pixels together and the third at least 282, so the bar spans
    // at least 250 + 282 = 532. right() is width minus 1, because QRect's right edge is inclusive.
    EXPECT_EQ(third.topLeft(), QPoint(250, 0));
    EXPECT_GE(third.width(), 282);
    EXPECT_EQ(third.right(), std::max(StatusPanelsOf(form)->width(), 532) - 1);
}

TEST_F(MainWindowTest, SettingsSurviveARestart) {
    {
        MainWindow form(Ini());
        form.show();
        Edit1(form)->addItem("moon");  // the box keeps what was searched for
        // The check and the article's wrap are set separately, because setChecked does not fire
        // the action's triggered signal.
        form.Action("WordWrapAction")->setChecked(false);
        form.Article().SetWordWrap(false);
        form.Action("OtherToolAction")->trigger();  // hide a toolbar
        form.Action("StatusAction")->trigger();
        // Kind 2 must come back out of the file as SearchIndex=2.
        form.Search().SetKind(static_cast<SearchKind>(2));
        form.close();
    }
    const IniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("SearchList", "ListValues0", ""), "moon");
    EXPECT_FALSE(ini.ReadBool("ControlBar", "OtherToolBarVisible", true));
    // A hidden toolbar's place is left out of the file, while a visible toolbar's place is
    // written.
    EXPECT_FALSE(ini.HasKey("ControlBar", "OtherToolBarLeft"));
    EXPECT_TRUE(ini.HasKey("ControlBar", "FileToolBarLeft"));
    EXPECT_FALSE(ini.ReadBool("StatusBar", "Visible", true));
    EXPECT_FALSE(ini.ReadBool("RichEdit", "WordWrap", true));
    EXPECT_EQ(ini.ReadInteger("QbxForm", "SearchIndex", 0), 2);

    MainWindow again(Ini());
    ASSERT_EQ(Edit1(again)->count(), 1);
    EXPECT_EQ(Edit1(again)->itemText(0), "moon");
    EXPECT_TRUE(again.ToolBar("OtherToolBar")->isHidden());
    EXPECT_FALSE(again.Action("OtherToolAction")->isChecked());
    EXPECT_FALSE(again.Action("StatusAction")->isChecked());
    EXPECT_FALSE(again.Action("WordWrapAction")->isChecked());
    // With kind 2 restored, the search label shows the local-search caption.
    EXPECT_EQ(SearchLabel(again)->text(), Message(Msg::LocalSearchLabel));
}

// Two windows on one settings file: each saves what it changed into the file
// as the other left it. The second window runs in a process of its own and
// chooses Big5 and hides the status bar by clicks in its menus; a third, in
// this process, adds a library folder in Options; the first, open all along,
// changes the search mode and closes last.
TEST_F(MainWindowTest, TwoWindowsKeepEachOthersSettings) {
    const QString document = dir.filePath("doc.qbx");
    WDocument doc;
    // A one-node document is enough for the second process to open it and set its encoding.
    doc.nodes = {WNode{.title = "one"}};
    WriteFile(document.toStdString(), BuildDocument(doc));
    const QString library = dir.filePath("books");
    ASSERT_TRUE(QDir().mkpath(library));

    MainWindow first(Ini());
    first.show();
    first.Search().SetKind(static_cast<SearchKind>(2));

    // The second window runs as the SECOND_WINDOW program under the offscreen platform, so it
    // needs no display. It gets the ini path and the document path as arguments.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(SECOND_WINDOW), {Ini(), document});
    // The child gets up to 60 seconds. A timeout or a nonzero exit fails the test with the child's
    // error text.
    ASSERT_TRUE(second.waitForFinished(60000)) << second.errorString().toStdString();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    {
        // The script answers the folder chooser with the library path and runs the lambda on the
        // Options dialog, which clicks Add Folder and accepts.
        ScriptedInteraction script;
        MainWindow third(Ini());
        script.fileNames.push_back(library);
        script.dialogs.push_back([](QDialog* d) {
            QTest::mouseClick(static_cast<OptionsDialog*>(d)->AddFolderButton(), Qt::LeftButton);
            return QDialog::Accepted;
        });
        third.Action("OptionAction")->trigger();
        // The third window closes before the first, so the first window's save has to keep the
        // changes already in the file from both other windows.
        third.close();
    }
    first.close();

    const IniFile ini(Ini());
    // The chosen encoding is stored under the document's full path as the key.
    EXPECT_EQ(ini.ReadString("Encodings", document, ""), "big5") << ini.Text().toStdString();
    EXPECT_FALSE(ini.ReadBool("StatusBar", "Visible", true));
    EXPECT_EQ(ini.ReadString("Library", "Folder0", ""), library);
    EXPECT_EQ(ini.ReadInteger("QbxForm", "SearchIndex", 0), 2);
}

TEST_F(MainWindowTest, WithoutSettingsTheDesignLooksApply) {
    MainWindow form(Ini());
    // With no ini file, the contents look takes the design colour 15785955, and the tree's base
    // colour is expected to be its RGB form.
    EXPECT_EQ(form.Contents().Look().Color, 15785955);
    EXPECT_EQ(form.Contents().Look().Font.Name, QString::fromUtf8("宋体"));
    EXPECT_EQ(TreeView(form)->palette().color(QPalette::Base), QColor(227, 223, 240));
    EXPECT_EQ(form.Article().Look().Color, kClWindow);
    EXPECT_EQ(form.Article().Look().Font.Size, 9);
    // The design size is 693 by 439.
    EXPECT_EQ(form.geometry().size(), QSize(693, 439));
    EXPECT_TRUE(form.Action("TitleAction")->isChecked());
    EXPECT_TRUE(form.Action("BigIconAction")->isChecked());
}

// The stored window state: 1 starts minimised, 2 maximised.
TEST_F(MainWindowTest, TheStoredWindowStateApplies) {
    // Each pass rewrites State, then checks both the shown state and that closing stores the same
    // value back.
    for (const auto& [state, expected] : {std::pair{1, Qt::WindowMinimized}, std::pair{2, Qt::WindowMaximized}}) {
        SCOPED_TRACE(state);
        IniFile settings(Ini());
        settings.WriteInteger("QbxForm", "State", state);
        // The save must succeed before the window reads the file.
        ASSERT_TRUE(settings.Save());
        MainWindow form(Ini());
        form.show();
        QTest::qWait(50);
        EXPECT_TRUE(form.windowState() & expected) << form.windowState();
        EXPECT_TRUE(form.isVisible());
        form.close();
        EXPECT_EQ(IniFile(Ini()).ReadInteger("QbxForm", "State", -1), state);
    }
}

TEST_F(MainWindowTest, AbsurdSettingsAreClamped) {
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // SearchIndex 99 and ListViewStyle -4 lie outside the ranges in use. The window is
        // expected to settle on FullText and style 0, which also checks the big icons action.
        f.write("[QbxForm]\nSearchIndex=99\n[File]\nListViewStyle=-4\n");
    }
    MainWindow form(Ini());
    EXPECT_EQ(form.Search().Kind(), SearchKind::FullText);
    EXPECT_EQ(form.CurrentCommandState().attachmentViewStyle, 0);
    EXPECT_TRUE(form.Action("BigIconAction")->isChecked());
}

// A stored place far off the screens still leaves the title bar and a part
// of the window on them, where the user can take hold of it.
TEST_F(MainWindowTest, AWindowStoredOffTheScreensComesBackOnThem) {
    // virtualGeometry spans all screens, so the window may come back on any of them.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Each pair pushes the stored corner far past opposite edges of the desktop.
    for (const char* place : {"Left=99999999\nTop=-99999999", "Left=-99999999\nTop=99999999"}) {
        SCOPED_TRACE(place);
        {
            QFile f(Ini());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[QbxForm]\nQbxFormVisible=1\nWidth=600\nHeight=400\n") + place + "\n");
        }
        MainWindow form(Ini());
        const QRect bounds = form.geometry();
        EXPECT_GE(bounds.top(), desktop.top());
        // At least 50 pixels must be left above the desktop's bottom, and at least 100 pixels of
        // width must lie on it.
        EXPECT_LE(bounds.top(), desktop.bottom() - 50);
        EXPECT_GE(bounds.intersected(desktop).width(), 100) << bounds.x() << "," << bounds.y();
    }
}

TEST_F(MainWindowTest, TheIdleCycleRunsTheUpdateHandlers) {
    MainWindow form(Ini());
    form.ToolBar("ViewToolBar")->hide();
    QEventLoop loop;  // a real loop, which blocks between events
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    // Nothing here calls UpdateActions, so only the idle update run during the 20 ms loop can
    // clear the check.
    EXPECT_FALSE(form.Action("ViewToolAction")->isChecked());
}

TEST_F(MainWindowTest, TheLinkLabelOpensTheHomePage) {
    ScriptedInteraction script;
    MainWindow form(Ini());
    // Emitting clicked skips mouse input. The script records the URL instead of opening it.
    emit ZaqorLabel(form)->clicked();
    ASSERT_EQ(script.openedUrls.size(), 1u);
    EXPECT_EQ(script.openedUrls[0].toString(), kHomePageUrl);
}

TEST_F(MainWindowTest, StandardEditActionsWorkOnTheFocusedTextControl) {
    MainWindow form(Ini());
    form.show();
    // The window must be active for keyboard focus to reach the line edit.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit* edit = Edit1(form)->lineEdit();
    // The combo is enabled so it can take focus, whatever state it starts in.
    Edit1(form)->setEnabled(true);
    edit->setFocus();
    // Focus may land on the combo itself or on its line edit, so either one passes.
    ASSERT_TRUE(QApplication::focusWidget() == edit || QApplication::focusWidget() == Edit1(form));
    edit->setText("hello");
    form.UpdateActions();  // what the idle cycle does
    form.Action("EditSelectAll")->trigger();
    EXPECT_EQ(edit->selectedText(), "hello");
    form.UpdateActions();
    EXPECT_TRUE(form.Action("EditCut")->isEnabled());
    form.Action("EditCut")->trigger();
    EXPECT_EQ(edit->text(), "");
    form.UpdateActions();
    // Paste uses the clipboard that the cut filled, restoring "hello".
    form.Action("EditPaste")->trigger();
    EXPECT_EQ(edit->text(), "hello");
    form.UpdateActions();
    // Undo reverts the paste, leaving the text empty again, as it was after the cut.
    form.Action("EditUndo")->trigger();
    EXPECT_EQ(edit->text(), "");
}

// An exception while the main window is made reaches the error report, with
// the splash gone, and the program ends with status 1.
TEST_F(MainWindowTest, AFailureWhileCreatingTheWindowReachesTheErrorReport) {
    ScriptedInteraction script;
    QString reported;
    // The script captures the report dialog's details text and accepts the dialog.
    script.dialogs.push_back([&reported](QDialog* d) {
        reported = static_cast<ErrorReportDialog*>(d)->Details()->toPlainText();
        return QDialog::Accepted;
    });
    int splashClosed = 0;
    // The factory throws at once. RunMainWindow must catch the exception, run the splash-closing
    // callback exactly once, show the error report and return 1.
    const int status = RunMainWindow([]() -> std::unique_ptr<MainWindow> { throw std::runtime_error("no room"); }, {},
                                     QString(), [&splashClosed] { ++splashClosed; });
    EXPECT_EQ(status, 1);
    ASSERT_EQ(script.asked.size(), 1u);
    // The dialog is identified by its form name, ErrorShowForm.
    EXPECT_EQ(script.asked[0].text, "ErrorShowForm");
    EXPECT_TRUE(reported.contains("no room")) << reported.toStdString();
    EXPECT_EQ(splashClosed, 1);
}

// The empty window as it is painted: the tree in its default colour, an empty
// white page, and the title label's text.
TEST_F(MainWindowTest, Screenshot) {
    MainWindow form(Ini());
    form.show();
    QTest::qWait(50);
    // grab renders the window's own widgets into an image, so the pixels come from its painting
    // rather than from the screen.
    const QImage picture = form.grab().toImage();
    // The centre of the tree's viewport, mapped into window coordinates so it can index the
    // grabbed image.
    const QPoint tree = TreeView(form)->viewport()->mapTo(&form, TreeView(form)->viewport()->rect().center());
    EXPECT_EQ(picture.pixelColor(tree), QColor(0xE3, 0xDF, 0xF0));  // the default 15785955, BGR
    const QPoint page = RichEdit(form)->viewport()->mapTo(&form, RichEdit(form)->viewport()->rect().center());
    EXPECT_EQ(picture.pixelColor(page), QColor(Qt::white));
    const QRect title(TitleLabel(form)->mapTo(&form, QPoint(0, 0)), TitleLabel(form)->size());
    QSet<QRgb> colours;
    // One row of pixels is scanned across the title label. More than two distinct colours means
    // glyphs were drawn, not just a background and perhaps an edge.
    for (int x = title.left(); x <= title.right(); ++x) colours.insert(picture.pixel(x, title.center().y()));
    EXPECT_GT(colours.size(), 2) << "the title label shows no text";
    const QString out = qEnvironmentVariable("QBX_SCREENSHOT_DIR");
    // When QBX_SCREENSHOT_DIR is set, a copy of the picture is saved there; otherwise nothing is
    // written.
    if (!out.isEmpty()) form.grab().save(out + "/main-window.png");
}

}  // namespace
}  // namespace qbx
