// The contents tree and the attachment list as the pointer meets them: the
// recycle bin's names, hot tracking, and how the four list styles draw.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "dialogs/AttachmentPropertiesDialog.h"
#include "reader/ContentsModel.h"
#include "reader/HotTrackDelegate.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

class TreeAndListViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        WDocument doc;
        WNode files{.title = "files", .icon = 2};
        files.attachments = {{.name = "readme.txt", .content = "one"},
                             {.name = "notes.txt", .content = "two"},
                             {.name = "page.html", .content = "<p>three</p>"}};
        WNode early{.title = "Old bin", .icon = 70, .body = "early", .password = "pw"};
        WNode bin{.title = "Trash", .icon = 71, .body = "in the bin", .password = "never asked"};
        doc.nodes = {files, early, bin};
        const QString path = dir.filePath("views.qbx");
        WriteFile(path.toStdString(), BuildDocument(doc));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->resize(800, 600);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Documents().Open(path, 0);
    }
    void TearDown() override { form.reset(); }
    void ClickNode(int absolute) {
        QTreeView* tree = TreeView(*form);
        const QRect row = tree->visualRect(form->Model()->IndexOf(absolute));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    }
    // The attachment page in front with `style`, nothing selected, the pointer away.
    QAbstractItemView* ShowAttachments(int style) {
        ClickNode(0);
        form->Article().SetAttachmentStyle(style);
        RightPageControl(*form)->setCurrentIndex(2);
        QAbstractItemView* view = style == 3 ? static_cast<QAbstractItemView*>(ListView(*form))
                                             : static_cast<QAbstractItemView*>(AttachmentIconView(*form));
        view->clearSelection();
        QTest::mouseMove(view->viewport(), QPoint(view->viewport()->width() - 2, view->viewport()->height() - 2));
        return view;
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

// Every node with a recycle-bin icon is named the recycle bin; only the last
// one is it, so an earlier one still asks for its password.
TEST_F(TreeAndListViewsTest, EveryRecycleBinIconIsNamedButOnlyTheLastSkipsItsPassword) {
    const ContentsModel* model = form->Model();
    EXPECT_EQ(model->NodeText(1), Message(Msg::RecycleBin));
    EXPECT_EQ(model->NodeText(2), Message(Msg::RecycleBin));
    EXPECT_EQ(model->NodeText(0), "files");

    ClickNode(2);
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
    EXPECT_TRUE(script.asked.empty()) << script.asked.front().kind.toStdString();

    ClickNode(1);  // the prompt is cancelled
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].kind, "dialog");
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
}

// The node under the pointer is highlighted, and resting there selects nothing.
TEST_F(TreeAndListViewsTest, TheTreeTracksThePointerWithoutSelecting) {
    ClickNode(0);
    QTreeView* tree = TreeView(*form);
    const QRect row = tree->visualRect(form->Model()->IndexOf(2));
    const QRect look(row.right() - 20, row.top(), 20, row.height());  // beside the text, the row's background
    QTest::mouseMove(tree->viewport(), QPoint(2, tree->viewport()->height() - 2));
    QTest::qWait(50);
    const QImage before = tree->viewport()->grab(look).toImage();
    QTest::mouseMove(tree->viewport(), row.center());
    QTest::qWait(50);
    EXPECT_NE(tree->viewport()->grab(look).toImage(), before) << "the node under the pointer looks the same";
    QTest::qWait(kHoverSelectMs + 200);
    EXPECT_EQ(form->Contents().CurrentNode(), 0);
}

// In each style the item the pointer rests on becomes the selection.
TEST_F(TreeAndListViewsTest, RestingOnAnAttachmentSelectsIt) {
    for (int style : {0, 1, 2, 3}) {
        QAbstractItemView* view = ShowAttachments(style);
        const QModelIndex second = view->model()->index(1, 0);
        QTest::mouseMove(view->viewport(), view->visualRect(second).center());
        QTRY_VERIFY2_WITH_TIMEOUT(view->selectionModel()->isSelected(second),
                                  qPrintable(QStringLiteral("style %1").arg(style)), 3000);
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1) << "style " << style;
    }
}

// Small icons sit left of their names, in rows; large icons are true 32-pixel
// pictures, in the list and in the property dialog.
TEST_F(TreeAndListViewsTest, SmallIconsBesideTheirNamesAndLargeIconsAtFullSize) {
    QAbstractItemView* view = ShowAttachments(1);
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QRect second = view->visualRect(view->model()->index(1, 0));
    EXPECT_LT(first.height(), 16 + view->fontMetrics().height()) << "the icon stands above its name";
    EXPECT_EQ(first.top(), second.top());
    EXPECT_LT(first.left(), second.left());

    view = ShowAttachments(0);
    const QIcon icon = view->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(32, 32));

    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QSizeF shown;
    script.dialogs.push_back([&](QDialog* d) {
        shown = static_cast<AttachmentPropertiesDialog*>(d)->IconImage()->pixmap().deviceIndependentSize();
        return QDialog::Rejected;
    });
    form->UpdateActions();
    form->Action("PropertyAttachmentAction")->trigger();
    EXPECT_EQ(shown, QSizeF(32, 32));
}

}  // namespace
}  // namespace qbx
