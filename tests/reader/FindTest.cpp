// The content view's reading commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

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

// Fixture that opens a two-node document and selects the first node, so each test starts with its
// body in the content view. Node "a" is the one searched: its CRLF line breaks become single
// separators in the view, so "moon" is found at positions 4, 13 and 24.
class FindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        WDocument doc;
        doc.nodes = {
            {.title = "a", .contentFormat = 0, .body = "one moon\r\ntwo moon\r\nthree moon www.example.com/x end"},
            {.title = "b", .contentFormat = 0, .body = "other text"},
        };
        path = dir.filePath("find.qbx");
        WriteFile(path.toStdString(), BuildDocument(doc));
        // Settings go to an ini file inside the temporary folder; ZoomAndWordWrapPersist opens a
        // second window on the same file to read back what the first one saved.
        form = std::make_unique<MainWindow>(Ini());
        form->Documents().Open(path, 0);
        form->Contents().Select(0);
    }
    void TearDown() override { form.reset(); }
    QString Ini() const { return dir.filePath("qbx.ini"); }
    // Find marks a hit by selecting it, so the selection's start is where the last match begins.
    int SelStart() const { return RichEdit(*form)->textCursor().selectionStart(); }
    QTemporaryDir dir;
    QString path;
    // Records every message, dialog and opened URL instead of showing them, so tests check asked
    // rather than the screen.
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(FindTest, FindDownwardsWithoutWrapping) {
    form->Action("FindAction")->trigger();
    EXPECT_EQ(form->Finder().LastSource(), ArticleFinder::Source::FindDialog);
    EXPECT_TRUE(FindDialogOf(*form)->isVisible());
    FindDialogOf(*form)->FindEdit()->setText("MOON");
    FindDialogOf(*form)->FindButton()->click();
    // With "MOON" and Match case off, the first hit is the "moon" of "one moon", at offset 4.
    EXPECT_EQ(SelStart(), 4);
    form->Action("FindNextAction")->trigger();
    EXPECT_EQ(SelStart(), 13);
    form->Action("FindNextAction")->trigger();
    EXPECT_EQ(SelStart(), 24);
    form->Action("FindNextAction")->trigger();  // after the last: not found, the selection stays
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, Message(Msg::TextNotFound));
    EXPECT_EQ(script.asked[0].caption, Message(Msg::ProgramName));
    EXPECT_EQ(SelStart(), 24);
    // No wrap-around: every further Find Next past the last hit repeats the not-found message
    // instead of going back to the top.
    form->Action("FindNextAction")->trigger();
    EXPECT_EQ(script.asked.size(), 2u);

    // Match case now turns "MOON" into a miss even from the start of the text, giving a third
    // not-found message.
    FindDialogOf(*form)->MatchCase()->setChecked(true);  // the boxes apply
    RichEdit(*form)->moveCursor(QTextCursor::Start);
    form->Action("FindNextAction")->trigger();
    EXPECT_EQ(script.asked.size(), 3u);
}

// Find Next gives the content view the focus when its page is shown.
TEST_F(FindTest, FindNextGivesTheContentViewTheFocus) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The dialog is shown once and hidden, so its edit still holds the text that F3 searches for.
    form->Finder().ShowDialog();  // Find Next goes on with the dialog's text
    FindDialogOf(*form)->hide();
    FindDialogOf(*form)->FindEdit()->setText("moon");
    for (const bool contentShown : {false, true}) {
        SCOPED_TRACE(contentShown ? "content page" : "property page");
        // Page 0 is the content view and page 1 the property page; F3 is pressed with the focus in
        // the tree either way.
        RightPageControl(*form)->setCurrentIndex(contentShown ? 0 : 1);
        TreeView(*form)->setFocus(Qt::OtherFocusReason);
        const int before = SelStart();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        EXPECT_GT(SelStart(), before);  // found
        EXPECT_EQ(QApplication::focusWidget(), contentShown ? static_cast<QWidget*>(RichEdit(*form)) : TreeView(*form));
    }
}

