// The filter box above the contents tree, driven by keys: the tree keeps the
// matching titles and their ancestors in either Chinese script and any letter
// case, never opens a protected branch, and Escape brings the whole tree back.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <random>

#include "dialogs/PasswordDialog.h"
#include "reader/ContentsModel.h"
#include "reader/ContentsPane.h"
#include "reader/MainWindow.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "text/ScriptFold.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Library() {
    WDocument doc;
    doc.nodes = {
        {.title = Gbk("图书馆"), .icon = 1},               // 0
        {.title = "Moon poems", .depth = 1},               // 1
        {.title = Gbk("藏書"), .depth = 1, .icon = 1},     // 2
        {.title = Gbk("圖書目錄"), .depth = 2},            // 3
        {.title = "locked", .icon = 1, .password = "pw"},  // 4
        {.title = Gbk("秘密图书"), .depth = 1},            // 5
        {.title = "MOONLIGHT", .depth = 1},                // 6
        {.title = "Notes", .icon = 1},                     // 7
        {.title = Gbk("头发"), .depth = 1},                // 8
        {.title = Gbk("發展"), .depth = 1},                // 9
    };
    return doc;
}

// Typed as a user does: letters by key, Chinese through the input method's commit.
void TypeInto(QLineEdit* box, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(box, &commit);
    }
}

// The nodes the tree shows: the rows reachable through expanded ones.
std::vector<int> ShownRows(const QTreeView& tree, const ContentsModel& model) {
    std::vector<int> out;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            out.push_back(model.AbsoluteIndex(i));
            if (tree.isExpanded(i)) walk(i);
        }
    };
    walk({});
    std::sort(out.begin(), out.end());
    return out;
}

class TreeFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("library.qbx");
        WriteFile(path.toStdString(), BuildDocument(Library()));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->show();
        form->Documents().Open(path, 0);
    }
    QLineEdit* Box() const { return form->findChild<QLineEdit*>("TreeFilterEdit"); }
    ContentsModel& Model() const { return *form->Model(); }
    // Types into the box as a user does and waits for the tree to follow.
    void Type(const QString& text) {
        TypeInto(Box(), text);
        QTest::qWait(200);  // typing settles
    }
    void Retype(const QString& text) {
        Box()->selectAll();
        QTest::keyClick(Box(), Qt::Key_Backspace);
        Type(text);
    }
    std::vector<int> Shown() const { return ShownRows(*TreeView(*form), Model()); }

    QTemporaryDir dir;
    QString path;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(TreeFilterTest, ShowsMatchesWithTheirAncestors) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TreeView(*form)->setFocus();
    QTest::keyClick(TreeView(*form), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Box()->hasFocus());
    const struct {
        const char* text;
        std::vector<int> shown;
    } cases[] = {
        {"moon", {0, 1}},     // case folded; a protected branch keeps MOONLIGHT to itself
        {"图书", {0, 2, 3}},  // 圖書目錄 in the other script; 秘密图书 stays locked away
        {"圖書館", {0}},      // the reverse
        {"发", {7, 8, 9}},    // one simplified character, two traditional ones
        {"髮", {7, 8}},       // hair, not development
        {"locked", {4}},      // a protected node's own title shows, closed
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        Retype(QString::fromUtf8(c.text));
        EXPECT_EQ(Shown(), c.shown) << c.text;
        EXPECT_FALSE(TreeView(*form)->isExpanded(Model().IndexOf(4))) << c.text;
    }
    Retype(QString::fromUtf8("图书"));
    EXPECT_EQ(Model().index(0, 0).data(ContentsModel::MatchRole).toPoint(), QPoint(0, 2));  // 图书馆
    EXPECT_EQ(Model().IndexOf(3).data(ContentsModel::MatchRole).toPoint(), QPoint(0, 2));   // 圖書目錄
    EXPECT_FALSE(Model().IndexOf(2).data(ContentsModel::MatchRole).isValid());              // an ancestor only
}

