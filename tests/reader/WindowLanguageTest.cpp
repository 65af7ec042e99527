/*
 * Tests that switching the interface language from the language menu retranslates the main window:
 * action texts and hints, menu titles, the caption and its read-only mark, the left pane's tab
 * titles and the views' accessible names. The article's font and zoom must stay unchanged. Each
 * test builds a MainWindow over a settings file in its own temporary directory, and
 * ScriptedInteraction records and answers the dialogs it raises. The chosen language lives in
 * global state, reached through Language::Current and Message, so every test calls
 * ResetMessageTable at its end to keep later tests on the built-in texts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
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

// A fresh QTemporaryDir per test keeps each test's settings file apart, and the directory is
// deleted with the fixture.
class WindowLanguageTest : public ::testing::Test {
protected:
    // Both the window and the test read this path, so a language or layout saved by one test never
    // reaches another.
    QString Ini() const { return dir.filePath("qbx.ini"); }
    QTemporaryDir dir;
};

// The window starts in simplified Chinese, so the About title is Chinese before the English item
// is triggered. The About action must raise exactly one scripted dialog, named AboutForm.
TEST_F(WindowLanguageTest, AboutAndLanguage) {
    ScriptedInteraction script;
    MainWindow form(Ini());
    form.Action("AboutAction")->trigger();
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, "AboutForm");
    EXPECT_EQ(TitleLabel(form)->text(), QString::fromUtf8("Quirebox 阅读器 Version 1.0"));

    form.findChild<QAction*>("EnglishMenuItem")->trigger();
    // Choosing English switches the language file the messages come from, and then every caption,
    // menu title and action text is expected in English.
    EXPECT_EQ(Language::Current().FileName(), "qbxeng.ini");
    EXPECT_EQ(form.Action("OpenAction")->text(), "&Open...");
    EXPECT_EQ(form.windowTitle(), "Quirebox Viewer");
    EXPECT_EQ(TitleLabel(form)->text(), "Quirebox Viewer Version 1.0");
    EXPECT_EQ(form.findChild<QAction*>("bookmark2")->text(), "Bookmark&2");  // shown as "Bookmark2"
    QStringList menuBar;
    for (const QAction* menu : form.menuBar()->actions()) menuBar << menu->text();
    EXPECT_EQ(menuBar, QStringList({"&File", "&Edit", "&View", "&Go", "&Help"}));
    EXPECT_EQ(form.Menu("EncodingMenuItem")->title(), "&Encoding");
    EXPECT_EQ(form.Menu("ChineseScriptMenuItem")->title(), "&Chinese Characters");
    EXPECT_EQ(form.Menu("ThemeMenuItem")->title(), "Reading The&me");
    EXPECT_EQ(form.Action("ScriptTraditionalAction")->text(), "&Traditional");
    EXPECT_TRUE(form.findChild<QAction*>("EnglishMenuItem")->isChecked());
    form.findChild<QAction*>("SimpliedChineseMenuitem")->trigger();
    EXPECT_EQ(form.Menu("EncodingMenuItem")->title(), QString::fromUtf8("文字编码(&E)"));
    EXPECT_EQ(Language::Current().FileName(), "qbxchs.ini");
    // The message table stays global after the window is gone, so it is reset here.
    ResetMessageTable();
}

// Screen readers announce the views by the captions of their pages, in the current language.
// Every hint follows the language both ways, the favourite's menu item and
// button and the HTML button included; the article keeps its font and zoom.
TEST_F(WindowLanguageTest, ALanguageSwitchChangesEveryHintAndKeepsTheArticleFont) {
    // The font becomes 9 points and is then zoomed twice; the checks below expect 11 points
    // afterwards, in both languages.
    MainWindow form(Ini());
    ViewLook look = form.Article().Look();
    look.Font.Name = "DejaVu Serif";
    look.Font.Size = 9;
    form.Article().SetLook(look);
    form.Article().Zoom(1);
    form.Article().Zoom(1);
    // For an action the lambda collects its text, tool tip and status tip; for a plain widget only
    // the two tips. The same lists are compared before and after the round trip.
    auto texts = [&form](QObject* o) {
        if (auto* a = qobject_cast<QAction*>(o)) return QStringList{a->text(), a->toolTip(), a->statusTip()};
        auto* w = qobject_cast<QWidget*>(o);
        return QStringList{w->toolTip(), w->statusTip()};
    };
    QList<QObject*> all;
    // Every command's action, both favourite proxies and the two speed buttons are snapshotted in
    // Chinese here, before any switch.
    for (const Command& c : Commands()) all << form.Action(c.name);
    for (const char* name : {"MyLoveMenuItem", "MyLoveToolButton"}) all << form.findChild<QAction*>(name);
    all << HtmSpeedBtn(form) << PrevSpeedButton(form);
    QMap<QObject*, QStringList> chinese;
    for (QObject* o : all) chinese[o] = texts(o);

    form.findChild<QAction*>("EnglishMenuItem")->trigger();
    // Each hint in the English file has the form "tool tip|status tip". For a hint "Open|Open a
    // document", section 0 gives the tool tip "Open" and section -1 gives the status tip "Open a
    // document". A hint with no bar gives the same text to both, and commands with no hint are
    // skipped.
    const IniFile english = IniFile::FromText(QString::fromUtf8(EnglishLanguageFile()));
    for (const Command& c : Commands()) {
        QAction* a = form.Action(c.name);
        const QString hint = english.ReadString("QbxForm", a->objectName() + ".Hint", QString());
        if (hint.isEmpty()) continue;
        EXPECT_EQ(a->toolTip(), hint.section('|', 0, 0)) << a->objectName().toStdString();
        EXPECT_EQ(a->statusTip(), hint.section('|', -1)) << a->objectName().toStdString();
    }
    for (const char* name : {"MyLoveMenuItem", "MyLoveToolButton"}) {
        QAction* proxy = form.findChild<QAction*>(name);
        EXPECT_EQ(proxy->toolTip(), "My Favorite") << name;
        EXPECT_EQ(proxy->statusTip(), "Open my favorite Quirebox document") << name;
    }
    EXPECT_EQ(HtmSpeedBtn(form)->toolTip(), "View as Html");
    EXPECT_EQ(RichEdit(form)->document()->defaultFont().family(), "DejaVu Serif");
    EXPECT_EQ(RichEdit(form)->document()->defaultFont().pointSize(), 11);

    form.findChild<QAction*>("SimpliedChineseMenuitem")->trigger();
    // Every snapshot must come back exactly, which shows that the switch to Chinese rewrites each
    // text rather than only the English ones.
    for (QObject* o : all) EXPECT_EQ(texts(o), chinese[o]) << o->objectName().toStdString();
    EXPECT_EQ(RichEdit(form)->document()->defaultFont().family(), "DejaVu Serif");
    EXPECT_EQ(RichEdit(form)->document()->defaultFont().pointSize(), 11);
    ResetMessageTable();
}

// A language file of the user's that lacks texts leaves the texts the window
// shows: English, then 繁體中文 chosen in the language menu. Without a file
// of the user's, the carried traditional table gives every text.
TEST_F(WindowLanguageTest, ALanguageWithoutSomeTextsKeepsTheCurrentOnes) {
    const QString document = dir.filePath("doc.qbx");
    WDocument doc;
    doc.nodes = {WNode{.title = "one"}};
    WriteFile(document.toStdString(), BuildDocument(doc));
    // The user's traditional file lives in the config directory. The first pass writes a partial
    // one with a single tab caption and a single string. The second pass runs with no file, so the
    // built-in traditional table applies.
    const QString traditional = ConfigDir() + kTraditionalLanguageFile;
    QDir().mkpath(ConfigDir());
    for (const bool partial : {true, false}) {
        SCOPED_TRACE(partial ? "partial file" : "no file");
        // Removing the file on every pass stops the partial file of the first pass from leaking
        // into the no-file pass.
        QFile::remove(traditional);
        if (partial) {
            QFile f(traditional);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[QbxForm]\r\nIndexTabSheet.Caption=\xE7\xB4\xA2\xE5\xBC\x95\r\n[Strings]\r\n1=Quirebox\r\n");
        }
        MainWindow form(Ini());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // English is chosen first, so any text missing from the partial file should stay English
        // rather than fall back to Chinese.
        form.findChild<QAction*>("EnglishMenuItem")->trigger();
        form.Documents().OpenPath(document, true, false);  // as the Open command does: read-only
        ASSERT_TRUE(form.Session());
        QMenu* languages = form.Menu("LanguageMenuItem");
        // The language is chosen with a real mouse click on the popped-up menu, as a user would.
        languages->popup(form.mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(languages));
        QAction* chosen = form.findChild<QAction*>("TraditionalChineseMenuItem");
        QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(chosen).center());
        ASSERT_TRUE(chosen->isChecked());

        QTabWidget* pages = LeftForm(form)->findChild<QTabWidget*>();
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
        // The partial file has no read-only mark, so the English "(ReadOnly)" stays. With no file,
        // the built-in traditional mark is used instead.
        const QString readOnly = partial ? "(ReadOnly)" : QString::fromUtf8("(唯讀)");
        EXPECT_EQ(tabs, partial ? QStringList({QString::fromUtf8("索引"), "Search", "Library", "Bookmarks", "Property"})
                                : QString::fromUtf8("索引 搜尋 書庫 書籤 屬性").split(' '));
        EXPECT_EQ(Message(Msg::ReadOnlyMark), readOnly);
        EXPECT_TRUE(form.windowTitle().endsWith(readOnly)) << form.windowTitle().toStdString();
        EXPECT_EQ(form.Action("OpenAction")->text(), partial ? "&Open..." : QString::fromUtf8("開啟(&O)..."));
        form.findChild<QAction*>("SimpliedChineseMenuitem")->trigger();  // the built-in texts come back
        EXPECT_EQ(Message(Msg::ReadOnlyMark), QString::fromUtf8("(只读)"));
        EXPECT_EQ(pages->tabText(1), QString::fromUtf8("查询"));
    }
    QFile::remove(traditional);
    ResetMessageTable();
}

// The caption names the document in the new language, with the read-only
// mark only when it was opened with one (the start-up document has none).
TEST_F(WindowLanguageTest, ALanguageSwitchKeepsTheCaptionsMark) {
    const QString document = dir.filePath("doc.qbx");
    WDocument doc;
    // The loop opens the same document twice: once without the read-only flag, like a start-up
    // document, and once read-only.
    doc.nodes = {WNode{.title = "a", .contentFormat = 3, .body = "text"}};
    WriteFile(document.toStdString(), BuildDocument(doc));
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "start-up");
        MainWindow form(Ini());
        ASSERT_TRUE(form.Documents().OpenPath(document, readOnly, false));
        form.findChild<QAction*>("EnglishMenuItem")->trigger();
        // Expected caption: program name, " - ", the full path, and then a space and the mark only
        // for the read-only pass.
        EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + document +
                                          (readOnly ? " " + Message(Msg::ReadOnlyMark) : QString()));
        form.findChild<QAction*>("SimpliedChineseMenuitem")->trigger();
    }
    ResetMessageTable();
}

// At the default width the left pane's tabs show whole in every language,
// without scroll arrows.
TEST_F(WindowLanguageTest, TheLeftTabsFitInEitherLanguage) {
    MainWindow form(Ini());
    form.show();
    // Simplified Chinese comes last, so the window ends in its starting language. The short wait
    // lets the tab bar lay out again after retranslation.
    for (const char* item : {"EnglishMenuItem", "TraditionalChineseMenuItem", "SimpliedChineseMenuitem"}) {
        SCOPED_TRACE(item);
        form.findChild<QAction*>(item)->trigger();
        QTest::qWait(20);
        QTabBar* tabs = LeftPageControl(form)->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab inside the bar's rectangle and at least as wide as its text's advance is
            // neither cut off, elided nor behind scroll arrows.
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
            EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                << tabs->tabText(i).toStdString();
        }
    }
    ResetMessageTable();
}

TEST_F(WindowLanguageTest, ViewsHaveAccessibleNamesInTheCurrentLanguage) {
    MainWindow form(Ini());
    const auto names = [&form] {
        return QStringList{TreeView(form)->accessibleName(),           SearchListBox(form)->accessibleName(),
                           RichEdit(form)->accessibleName(),           ListView(form)->accessibleName(),
                           AttachmentIconView(form)->accessibleName(), Edit1(form)->accessibleName()};
    };
    // The list view and the attachment icon view share the name for attachments.
    EXPECT_EQ(names(), QString::fromUtf8("索引 查询 内容 附件 附件 标题检索").split(' '));

    form.findChild<QAction*>("EnglishMenuItem")->trigger();
    const QStringList english = names();
    // The tree view must carry the first tab's caption, and the list view the Attachments message,
    // so the names follow the same tables as the visible texts.
    EXPECT_EQ(english[0], LeftPageControl(form)->tabText(0));
    EXPECT_EQ(english[3], Message(Msg::Attachments));
    for (const QString& name : english) {
        EXPECT_FALSE(name.isEmpty());
        // No English name may be empty or contain a character in U+4E00–U+9FFF, the CJK Unified
        // Ideographs block, which would show a Chinese text left over.
        EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]")))) << name.toStdString();
    }
    form.findChild<QAction*>("SimpliedChineseMenuitem")->trigger();
    ResetMessageTable();
}

}  // namespace
}  // namespace qbx
