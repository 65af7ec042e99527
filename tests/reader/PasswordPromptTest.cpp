// Node passwords asked through real clicks, keys and focus changes: once per
// user action, and only the node's own when it is chosen directly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <cstring>

#include "dialogs/PasswordDialog.h"
#include "reader/ContentsModel.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

class PasswordPromptTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageTable(); }

    // The window shown and active with `doc` open, nothing selected.
    void Open(const WDocument& doc, bool firstRecordUnreadable = false) {
        const QString path = dir.filePath("doc.qbx");
        std::string bytes = BuildDocument(doc);
        if (firstRecordUnreadable) {  // the first entry of the array at the end points past the file
            const int32_t beyond = 0x7FFFFF00;
            std::memcpy(bytes.data() + bytes.size() - 8 * doc.nodes.size(), &beyond, 4);
        }
        WriteFile(path.toStdString(), bytes);
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->resize(700, 500);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Documents().Open(path, 0);
        ASSERT_EQ(form->Contents().CurrentNode(), -1);
    }

    // Answers the next prompt (or error report) as a user sees it: it takes
    // the focus, is answered, and the window gets the focus back when it closes.
    void Answer(const QString& typed, int result) {
        script.dialogs.push_back([this, typed, result](QDialog* d) {
            d->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            if (auto* prompt = qobject_cast<PasswordDialog*>(d)) prompt->PasswordEdit()->setText(typed);
            d->hide();
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
            return result;
        });
    }

    int Prompts() const {
        return static_cast<int>(
            std::count_if(script.asked.begin(), script.asked.end(), [](const auto& a) { return a.kind == "dialog"; }));
    }

    void ClickRow(int node) {
        QTreeView* tree = TreeView(*form);
        const QRect row = tree->visualRect(form->Model()->IndexOf(node));
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

WDocument LockedFirst() {
    WDocument doc;
    doc.nodes = {{.title = "locked", .contentFormat = 0, .body = "secret", .password = "pw"},
                 {.title = "open", .contentFormat = 0, .body = "open text"}};
    return doc;
}

// A refused prompt, or the report of a record that cannot be read, gives the
// focus back to the tree; that must not ask again.
TEST_F(PasswordPromptTest, ARefusedPromptIsNotAskedAgain) {
    const struct {
        const char* name;
        QString typed;
        int result;
        bool unreadable = false;
    } cases[] = {
        {"Cancel", "", QDialog::Rejected},
        {"close box", "p", QDialog::Rejected},
        {"wrong password", "wrong", QDialog::Accepted},
        {"unreadable record", "", QDialog::Accepted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(LockedFirst(), c.unreadable);
        script.asked.clear();
        Answer(c.typed, c.result);
        ClickRow(0);
        EXPECT_EQ(Prompts(), 1);
        EXPECT_EQ(script.asked[0].text, c.unreadable ? "ErrorShowForm" : "InPwForm");
        EXPECT_EQ(form->Contents().CurrentNode(), -1);
        EXPECT_EQ(QApplication::focusWidget(), TreeView(*form));
        script.dialogs.clear();
    }
}

// Getting the focus makes no node current: tabbing into the tree, or turning
// back to the index page, asks nothing and shows nothing.
TEST_F(PasswordPromptTest, TheTreeGettingTheFocusChoosesNoNode) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "protected first node" : "open first node");
        WDocument doc = LockedFirst();
        if (!locked) doc.nodes[0].password.clear();
        Open(doc);
        script.asked.clear();
        LeftPageControl(*form)->tabBar()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20 && QApplication::focusWidget() != TreeView(*form); ++i)
            QTest::keyClick(form.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), TreeView(*form));
        QCoreApplication::processEvents();
        EXPECT_EQ(Prompts(), 0);
        EXPECT_EQ(form->Contents().CurrentNode(), -1);
        EXPECT_TRUE(RichEdit(*form)->toPlainText().isEmpty());

        // A search on its page, then back to the index page with the tab bar's keys.
        LeftPageControl(*form)->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        ASSERT_EQ(LeftPageControl(*form)->currentIndex(), 1);
        Edit1(*form)->setEditText("text");
        QTest::mouseClick(GoSpeedBtn(*form), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Search().Searching(); }, 10000));
        QTest::keyClick(LeftPageControl(*form)->tabBar(), Qt::Key_Left);
        ASSERT_EQ(LeftPageControl(*form)->currentIndex(), 0);
        for (int i = 0; i < 20 && QApplication::focusWidget() != TreeView(*form); ++i)  // past the filter box
            QTest::keyClick(form.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), TreeView(*form));
        EXPECT_EQ(Prompts(), 0);
        EXPECT_EQ(form->Contents().CurrentNode(), -1);

        // The user's own key then chooses the first node, asking once.
        QTest::keyClick(TreeView(*form), Qt::Key_Down);
        EXPECT_EQ(Prompts(), locked ? 1 : 0);
        EXPECT_EQ(form->Contents().CurrentNode(), locked ? -1 : 0);
    }
}