TEST_F(TreeFilterTest, EscapeBringsTheTreeBackWithTheCurrentNode) {
    form->Contents().Select(8);
    Box()->setFocus();
    Type(QStringLiteral("poems"));
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1}));
    EXPECT_EQ(form->Contents().CurrentNode(), -1);  // hidden by the filter
    Retype(QString::fromUtf8("头"));
    EXPECT_EQ(form->Contents().CurrentNode(), 8);  // shown again, still current
    QTest::keyClick(Box(), Qt::Key_Escape);
    EXPECT_TRUE(Box()->text().isEmpty());
    EXPECT_TRUE(TreeView(*form)->hasFocus());
    EXPECT_FALSE(Model().Filtered());
    EXPECT_EQ(form->Contents().CurrentNode(), 8);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 4, 7, 8, 9}));  // its branch open, the rest closed
}

TEST_F(TreeFilterTest, AnUnlockedBranchIsFiltered) {
    script.dialogs.push_back([](QDialog* d) {
        static_cast<PasswordDialog*>(d)->PasswordEdit()->setText(QStringLiteral("pw"));
        return QDialog::Accepted;
    });
    form->Contents().Select(4);
    ASSERT_EQ(form->Contents().CurrentNode(), 4);
    Box()->setFocus();
    Type(QStringLiteral("MOON"));
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 4, 6}));
    form->Contents().Select(9);  // a node the filter hides: the whole tree comes back to show it
    EXPECT_FALSE(Model().Filtered());
    EXPECT_TRUE(Box()->text().isEmpty());
    EXPECT_EQ(form->Contents().CurrentNode(), 9);
}

// Random titles and depths against a scan of the same titles.
TEST(TreeFilterScanTest, ShownNodesMatchAScan) {
    QTemporaryDir dir;
    const char* pieces[] = {"图", "圖", "书", "書", "发", "發", "髮", "a", "B", " "};
    std::mt19937 random(11);
    WDocument doc;
    QStringList titles;
    std::vector<int> parents;
    std::vector<int> stack;  // the open ancestors of the next node
    for (int i = 0; i < 400; ++i) {
        std::string title;
        for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k)
            title += pieces[random() % std::size(pieces)];
        const int depth = static_cast<int>(random() % (stack.size() + 1));
        stack.resize(static_cast<size_t>(depth));
        parents.push_back(stack.empty() ? -1 : stack.back());
        stack.push_back(i);
        titles << QString::fromUtf8(title.c_str());
        doc.nodes.push_back({.title = Gbk(title), .depth = depth});
    }
    const QString path = dir.filePath("random.qbx");
    WriteFile(path.toStdString(), BuildDocument(doc));
    ScriptedInteraction script;
    MainWindow form(dir.filePath("qbx.ini"));
    form.show();
    form.Documents().Open(path, 0);
    auto* box = form.findChild<QLineEdit*>("TreeFilterEdit");
    for (const char* query : {"图书", "書", "发", "髮", "a 图", "b", "發a"}) {
        box->clear();
        TypeInto(box, QString::fromUtf8(query));
        QTest::qWait(200);
        std::vector<int> expected;
        std::vector<bool> shown(static_cast<size_t>(titles.size()), false);
        for (int i = 0; i < titles.size(); ++i)
            if (FindInEitherScript(titles[i], QString::fromUtf8(query)) >= 0)
                for (int a = i; a >= 0 && !shown[static_cast<size_t>(a)]; a = parents[static_cast<size_t>(a)])
                    shown[static_cast<size_t>(a)] = true;
        for (int i = 0; i < titles.size(); ++i)
            if (shown[static_cast<size_t>(i)]) expected.push_back(i);
        EXPECT_EQ(ShownRows(*TreeView(form), *form.Model()), expected) << query;
    }
}

}  // namespace
}  // namespace qbx
