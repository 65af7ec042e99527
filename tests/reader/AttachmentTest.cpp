// Opening and saving attachments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "dialogs/AttachmentPropertiesDialog.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "support/FileBytes.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/SmallDisk.h"
#include "support/Watchdog.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

class AttachmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        WDocument doc;
        WNode n{.title = "files"};
        n.attachments = {{.name = "a.txt", .content = "first"},
                         {.name = "a.txt", .content = "second"},  // the same name again
                         {.name = "../../escape.txt", .content = "hostile"},
                         {.name = "", .content = "nameless"}};
        doc.nodes = {n};
        const QString path = dir.filePath("files.qbx");
        WriteFile(path.toStdString(), BuildDocument(doc));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        EXPECT_EQ(form->Preferences().TempDir, PrivateTempDir());  // where a real run extracts
        // A folder of this test's own: tests run side by side and write the same names.
        ASSERT_TRUE(QDir(dir.path()).mkdir("temp"));
        form->Preferences().TempDir = dir.filePath("temp") + "/";
        form->Documents().Open(path, 0);
        form->Contents().Select(0);
        ASSERT_EQ(ListView(*form)->topLevelItemCount(), 4);
    }
    void TearDown() override { form.reset(); }
    void Select(std::initializer_list<int> rows) {
        ListView(*form)->clearSelection();
        for (int r : rows) ListView(*form)->topLevelItem(r)->setSelected(true);
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

// Opened attachments go into the document's own private folder under names
// that do not overwrite each other, and go when the document closes.
TEST_F(AttachmentTest, OpenExtractsIntoTheDocumentsPrivateFolderAndOpensEach) {
    Select({0, 1, 2});
    form->Action("OpenAttachmentAction")->trigger();
    ASSERT_EQ(script.openedUrls.size(), 3u);
    const QFileInfo first(script.openedUrls[0].toLocalFile());
    const QString folder = first.absolutePath();
    EXPECT_TRUE(folder.startsWith(form->Preferences().TempDir + "document-")) << folder.toStdString();
    // Qt's "user" bits are this user's, group's and others' in the low 12 bits.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    const std::pair<const char*, const char*> files[] = {
        {"a.txt", "first"}, {"a-2.txt", "second"}, {"escape.txt", "hostile"}};
    for (size_t i = 0; i < 3; ++i) {
        const QString path = folder + "/" + files[i].first;
        EXPECT_EQ(script.openedUrls[i].toLocalFile(), path);
        EXPECT_EQ(FileBytes(path), files[i].second);
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    }
    form->Action("CloseAction")->trigger();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// An attachment that cannot be written is not opened — a file of its name in
// the document's folder is another node's — and the failure is said.
TEST(AttachmentOpenTest, OneThatCannotBeWrittenIsReportedNotOpened) {
    QTemporaryDir dir;
    ScriptedInteraction script;
    WDocument doc;
    WNode first{.title = "first"};
    first.attachments = {{.name = "same.txt", .content = "first node's"}};
    WNode second{.title = "second"};
    second.attachments = {{.name = "same.txt", .content = "second node's", .rawBlock = std::string("\x78\x9C junk")}};
    doc.nodes = {first, second};
    const QString path = dir.filePath("same.qbx");
    WriteFile(path.toStdString(), BuildDocument(doc));
    MainWindow form(dir.filePath("qbx.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("temp"));
    form.Preferences().TempDir = dir.filePath("temp") + "/";
    form.Documents().Open(path, 0);
    for (const int node : {0, 1}) {
        form.Contents().Select(node);
        ListView(form)->topLevelItem(0)->setSelected(true);
        form.Action("OpenAttachmentAction")->trigger();
    }
    ASSERT_EQ(script.openedUrls.size(), 1u) << "the second node's attachment was opened";
    EXPECT_EQ(FileBytes(script.openedUrls[0].toLocalFile()), "first node's");
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_TRUE(script.asked[0].text.startsWith(Message(Msg::FilesNotWritten))) << script.asked[0].text.toStdString();
}

// The item under the pointer is highlighted (hot tracking), and Open is the
// pop-up menu's default item.
TEST_F(AttachmentTest, HotTrackingAndTheMenusDefaultItem) {
    EXPECT_EQ(form->Menu("AttachMentPopMenu")->defaultAction(), form->Action("OpenAttachmentAction"));
    form->Article().SetAttachmentStyle(3);  // details
    form->resize(700, 500);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    RightPageControl(*form)->setCurrentIndex(2);
    Select({});
    QWidget* viewport = ListView(*form)->viewport();
    const QRect row = ListView(*form)->visualItemRect(ListView(*form)->topLevelItem(1));
    QTest::mouseMove(viewport, QPoint(5, viewport->height() - 5));  // below the items
    QTest::qWait(50);
    const QImage before = viewport->grab(row).toImage();
    QTest::mouseMove(viewport, row.center());
    QTest::qWait(50);
    EXPECT_NE(viewport->grab(row).toImage(), before) << "the row under the pointer looks the same";
}

TEST_F(AttachmentTest, SaveOneThroughTheDialogOrSeveralIntoAFolder) {
    Select({1});
    const QString one = dir.filePath("one.txt");
    script.fileNames.push_back(one);
    form->Action("SaveAsAttachmentAction")->trigger();
    EXPECT_EQ(FileBytes(one), "second");
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().kind, "save");
    EXPECT_EQ(script.asked.back().text, "a.txt");

    QDir(dir.path()).mkdir("out");
    const QString out = dir.filePath("out");
    Select({0, 1, 2, 3});
    script.fileNames.push_back(out);
    form->Action("SaveAsAttachmentAction")->trigger();
    EXPECT_EQ(FileBytes(out + "/a.txt"), "first");
    EXPECT_EQ(FileBytes(out + "/a-2.txt"), "second");  // equal names do not overwrite each other
    EXPECT_EQ(FileBytes(out + "/escape.txt"), "hostile");
    EXPECT_EQ(FileBytes(out + "/attachment"), "nameless");
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.txt")));  // nothing outside the folder

    script.asked.clear();
    ListView(*form)->clearSelection();  // none selected: the folder is asked for, nothing written
    script.fileNames.push_back(dir.filePath("empty"));
    QDir(dir.path()).mkdir("empty");
    form->Action("SaveAsAttachmentAction")->trigger();
    EXPECT_EQ(script.asked.back().kind, "folder");
    EXPECT_TRUE(QDir(dir.filePath("empty")).isEmpty());
}

// What is in the folder already: a link to a file elsewhere, a dangling link
// and a FIFO, each named like an attachment. Each is asked about; none is
// followed or waited on.
TEST_F(AttachmentTest, SavingIntoAFolderAsksBeforeReplacingAndNeverFollowsLinks) {
    QTemporaryDir outside;
    const QString precious = outside.filePath("precious.txt");
    WriteFile(precious.toStdString(), "precious");
    const QString out = dir.filePath("links");
    QDir().mkdir(out);
    ASSERT_TRUE(QFile::link(precious, out + "/a.txt"));
    ASSERT_TRUE(QFile::link(outside.filePath("new.txt"), out + "/escape.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(out + "/attachment").constData(), 0600), 0);

    Select({0, 1, 2, 3});
    script.fileNames.push_back(out);
    script.buttons = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No};  // a.txt, escape.txt, attachment
    {
        Watchdog watchdog(20, "saving attachments beside a FIFO");
        form->Action("SaveAsAttachmentAction")->trigger();
    }
    std::vector<QString> questions;
    for (const auto& a : script.asked)
        if (a.kind == "message") questions.push_back(a.text);
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], Message(Msg::ReplaceExisting).arg(out + "/a.txt"));
    EXPECT_EQ(questions[2], Message(Msg::ReplaceExisting).arg(out + "/attachment"));

    EXPECT_EQ(FileBytes(precious), "precious");                // the file elsewhere is unchanged
    EXPECT_FALSE(QFile::exists(outside.filePath("new.txt")));  // nothing made outside
    EXPECT_FALSE(QFileInfo(out + "/a.txt").isSymLink());
    EXPECT_EQ(FileBytes(out + "/a.txt"), "first");
    EXPECT_EQ(FileBytes(out + "/a-2.txt"), "second");
    EXPECT_FALSE(QFileInfo(out + "/escape.txt").isSymLink());
    EXPECT_EQ(FileBytes(out + "/escape.txt"), "hostile");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(out + "/attachment").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // answered No: left as it was
}

// A full disk: the file that does not fit keeps its old content, the others
// are written, and one message names what failed.
TEST_F(AttachmentTest, AFullDiskKeepsTheOldFileAndWritesTheOthers) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    WDocument doc;
    WNode n{.title = "big"};
    n.attachments = {{.name = "before.txt", .content = "before"},
                     {.name = "big.bin", .content = std::string(256 * 1024, 'b')},
                     {.name = "after.txt", .content = "after"}};
    doc.nodes = {n};
    const QString path = dir.filePath("big.qbx");
    WriteFile(path.toStdString(), BuildDocument(doc));
    form->Documents().Open(path, 0);
    form->Contents().Select(0);
    const QString folder = QString::fromStdString(disk.Path().string());
    WriteFile(disk.File("big.bin"), "old content");

    Select({0, 1, 2});
    script.fileNames.push_back(folder);
    script.buttons = {QMessageBox::Yes};  // replace big.bin
    form->Action("SaveAsAttachmentAction")->trigger();
    EXPECT_EQ(FileBytes(folder + "/before.txt"), "before");
    EXPECT_EQ(FileBytes(folder + "/after.txt"), "after");
    EXPECT_EQ(FileBytes(folder + "/big.bin"), "old content");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary left
    ASSERT_FALSE(script.asked.empty());
    EXPECT_TRUE(script.asked.back().text.startsWith(Message(Msg::FilesNotWritten)))
        << script.asked.back().text.toStdString();
    EXPECT_TRUE(script.asked.back().text.contains("big.bin"));
    EXPECT_EQ(script.asked.back().icon, QMessageBox::Warning);
}

