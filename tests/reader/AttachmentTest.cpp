// Opening and saving attachments.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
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
#include "reader/DocumentCommands.h"
#include "reader/MainWindow.h"
#include "shell/Desktop.h"
#include "support/FileBytes.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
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
        EXPECT_EQ(form->AppSettings->TempDir, PrivateTempDir());  // where a real run extracts
        // A folder of this test's own: tests run side by side and write the same names.
        ASSERT_TRUE(QDir(dir.path()).mkdir("temp"));
        form->AppSettings->TempDir = dir.filePath("temp") + "/";
        form->OpenDocument(path, 0);
        form->SelectNode(0);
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

TEST_F(AttachmentTest, OpenExtractsIntoThePrivateFolderAndOpensEach) {
    Select({0, 1, 2});
    form->Action("OpenAttachmentAction")->trigger();
    ASSERT_EQ(script.openedUrls.size(), 3u);
    const QString temp = form->AppSettings->TempDir;
    EXPECT_EQ(script.openedUrls[0].toLocalFile(), temp + "a.txt");
    EXPECT_EQ(FileBytes(temp + "a.txt"), "second");  // the later one wins
    EXPECT_EQ(script.openedUrls[2].toLocalFile(), temp + "escape.txt");
    EXPECT_EQ(FileBytes(temp + "escape.txt"), "hostile");
}

// The item under the pointer is highlighted (hot tracking), and Open is the
// pop-up menu's default item.
TEST_F(AttachmentTest, HotTrackingAndTheMenusDefaultItem) {
    EXPECT_EQ(form->Menu("AttachMentPopMenu")->defaultAction(), form->Action("OpenAttachmentAction"));
    form->SetListViewStyle(3);  // details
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
    EXPECT_EQ(FileBytes(out + "/a.txt"), "second");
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

TEST_F(AttachmentTest, TheListShowsTypesAndDoubleClickOpensAllSelected) {
    EXPECT_FALSE(ListView(*form)->topLevelItem(0)->text(2).isEmpty());  // a text file has a type name
    EXPECT_EQ(ListView(*form)->topLevelItem(0)->text(1), "5 Bytes");
    Select({0, 2});
    form->OpenActivatedAttachment();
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
        form->SetListViewStyle(style);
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
        EXPECT_EQ(shown->FilenameLabel->text(), "a.txt");
        EXPECT_EQ(shown->FileSizeLabel->text(), "6");  // the exact size, no unit
        EXPECT_FALSE(shown->FileTypeLabel->text().isEmpty());
        shown->OpenSpeedButton->click();  // opens the attachment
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