// "Not found" asked from the find dialog leaves the focus in the dialog: the
// message belongs to it, and the window system gives the focus back to a
// message's owner.
TEST_F(FindTest, NotFoundKeepsTheFocusInTheDialog) {
    // Shows a real message box so the window system really moves activation, then hands the call
    // to the base class so asked still records it. Constructed after the fixture's script, it is
    // the one that receives the message.
    struct ShownMessages : ScriptedInteraction {
        QWidget* owner = nullptr;
        QMessageBox::StandardButton Message(QWidget* parent, const QString& text, const QString& caption,
                                            QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) override {
            owner = parent;
            QMessageBox box(icon, caption, text, buttons, parent);
            box.show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            box.hide();
            // Gives the activation back to the owner's window, as happens when a real box is
            // closed.
            if (parent) parent->window()->activateWindow();
            return ScriptedInteraction::Message(parent, text, caption, icon, buttons);
        }
    } shown;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    FindDialog* dialog = FindDialogOf(*form);
    // Ctrl+F opens the dialog asynchronously, so the test waits until it is the active window
    // before typing.
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
    ASSERT_EQ(QApplication::focusWidget(), dialog->FindEdit());
    QTest::keyClicks(dialog->FindEdit(), "absent");
    QTest::keyClick(dialog->FindEdit(), Qt::Key_Return);
    ASSERT_EQ(shown.asked.size(), 1u);
    EXPECT_EQ(shown.asked[0].text, Message(Msg::TextNotFound));
    // The not-found message is parented to the dialog, not to the main window; that is why the
    // focus returns to the dialog's edit.
    EXPECT_EQ(shown.owner, dialog);
    EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
    EXPECT_EQ(QApplication::focusWidget(), dialog->FindEdit());
}

TEST_F(FindTest, TheLabelsAccessKeyReachesTheEdit) {
    form->Action("FindAction")->trigger();
    QWidget* dialog = FindDialogOf(*form);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    FindDialogOf(*form)->FindButton()->setFocus();
    // Alt+N is the access key of the label "...(&N):", whose buddy is the find edit, so the focus
    // moves there from the button.
    QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(FindDialogOf(*form)->FindEdit()->hasFocus());
}

TEST_F(FindTest, TheDialogSpeaksTheProgramsLanguage) {
    // The language is switched between two showings of the dialog; the second check proves the
    // texts are reloaded each time it is shown.
    Language::Current().SetFileName(kEnglishLanguageFile);
    form->Action("FindAction")->trigger();
    EXPECT_EQ(FindDialogOf(*form)->windowTitle(), "Find");
    EXPECT_EQ(FindDialogOf(*form)->FindButton()->text(), "&Find Next");
    FindDialogOf(*form)->hide();
    Language::Current().SetFileName(kChineseLanguageFile);
    form->Action("FindAction")->trigger();
    EXPECT_EQ(FindDialogOf(*form)->windowTitle(), QString::fromUtf8("查找"));
    EXPECT_EQ(FindDialogOf(*form)->FindLabel()->text(), QString::fromUtf8("查找内容(&N):"));
}

TEST_F(FindTest, TheDialogTakesTheSelection) {
    QTextCursor c = RichEdit(*form)->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    RichEdit(*form)->setTextCursor(c);
    form->Action("FindAction")->trigger();
    EXPECT_EQ(FindDialogOf(*form)->FindEdit()->text(), "one");
}

// A selection over several lines offers its first line: the box holds one.
TEST_F(FindTest, AMultiLineSelectionOffersItsFirstLine) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTextEdit* view = RichEdit(*form);
    view->setFocus();
    view->moveCursor(QTextCursor::Start);
    // Two Shift+Down presses reach into the third line, so the selection spans two paragraph
    // separators.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    // QTextCursor::selectedText reports a paragraph break as U+2029, so its presence proves the
    // selection covers more than one line.
    ASSERT_TRUE(view->textCursor().selectedText().contains(QChar(0x2029)));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(FindDialogOf(*form)->isVisible());
    EXPECT_EQ(FindDialogOf(*form)->FindEdit()->text(), "one moon");
}

TEST_F(FindTest, FindNextFollowsTheLastSearch) {
    // Track bar value 0 makes a title search; Find Next must then have nothing to continue and
    // stay silent.
    SearchTrackBar(*form)->setValue(0);
    Edit1(*form)->setEditText("a");
    form->Search().Start();  // a title search
    form->Contents().Select(0);
    form->Action("FindNextAction")->trigger();  // does nothing
    EXPECT_FALSE(RichEdit(*form)->textCursor().hasSelection());
    EXPECT_TRUE(script.asked.empty());

    SearchTrackBar(*form)->setValue(3);
    Edit1(*form)->setEditText("moon");
    form->Search().Start();  // full text
    // The full-text search runs in the background, so the test waits up to ten seconds until it
    // has finished before picking a hit.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Search().Searching(); }, 10000));
    // Choosing the hit in the result list opens node "a" and selects the first "moon" in it.
    SearchListBox(*form)->setCurrentRow(0);
    EXPECT_EQ(SelStart(), 4);  // the hit's first occurrence
    form->Action("FindNextAction")->trigger();
    EXPECT_EQ(SelStart(), 13);  // F3: the next one
}