TEST_F(AttachmentTest, TheListShowsTypesAndDoubleClickOpensAllSelected) {
    EXPECT_FALSE(ListView(*form)->topLevelItem(0)->text(2).isEmpty());  // a text file has a type name
    EXPECT_EQ(ListView(*form)->topLevelItem(0)->text(1), "5 Bytes");
    Select({0, 2});
    form->Attachments().OpenActivated();
    EXPECT_EQ(script.openedUrls.size(), 2u);
}

// The list in both its looks, by the keyboard and the mouse: Enter opens the
// selection (the menu's default item), Shift+F10 and the menu key open the
// menu, and a plain double click on one of several selected items opens them all.
TEST_F(AttachmentTest, KeysAndTheDoubleClickOnTheList) {
    form->resize(700, 500);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    RightPageControl(*form)->setCurrentIndex(2);
    QMenu* menu = form->Menu("AttachMentPopMenu");
    int menus = 0;
    QObject::connect(menu, &QMenu::aboutToShow, [&menus] { ++menus; });
    for (const int style : {3, 0}) {
        SCOPED_TRACE(style == 3 ? "details" : "large icons");
        form->Article().SetAttachmentStyle(style);
        QAbstractItemView* view = style == 3 ? static_cast<QAbstractItemView*>(ListView(*form))
                                             : static_cast<QAbstractItemView*>(AttachmentIconView(*form));
        auto at = [view](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
        QCoreApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
        ASSERT_EQ(QApplication::focusWidget(), view);
        script.openedUrls.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(script.openedUrls.size(), 2u);

        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
            menus = 0;
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            EXPECT_EQ(menus, 1);
            EXPECT_TRUE(menu->isVisible());
            EXPECT_TRUE(form->Action("OpenAttachmentAction")->isVisible());  // the commands for a selection
            QTest::keyClick(menu, Qt::Key_Escape);
            EXPECT_FALSE(menu->isVisible());
            form->activateWindow();  // as the window system does when a menu closes
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }

        // Items 0 to 2 selected; a double click on the middle one opens all three,
        // through the window as the pointer does it (press, release, press).
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(2));
        script.openedUrls.clear();
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(form.get(), at(1)));
        EXPECT_EQ(script.openedUrls.size(), 3u);
        // A double click on an item alone opens that item.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(3));
        script.openedUrls.clear();
        QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(form.get(), at(3)));
        EXPECT_EQ(script.openedUrls.size(), 1u);
    }
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

