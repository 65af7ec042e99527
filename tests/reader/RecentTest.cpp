// The recent files and the favourite, through the window's menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

// Each test gets a fresh temporary folder holding three copies of the same one-node document, plus
// a scripted interaction whose queued file names answer the Open dialog in order.
class RecentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        WDocument doc;
        doc.nodes = {{.title = "only"}};
        const std::string bytes = BuildDocument(doc);
        // The third copy sits two folders deep, so its full path is long enough to be shortened in
        // the menu.
        QDir(dir.path()).mkpath("a rather long folder name/and another one inside it");
        // Fills paths in this order: 0 is a.qbx, 1 is b.qbx, 2 is the nested long.qbx.
        for (const char* name : {"a.qbx", "b.qbx", "a rather long folder name/and another one inside it/long.qbx"}) {
            WriteFile(dir.filePath(name).toStdString(), bytes);
            paths << dir.filePath(name);
        }
    }
    // The path is queued before the action fires, so the file dialog the action shows is answered
    // with it.
    void OpenThroughTheDialog(MainWindow& form, const QString& path) {
        script.fileNames.push_back(path);
        form.Action("OpenAction")->trigger();
    }
    // Position 0 is the item labelled "&1", position 1 is "&2", and so on.
    QAction* Recent(MainWindow& form, int position) { return form.Menu("RecentFileMenuitem")->actions()[position]; }
    QTemporaryDir dir;
    QStringList paths;
    ScriptedInteraction script;
};

TEST_F(RecentTest, RecentItemsOpenTheirDocuments) {
    MainWindow form(dir.filePath("qbx.ini"));
    OpenThroughTheDialog(form, paths[0]);
    OpenThroughTheDialog(form, paths[1]);
    // The last file opened comes first: after a then b, b is "&1" and a is "&2", and the popup
    // menu lists the same entries.
    EXPECT_EQ(Recent(form, 0)->text(), "&1 " + paths[1]);
    EXPECT_EQ(form.Menu("RecentPopupMenu")->actions()[1]->text(), "&2 " + paths[0]);
    const DocumentSession* open = form.Session();
    Recent(form, 0)->trigger();  // the open document: nothing happens
    EXPECT_EQ(form.Session(), open);
    // Opening paths[0] from its item moves it to the front of the list, as Item(0) checks below.
    Recent(form, 1)->trigger();
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(QString::fromStdString(form.Session()->FileName()), paths[0]);
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + paths[0] + " " + Message(Msg::ReadOnlyMark));
    EXPECT_EQ(form.Recent().Item(0), paths[0]);

    // The list is now a at 0 and b at 1, so removing b's file makes item 1 fail to open.
    QFile::remove(paths[1]);
    Recent(form, 1)->trigger();  // fails: closed, caption message 1, the path stays
    EXPECT_FALSE(form.Session());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName));
    EXPECT_EQ(form.Recent().Item(1), paths[1]);
}

TEST_F(RecentTest, LongPathsAreShortenedButOpenedInFull) {
    MainWindow form(dir.filePath("qbx.ini"));
    OpenThroughTheDialog(form, paths[2]);
    form.Documents().Close();
    // "&1 " takes 3 characters, so the shortened path is at most 34 characters long.
    EXPECT_LE(Recent(form, 0)->text().size(), 3 + 34);
    EXPECT_TRUE(Recent(form, 0)->text().contains("..."));
    Recent(form, 0)->trigger();
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(QString::fromStdString(form.Session()->FileName()), paths[2]);
}

TEST_F(RecentTest, StoredListWithAGapAndAHiddenList) {
    {
        QFile ini(dir.filePath("qbx.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The empty FileList0 leaves a gap, so item 0 is hidden while item 1 keeps the number
        // "&2". FileListVisible=0 hides the whole submenu.
        ini.write(("[File]\nFileList0=\nFileList1=" + paths[0] + "\nFileListVisible=0\n").toUtf8());
    }
    MainWindow form(dir.filePath("qbx.ini"));
    EXPECT_FALSE(form.Menu("RecentFileMenuitem")->menuAction()->isVisible());
    form.Recent().SetVisible(true);
    EXPECT_FALSE(Recent(form, 0)->isVisible());
    EXPECT_TRUE(Recent(form, 1)->isVisible());
    EXPECT_EQ(Recent(form, 1)->text(), "&2 " + paths[0]);
    form.Recent().SetVisible(false);
    OpenThroughTheDialog(form, paths[1]);  // hidden, the order still changes
    form.Recent().SetVisible(true);
    EXPECT_EQ(Recent(form, 0)->text(), "&1 " + paths[1]);
}

TEST_F(RecentTest, TheFavourite) {
    MainWindow form(dir.filePath("qbx.ini"));
    QAction* item = form.findChild<QAction*>("MyLoveMenuItem");
    QAction* button = form.findChild<QAction*>("MyLoveToolButton");
    ASSERT_TRUE(item && button);
    EXPECT_FALSE(item->isEnabled());  // no favourite
    EXPECT_FALSE(button->isEnabled());
    OpenThroughTheDialog(form, paths[0]);
    // MyLoveAction stays enabled even with no favourite set; triggering it only closes the open
    // document.
    form.Action("MyLoveAction")->trigger();  // F12 still runs: the document is closed
    EXPECT_FALSE(form.Session());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName));
    EXPECT_TRUE(form.Action("MyLoveAction")->isEnabled());

    // Setting the preference directly changes nothing on screen until UpdateActions refreshes the
    // enabled states.
    form.Preferences().MyLoveFile = paths[1];
    form.UpdateActions();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    item->trigger();
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(form.Recent().Item(0), paths[1]);  // the favourite goes to the recent files too
    // Turning off MyLoveVisible hides only the menu item; the tool button stays visible.
    form.Preferences().MyLoveVisible = false;
    form.UpdateActions();
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(button->isVisible());
}

}  // namespace
}  // namespace qbx