TEST_F(FindTest, CaretRowAndColumnFromZero) {
    RichEdit(*form)->moveCursor(QTextCursor::End);
    // The cursor is already at the start, so it is first moved away; only a real move makes the
    // view report the position.
    RichEdit(*form)->moveCursor(QTextCursor::Start);  // a move the view reports
    EXPECT_EQ(form->StatusHint(), Message(Msg::LineLabel) + "0  " + Message(Msg::ColumnLabel) + "0");
    QTextCursor c = RichEdit(*form)->textCursor();
    c.setPosition(11);  // line 1, column 2
    RichEdit(*form)->setTextCursor(c);
    EXPECT_EQ(form->StatusHint(), Message(Msg::LineLabel) + "1  " + Message(Msg::ColumnLabel) + "2");
}

TEST_F(FindTest, CtrlYSelectsTheLineAndKeepsTheText) {
    form->show();
    const QString before = RichEdit(*form)->toPlainText();
    QTextCursor c = RichEdit(*form)->textCursor();
    // characterCount counts the document's closing separator too, so count minus 2 is the last
    // character of "three moon ... end".
    c.setPosition(RichEdit(*form)->document()->characterCount() - 2);  // on the last line
    RichEdit(*form)->setTextCursor(c);
    QTest::keyClick(RichEdit(*form), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), "three moon www.example.com/x end");
    EXPECT_EQ(RichEdit(*form)->toPlainText(), before);
    c.setPosition(1);
    RichEdit(*form)->setTextCursor(c);
    QTest::keyClick(RichEdit(*form), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RichEdit(*form)->textCursor().selectionStart(), 0);
    // The first line holds 8 characters, so the selection from 0 to 9 also covers its separator.
    EXPECT_EQ(RichEdit(*form)->textCursor().selectionEnd(), 9);  // up to the next line's first character
}

TEST_F(FindTest, CopyAndSelectAllFollowTheSelection) {
    RichEdit(*form)->moveCursor(QTextCursor::Start);
    form->UpdateActions();
    // Copy needs a selection; Select all is offered only while the view is not already fully
    // selected.
    EXPECT_FALSE(form->Action("CopyAction")->isEnabled());
    EXPECT_TRUE(form->Action("SelAllAction")->isEnabled());
    form->Action("SelAllAction")->trigger();
    form->UpdateActions();
    EXPECT_TRUE(form->Action("CopyAction")->isEnabled());
    EXPECT_FALSE(form->Action("SelAllAction")->isEnabled());
    // With no document open, Copy is disabled whatever was selected before.
    form->Documents().Close();
    form->UpdateActions();
    EXPECT_FALSE(form->Action("CopyAction")->isEnabled());
}

TEST_F(FindTest, ZoomAndWordWrapPersist) {
    // Each Big font step raises the point size by one, so five steps give size + 5.
    const int size = form->Article().Look().Font.Size;
    for (int i = 0; i < 5; ++i) form->Action("BigFontAction")->trigger();
    EXPECT_EQ(form->Article().Look().Font.Size, size + 5);
    form->Action("WordWrapAction")->trigger();  // off
    EXPECT_EQ(RichEdit(*form)->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Closing the window writes the zoom and word-wrap state to the ini file that the next window
    // reads.
    form->close();
    form.reset();
    MainWindow again(Ini());
    EXPECT_EQ(again.Article().Look().Font.Size, size + 5);
    EXPECT_FALSE(again.Action("WordWrapAction")->isChecked());
    // A hundred steps down would go far below zero; the size stops at one point.
    for (int i = 0; i < 100; ++i) again.Article().Zoom(-1);
    EXPECT_EQ(again.Article().Look().Font.Size, 1);  // stops at one point
    again.Article().SetWordWrap(true);
    EXPECT_EQ(RichEdit(again)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(FindTest, AClickOnALinkOpensIt) {
    form->resize(800, 500);
    form->show();
    QTest::qWait(20);
    // Positions only exist once the window is shown and laid out, which is why the test waits 20
    // ms after show.
    const QTextCursor link = RichEdit(*form)->document()->find("www.example.com");
    ASSERT_FALSE(link.isNull());
    QTextCursor at(RichEdit(*form)->document());
    // The click lands three characters into the link text, well inside it rather than on an edge.
    at.setPosition(link.selectionStart() + 3);
    const QPoint p = RichEdit(*form)->cursorRect(at).center();
    // The caret is moved away first, so the click itself has to trigger the link rather than an
    // existing selection.
    RichEdit(*form)->moveCursor(QTextCursor::Start);
    QTest::mouseClick(RichEdit(*form)->viewport(), Qt::LeftButton, {}, p);
    ASSERT_EQ(script.openedUrls.size(), 1u);
    EXPECT_EQ(script.openedUrls[0].toString(), "http://www.example.com/x");
}

}  // namespace
}  // namespace qbx