// A protected folder "locked" (password pw) holding "free" (none) and "own"
// (its own password), and a node after it.
WDocument LockedFolder() {
    WDocument doc;
    doc.bookmarks[0] = 1;  // bookmark 1 on "free"
    doc.nodes = {{.title = "locked", .icon = 1, .password = "pw"},
                 {.title = "free", .depth = 1, .contentFormat = 0, .body = "free text"},
                 {.title = "own", .depth = 1, .contentFormat = 0, .body = "own text", .password = "opw"},
                 {.title = "after", .contentFormat = 0, .body = "after text"}};
    return doc;
}

// A node chosen directly (Previous, Next, a bookmark) asks only its own
// password; its protected parent stays closed and is not asked.
TEST_F(PasswordPromptTest, ChosenDirectlyANodeAsksOnlyItsOwnPassword) {
    Open(LockedFolder());
    const QModelIndex folder = form->Model()->IndexOf(0);
    ClickRow(3);
    ASSERT_EQ(form->Contents().CurrentNode(), 3);

    script.asked.clear();
    Answer("", QDialog::Rejected);
    QTest::mouseClick(PrevSpeedButton(*form), Qt::LeftButton);  // "own": its own password, refused
    EXPECT_EQ(Prompts(), 1);
    EXPECT_EQ(form->Contents().CurrentNode(), 3);
    EXPECT_FALSE(TreeView(*form)->isExpanded(folder));

    script.asked.clear();
    QTest::keyClick(form.get(), Qt::Key_1, Qt::AltModifier);  // bookmark 1: "free"
    EXPECT_EQ(Prompts(), 0);
    EXPECT_EQ(form->Contents().CurrentNode(), 1);
    EXPECT_EQ(RichEdit(*form)->toPlainText(), "free text");
    EXPECT_FALSE(TreeView(*form)->isExpanded(folder));

    Answer("opw", QDialog::Accepted);
    QTest::mouseClick(NextSpeedButton(*form), Qt::LeftButton);  // "own", given
    EXPECT_EQ(Prompts(), 1);
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
    EXPECT_EQ(RichEdit(*form)->toPlainText(), "own text");
    EXPECT_FALSE(TreeView(*form)->isExpanded(folder));

    // Once the folder's password is given, a jump shows the node inside it.
    Answer("pw", QDialog::Accepted);
    QTest::mouseClick(PrevSpeedButton(*form), Qt::LeftButton);  // "free"
    QTest::mouseClick(PrevSpeedButton(*form), Qt::LeftButton);  // the folder itself
    EXPECT_EQ(Prompts(), 2);
    EXPECT_EQ(form->Contents().CurrentNode(), 0);
    QTest::keyClick(form.get(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(form->Contents().CurrentNode(), 1);
    EXPECT_TRUE(TreeView(*form)->isExpanded(folder));
    EXPECT_EQ(Prompts(), 2);
}

// From a node shown inside a closed protected folder, Down goes to the row
// after the folder and Up to the folder (Qt's own step started from the first row).
TEST_F(PasswordPromptTest, DownFromANodeInAClosedFolderGoesToTheRowAfterIt) {
    WDocument doc;
    doc.bookmarks[0] = 3;  // bookmark 1 on "free"
    doc.nodes = {{.title = "first", .contentFormat = 0, .body = "1"},
                 {.title = "second", .contentFormat = 0, .body = "2"},
                 {.title = "locked", .icon = 1, .password = "pw"},
                 {.title = "free", .depth = 1, .contentFormat = 0, .body = "free text"},
                 {.title = "after", .contentFormat = 0, .body = "after text"}};
    Open(doc);
    QTest::keyClick(form.get(), Qt::Key_1, Qt::AltModifier);
    ASSERT_EQ(form->Contents().CurrentNode(), 3);
    ASSERT_FALSE(TreeView(*form)->isExpanded(form->Model()->IndexOf(2)));
    TreeView(*form)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(TreeView(*form), Qt::Key_Down);
    EXPECT_EQ(form->Contents().CurrentNode(), 4);
    EXPECT_EQ(Prompts(), 0);
    // Up from there goes to the folder, which asks for its password.
    QTest::keyClick(form.get(), Qt::Key_1, Qt::AltModifier);
    ASSERT_EQ(form->Contents().CurrentNode(), 3);
    Answer("pw", QDialog::Accepted);
    QTest::keyClick(TreeView(*form), Qt::Key_Up);
    EXPECT_EQ(Prompts(), 1);
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
}

}  // namespace
}  // namespace qbx