TEST_F(AttachmentTest, CommandStatesFollowTheSelection) {
    ListView(*form)->clearSelection();
    form->UpdateActions();
    EXPECT_TRUE(form->Action("BigIconAction")->isVisible());
    EXPECT_FALSE(form->Action("OpenAttachmentAction")->isVisible());
    Select({0, 1});
    form->UpdateActions();
    EXPECT_FALSE(form->Action("DetailAction")->isVisible());
    EXPECT_TRUE(form->Action("PropertyAttachmentAction")->isVisible());
    EXPECT_FALSE(form->Action("PropertyAttachmentAction")->isEnabled());  // two selected
    Select({1});
    form->UpdateActions();
    EXPECT_TRUE(form->Action("PropertyAttachmentAction")->isEnabled());
}

TEST_F(AttachmentTest, ThePropertyDialog) {
    Select({1});
    AttachmentPropertiesDialog* shown = nullptr;
    script.dialogs.push_back([&](QDialog* d) {
        shown = static_cast<AttachmentPropertiesDialog*>(d);
        EXPECT_EQ(shown->FilenameLabel()->text(), "a.txt");
        EXPECT_EQ(shown->FileSizeLabel()->text(), "6");  // the exact size, no unit
        EXPECT_FALSE(shown->FileTypeLabel()->text().isEmpty());
        shown->OpenButton()->click();  // opens the attachment
        return QDialog::Rejected;
    });
    form->UpdateActions();
    form->Action("PropertyAttachmentAction")->trigger();
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(script.openedUrls.size(), 1u);
}

TEST_F(AttachmentTest, ViewStylesAreRestoredAfterARestart) {
    form->Action("SmallIconAction")->trigger();
    EXPECT_EQ(AttachmentViews(*form)->currentWidget(), AttachmentIconView(*form));
    EXPECT_EQ(AttachmentIconView(*form)->iconSize(), QSize(16, 16));
    form->Action("DetailAction")->trigger();
    EXPECT_EQ(AttachmentViews(*form)->currentWidget(), ListView(*form));
    form->Action("ListShowAction")->trigger();
    EXPECT_EQ(AttachmentIconView(*form)->viewMode(), QListView::ListMode);
    form->close();
    form.reset();
    MainWindow again(dir.filePath("qbx.ini"));
    EXPECT_EQ(AttachmentIconView(again)->viewMode(), QListView::ListMode);
    EXPECT_TRUE(again.Action("ListShowAction")->isChecked());
}

}  // namespace
}  // namespace qbx
