// What the reader remembers: the place in each document across a real
// restart (a second process), Back and Forward through real keys and mouse
// buttons, and lasting bookmarks with notes that survive a restart, a rename
// of the document and keep a protected article's note behind its password.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "dialogs/BookmarkDialog.h"
#include "dialogs/PasswordDialog.h"
#include "document/DocumentSession.h"
#include "reader/ArticleView.h"
#include "reader/BookmarksController.h"
#include "reader/BookmarksPage.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "settings/ReadingStore.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

std::string LongBody(const char* word) {
    std::string body;
    for (int i = 0; i < 400; ++i) body += std::string(word) + " line " + std::to_string(i) + "\r\n";
    return body;
}

class ReadingTest : public ::testing::Test {
protected:
    // Each test gets its own reading store, because XDG_DATA_HOME points into the temporary folder
    // that every window, child process and tool run here inherits. The document written here has
    // rows 0 to 3 titled first, long, other and locked, and node numbers in the tests match these
    // rows.
    void SetUp() override {
        ResetMessageTable();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        WDocument doc;
        // Only "locked" has a password ("pw"). It is the article the password tests select as node
        // 3.
        doc.nodes = {{.title = "first", .contentFormat = 0, .body = "short"},
                     {.title = "long", .contentFormat = 0, .body = LongBody("plain")},
                     {.title = "other", .contentFormat = 0, .body = LongBody("other")},
                     {.title = "locked", .contentFormat = 0, .body = LongBody("secret"), .password = "pw"}};
        WriteFile(path().toStdString(), BuildDocument(doc));
    }
    // Unsets the variable so later tests in the same process do not read this fixture's folder
    // after it is removed.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
    QString path() const { return dir.filePath("doc.qbx"); }
    QString settings() const { return dir.filePath("qbx.ini"); }

    // Each call makes a fresh MainWindow on the same settings file, so two calls in one test act
    // like two runs of the program. The wait for activation comes before any keys are sent,
    // because window shortcuts such as Alt+Left and Ctrl+D act only in the active window.
    std::unique_ptr<MainWindow> Window() {
        auto form = std::make_unique<MainWindow>(settings());
        form->resize(700, 500);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // The other process: opens the document, goes down to `row`, pages down
    // twice, bookmarks with `note` when given; returns the top character.
    int RunOtherWindow(int row, const QString& note = QString()) {
        // The arguments follow the child's order: settings, document, row, note. An empty note
        // means the child presses no Ctrl+D. The child prints TopPosition with %d. If it printed
        // nothing, toInt() gives 0, which the callers' ASSERT_GT(top, 0) catches.
        QProcess child;
        child.start(QStringLiteral(READING_WINDOW), {settings(), path(), QString::number(row), note});
        EXPECT_TRUE(child.waitForFinished(30000));
        // A non-zero code comes from the child: 2 for a wrong argument count, 3 for no session or
        // an inactive window, 4 when the row was not reached. Its standard error is shown with the
        // failure.
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        return child.readAllStandardOutput().trimmed().toInt();
    }
    // Queues one answer ahead of the call that shows the prompt. It fills the password field only
    // when the dialog is a PasswordDialog, but it accepts whatever dialog comes.
    void AnswerPassword(const QString& typed) {
        script.dialogs.push_back([typed](QDialog* d) {
            if (auto* prompt = qobject_cast<PasswordDialog*>(d)) prompt->PasswordEdit()->setText(typed);
            return int(QDialog::Accepted);
        });
    }
    // Any dialog other than a BookmarkDialog is rejected, so an unexpected dialog is cancelled
    // rather than accepted. The note is typed key by key, as a user would type it.
    void AnswerBookmark(const QString& note) {
        script.dialogs.push_back([note](QDialog* d) {
            auto* bookmark = qobject_cast<BookmarkDialog*>(d);
            if (!bookmark) return int(QDialog::Rejected);
            QTest::keyClicks(bookmark->NoteEdit(), note);
            return int(QDialog::Accepted);
        });
    }
    static QListWidget* BookmarkRows(const MainWindow& form) { return Part<QListWidget>(form, "BookmarkList"); }
    // The options run in this order: --json, then any extra options, then "bookmarks" and the
    // document. A reply that is not a JSON array parses to an empty array, so size checks then
    // fail instead of crashing.
    QJsonArray ToolBookmarks(const QStringList& extra = {}) {
        QProcess tool;
        tool.start(QStringLiteral(QBXTOOL), QStringList{"--json"} + extra + QStringList{"bookmarks", path()});
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
    }

    // Holds the document, the settings file and the data folder; all are removed when the fixture
    // ends.
    QTemporaryDir dir;
    ScriptedInteraction script;
};

// The child leaves row 2 paged down twice. This window is then opened with no file argument, so it
// must take the last file from the settings the child wrote.
TEST_F(ReadingTest, TheLastFileOpensAtItsPlaceAfterARestart) {
    const int top = RunOtherWindow(2);
    ASSERT_GT(top, 0);
    {
        auto form = Window();
        form->OpenStartupDocument({}, QCoreApplication::applicationFilePath());  // the last file
        ASSERT_TRUE(form->Session());
        EXPECT_EQ(form->Contents().CurrentNode(), 2);
        EXPECT_EQ(TreeView(*form)->currentIndex(), form->Model()->IndexOf(2));
        // Polls, because the kept place may be restored only after the text has been laid out.
        QTRY_COMPARE(form->Article().View().TopPosition(), top);
        EXPECT_TRUE(RichEdit(*form)->toPlainText().startsWith("other line 0"));
        // A click in the text moves nothing: the place kept is the same line,
        // not the end of the one above it (which crept up a line an opening).
        QWidget* page = RichEdit(*form)->viewport();
        // A click in the middle of the text must not move the top. The test compares the top
        // against the same value before and after the click.
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        EXPECT_EQ(form->Article().View().TopPosition(), top);
    }
    // A renamed copy is the same document; with the option off it opens at its start.
    ASSERT_TRUE(QFile::rename(path(), dir.filePath("renamed.qbx")));
    {
        auto form = Window();
        // The renamed file must still open at node 2. This shows the place is not keyed on the
        // file's path alone.
        form->OpenStartupDocument({dir.filePath("renamed.qbx")}, QCoreApplication::applicationFilePath());
        EXPECT_EQ(form->Contents().CurrentNode(), 2);
        // With the option off, the same file reopens with no article current (-1) instead of at
        // node 2.
        form->Preferences().RememberReadingPlace = false;
        form->Documents().OpenPath(dir.filePath("renamed.qbx"), true, true);
        EXPECT_EQ(form->Contents().CurrentNode(), -1);
    }
}

TEST_F(ReadingTest, AProtectedPlaceIsReturnedToOnlyThroughItsPassword) {
    {
        auto form = Window();
        form->Documents().OpenPath(path(), true, true);
        // Queued before Select(3), which is the call that asks for the locked article's password.
        AnswerPassword("pw");
        form->Contents().Select(3);
        ASSERT_EQ(form->Contents().CurrentNode(), 3);
        // The window is closed before the second one is made, so the second window reads the place
        // the first one kept.
        form->close();
    }
    auto form = Window();
    // With the wrong password, the kept place is not entered: no article is current, and none of
    // the locked text reaches the editor.
    AnswerPassword("wrong");
    form->Documents().OpenPath(path(), true, true);
    ASSERT_TRUE(form->Session());
    EXPECT_EQ(form->Contents().CurrentNode(), -1);
    EXPECT_FALSE(RichEdit(*form)->toPlainText().contains("secret"));
    // Reopening in the same window asks again, and with the right password it lands on node 3.
    AnswerPassword("pw");
    form->Documents().OpenPath(path(), true, true);
    EXPECT_EQ(form->Contents().CurrentNode(), 3);
}

TEST_F(ReadingTest, BackAndForwardByKeysAndMouseButtons) {
    auto form = Window();
    form->Documents().OpenPath(path(), true, true);
    QTreeView* tree = TreeView(*form);
    tree->setFocus();
    // Home then Down visits rows 0 and 1, so each becomes a step in the history.
    QTest::keyClick(tree, Qt::Key_Home);  // 0
    QTest::keyClick(tree, Qt::Key_Down);  // 1
    // Paging inside "long" gives it a place other than its start, which Back must later restore.
    QTest::keyClick(RichEdit(*form), Qt::Key_PageDown);
    const int placeInLong = form->Article().View().TopPosition();
    ASSERT_GT(placeInLong, 0);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);  // 2
    // Action states are refreshed by UpdateActions, so the test calls it before it reads
    // isEnabled.
    form->UpdateActions();
    EXPECT_FALSE(form->Action("ForwardAction")->isEnabled());

    // Alt+Left goes from 2 back to 1. Checking the top position shows that Back restores the
    // scrolled place, not the article's start.
    QTest::keyClick(form.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->Contents().CurrentNode(), 1);
    QTRY_COMPARE(form->Article().View().TopPosition(), placeInLong);
    QTest::keyClick(form.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->Contents().CurrentNode(), 0);
    form->UpdateActions();
    // At row 0, the first step, there is nothing left to go back to.
    EXPECT_FALSE(form->Action("BackAction")->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(form->Contents().CurrentNode(), 1);

    // The mouse's own buttons, over the text and over the tree.
    const auto press = [](QWidget* w, Qt::MouseButton button) {
        // The same button is passed as both the pressed button and the held buttons. The event is
        // sent straight to the widget with no release, so the press alone must move the history.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    // The Back button over the text goes from 1 to 0. The Forward button over the tree then goes 0
    // to 1 to 2.
    press(RichEdit(*form)->viewport(), Qt::BackButton);
    EXPECT_EQ(form->Contents().CurrentNode(), 0);
    press(tree->viewport(), Qt::ForwardButton);
    EXPECT_EQ(form->Contents().CurrentNode(), 1);
    press(tree->viewport(), Qt::ForwardButton);
    EXPECT_EQ(form->Contents().CurrentNode(), 2);

    // A new way from the middle drops the old way forward.
    QTest::keyClick(form.get(), Qt::Key_Left, Qt::AltModifier);
    // After going back to 1, selecting 0 starts a new path. The steps that were ahead are dropped,
    // so Forward is off.
    form->Contents().Select(0);
    form->UpdateActions();
    EXPECT_FALSE(form->Action("ForwardAction")->isEnabled());
}

// How much the button's picture stands out from its background: the
// distance of each pixel from the corner's colour, summed.
double Ink(QWidget* button) {
    // The grab is converted to RGB32 so every pixel can be compared on its red, green and blue
    // parts. The top-left pixel stands for the background. For example, a button whose only change
    // is one black pixel on (240,240,240) scores 720.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(0, 0);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ink += std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                   std::abs(qBlue(p) - qBlue(ground));
        }
    return ink;
}

// The toolbar's Back button looks unavailable until there is somewhere to
// go back to, and available once there is.
TEST_F(ReadingTest, TheBackButtonShowsWhetherItCanGoBack) {
    auto form = Window();
    form->Documents().OpenPath(path(), true, true);
    QToolButton* back = nullptr;
    // Only a visible button counts. When several match, the loop keeps the last one.
    for (QToolButton* b : form->findChildren<QToolButton*>())
        if (b->defaultAction() == form->Action("BackAction") && b->isVisible()) back = b;
    ASSERT_TRUE(back) << "no Back button on a shown toolbar";
    // Select(0) right after opening leaves nothing to go back to, as the assertion below requires.
    form->Contents().Select(0);
    form->UpdateActions();
    ASSERT_FALSE(back->isEnabled());
    const double unavailable = Ink(back);
    form->Contents().Select(1);
    form->UpdateActions();
    ASSERT_TRUE(back->isEnabled());
    const double available = Ink(back);
    // The enabled button must carry more than 1.8 times the ink of the disabled one, so a faint
    // greyed icon does not pass as available.
    EXPECT_GT(available, 1.8 * unavailable) << available << " against " << unavailable;
}

TEST_F(ReadingTest, BookmarksLastAcrossARestartARenameAndAPassword) {
    // The child bookmarks row 1 with this note. The top it prints is the position checked later in
    // the tool's JSON output.
    const int top = RunOtherWindow(1, "a note typed in the other window");
    // Renaming away and back means the file has been through a rename before this window reads its
    // bookmarks.
    ASSERT_TRUE(QFile::rename(path(), dir.filePath("moved.qbx")));
    ASSERT_TRUE(QFile::rename(dir.filePath("moved.qbx"), path()));
    auto form = Window();
    form->Documents().OpenPath(path(), true, true);
    QListWidget* rows = BookmarkRows(*form);
    ASSERT_EQ(rows->count(), 1);
    // Each row shows the article title, a line break, then the note.
    EXPECT_EQ(rows->item(0)->text(), "long\na note typed in the other window");

    // A protected article's bookmark: its note stays hidden until the password.
    AnswerPassword("pw");
    form->Contents().Select(3);
    AnswerBookmark("behind the password");
    // Ctrl+D opens the bookmark dialog, which AnswerBookmark fills and accepts.
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->item(1)->text(), "locked\nbehind the password");
    // Reopening locks every node again. The row then shows the BookmarkNoteLocked text, and its
    // tooltip must not leak the note either.
    form->Documents().OpenPath(path(), true, true);  // every node locked again
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->item(1)->text(), "locked\n" + Message(Msg::BookmarkNoteLocked));
    EXPECT_FALSE(rows->item(1)->toolTip().contains("behind"));

    // Without a password, the tool gives node 3's note as null and marks it note_hidden. The first
    // bookmark's position equals the top the child printed.
    const QJsonArray hidden = ToolBookmarks();
    ASSERT_EQ(hidden.size(), 2);
    EXPECT_EQ(hidden[0].toObject().value("note").toString(), "a note typed in the other window");
    EXPECT_EQ(hidden[0].toObject().value("position").toInt(), top);
    EXPECT_TRUE(hidden[1].toObject().value("note").isNull());
    EXPECT_TRUE(hidden[1].toObject().value("note_hidden").toBool());
    EXPECT_EQ(ToolBookmarks({"--node-password", "pw"})[1].toObject().value("note").toString(), "behind the password");

    // Going there asks the password; then the note shows.
    AnswerPassword("pw");
    const QRect row = rows->visualItemRect(rows->item(1));
    // The bookmark tab is made current so the list is shown to receive the click. The click then
    // asks for the password, jumps to node 3 and reveals the note.
    LeftPageControl(*form)->setCurrentWidget(Part<QWidget>(*form, "BookmarkTabSheet"));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(form->Contents().CurrentNode(), 3);
    EXPECT_EQ(rows->item(1)->text(), "locked\nbehind the password");

    // A note of two lines is listed as two indented lines.
    QProcess tool;
    // In the text listing, each bookmark is "[node] title", with every note line indented by four
    // spaces.
    tool.start(QStringLiteral(QBXTOOL), {"--node-password", "pw", "bookmarks", path()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.readAllStandardOutput(),
              "[1] long\n    a note typed in the other window\n[3] locked\n    behind the password\n");
    form->Contents().Select(1);
    // The expected listing shows that Return in the note field starts a second line of the note
    // instead of ending the dialog.
    script.dialogs.push_back([](QDialog* d) {
        auto* bookmark = qobject_cast<BookmarkDialog*>(d);
        if (!bookmark) return int(QDialog::Rejected);
        QTest::keyClicks(bookmark->NoteEdit(), "first line");
        QTest::keyClick(bookmark->NoteEdit(), Qt::Key_Return);
        QTest::keyClicks(bookmark->NoteEdit(), "second line");
        return int(QDialog::Accepted);
    });
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    tool.start(QStringLiteral(QBXTOOL), {"bookmarks", path()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    // The new bookmark on node 1 is listed last. Without a password, its note is still shown
    // because node 1 is not protected.
    EXPECT_TRUE(tool.readAllStandardOutput().endsWith("[1] long\n    first line\n    second line\n"));
    // Row 2 is the bookmark just added, and Delete on the focused list removes it.
    ASSERT_EQ(rows->count(), 3);
    rows->setFocus();
    rows->setCurrentRow(2);
    QTest::keyClick(rows, Qt::Key_Delete);

    // Deleting with the Delete key lasts too.
    rows->setFocus();
    // Deleting row 0 leaves only node 3's bookmark. Reopening rebuilds the list from the store,
    // which shows the delete was saved.
    rows->setCurrentRow(0);
    QTest::keyClick(rows, Qt::Key_Delete);
    form->Documents().OpenPath(path(), true, true);
    EXPECT_EQ(rows->count(), 1);
}

// The same document open in two windows (two processes): a bookmark added,
// edited or deleted in one keeps those the other added meanwhile.
TEST_F(ReadingTest, TwoWindowsOfOneDocumentKeepEachOthersBookmarks) {
    auto form = Window();
    // This window loads its rows before the child adds one. Its own Ctrl+D must therefore merge
    // with the store instead of overwriting it.
    form->Documents().OpenPath(path(), true, true);  // no bookmarks yet
    QListWidget* rows = BookmarkRows(*form);
    RunOtherWindow(1, "from the other window");
    form->Contents().Select(2);
    AnswerBookmark("from this window");
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->item(0)->text(), "long\nfrom the other window");
    // The newly added bookmark becomes the current row.
    EXPECT_EQ(rows->currentRow(), 1);

    RunOtherWindow(2, "another from the other window");
    // Ctrl+A selects the existing note so the typing replaces it.
    script.dialogs.push_back([](QDialog* d) {
        auto* bookmark = qobject_cast<BookmarkDialog*>(d);
        if (!bookmark) return int(QDialog::Rejected);
        QTest::keyClick(bookmark->NoteEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(bookmark->NoteEdit(), "edited here");
        return int(QDialog::Accepted);
    });
    rows->setFocus();
    // F2 edits the current row, this window's bookmark on "other". The list reloads to three rows,
    // including the child's second one, and the edited row stays current.
    QTest::keyClick(rows, Qt::Key_F2);
    ASSERT_EQ(rows->count(), 3);
    EXPECT_EQ(rows->currentItem()->text(), "other\nedited here");

    RunOtherWindow(1, "a third from the other window");
    rows->setFocus();
    // Delete removes the current, edited row. The store then keeps the three bookmarks made by the
    // other process, in the order they were added.
    QTest::keyClick(rows, Qt::Key_Delete);
    QStringList notes;
    for (const QJsonValue& b : ToolBookmarks()) notes << b.toObject().value("note").toString();
    EXPECT_EQ(notes,
              QStringList({"from the other window", "another from the other window", "a third from the other window"}));
    EXPECT_EQ(rows->count(), 3);
}

// Each row shows its note line under the name, also a note in Latin letters
// under a name with hanzi (drawn from a taller face): the style alone dropped
// that line and showed the name with "…".
TEST(BookmarksPageTest, ANoteLineShowsUnderANameWithHanzi) {
    BookmarksPage page;
    page.resize(300, 200);
    page.SetDocumentOpen(true);
    // Each row is given a title and a note, one title in hanzi and one in Latin letters.
    page.SetRows({{QString::fromUtf8("江上行记（长篇）"), "day four", "day four"}, {"plain", "a note", "a note"}}, -1);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QListWidget* list = page.List();
    const QImage shot = list->viewport()->grab().toImage();
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        const QRect rect = list->visualItemRect(list->item(row));
        // For each pixel row inside the item, the scan stops at the first pixel darker than grey
        // 128. first and last are therefore the top and bottom pixel rows that carry any ink.
        int first = -1, last = -1;  // the rows of pixels with ink
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        // Two lines of text reach further down than one line alone can.
        EXPECT_GT(last - first, 1.5 * list->fontMetrics().height()) << first << ".." << last;
    }
}

// status stays -1 unless a run fills it.
struct ToolRun {
    int status = -1;
    QString out, err;
};

// Runs the tool with the environment of the calling test, so it reads that test's store. Output
// and errors are decoded as UTF-8.
ToolRun RunTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(QBXTOOL), args);
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// Every bookmark is listed; the note of an article whose record cannot be
// read stays hidden (it cannot be unlocked), also in a rescue read; a node
// password that opens none of the protected articles is refused as `text`
// refuses it.
TEST_F(ReadingTest, TheToolListsBookmarksOfADamagedDocumentAndChecksTheNodePassword) {
    WDocument doc;
    doc.nodes = {{.title = "first", .body = "short"},
                 {.title = "long", .body = "text"},
                 {.title = "broken", .body = "text"},
                 {.title = "locked", .body = "secret", .password = "pw"}};
    WLayout layout;
    // layout receives the byte offsets of each node's record, used below to blank node 2.
    std::string bytes = BuildDocument(doc, &layout);
    // The catalog places node 2's record past the end of the file, and its
    // old place is blank (a rescue read finds no stray article there).
    const int32_t pastTheEnd = 0x7FFFFF00;
    // pastTheEnd's four bytes are copied in the machine's own byte order over the bytes 16 from
    // the end of the file.
    bytes.replace(bytes.size() - 16, 4, reinterpret_cast<const char*>(&pastTheEnd), 4);
    // Zeroes every byte from node 2's start up to node 3's start, so no other record is touched.
    std::fill(bytes.begin() + layout.nodePos[2], bytes.begin() + layout.nodePos[3], '\0');
    WriteFile(path().toStdString(), bytes);
    // The document is opened here only to get its ReadingKey. The tool must find the bookmarks
    // under that same key.
    const auto opening = DocumentSession::Open(path().toStdString(), 0);
    ASSERT_TRUE(opening.session);
    const QList<StoredBookmark> marks = {
        {0, 0, "first", "plain note", 1}, {2, 0, "broken", "secret?", 2}, {3, 0, "locked", "behind", 3}};
    // Bookmarks on nodes 0, 2 and 3 are written straight to the store, with no window involved.
    ASSERT_TRUE(ReadingStore().SaveBookmarks(ReadingKey(*opening.session), marks));

    const ToolRun text = RunTool({"bookmarks", path()});
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    // Node 0's note is shown. Node 2's is hidden because its record cannot be read, and node 3's
    // is hidden until a password is given.
    EXPECT_EQ(text.out,
              "[0] first\n    plain note\n[2] broken\n    (note hidden: the article's record cannot be read)\n"
              "[3] locked\n    (note hidden: give the article's password with --node-password)\n");
    const ToolRun json = RunTool({"--json", "bookmarks", path()});
    EXPECT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[1].toObject().value("note").isNull());
    EXPECT_TRUE(rows[1].toObject().value("note_hidden").toBool());
    // A rescue read still lists node 2 but must not reveal its stored note.
    const ToolRun rescued = RunTool({"--rescue", "bookmarks", path()});
    EXPECT_TRUE(rescued.out.contains("[2] broken")) << rescued.err.toStdString();
    EXPECT_FALSE(rescued.out.contains("secret?"));

    // A password that opens none of the protected articles ends with status 3 and a message, and
    // prints nothing on standard output.
    const ToolRun wrong = RunTool({"--node-password", "wrong", "bookmarks", path()});
    EXPECT_EQ(wrong.status, 3);
    EXPECT_EQ(wrong.err, "qbxtool: wrong node password\n");
    EXPECT_EQ(wrong.out, "");
    const ToolRun right = RunTool({"--json", "--node-password", "pw", "bookmarks", path()});
    EXPECT_EQ(right.status, 0);
    EXPECT_EQ(QJsonDocument::fromJson(right.out.toUtf8()).array()[2].toObject().value("note").toString(), "behind");
}

// A store that cannot be read is a failure, never "no bookmarks".
TEST_F(ReadingTest, TheToolReportsAStoreItCannotRead) {
    // The store file lives inside the fixture's data folder, which XDG_DATA_HOME points to.
    const QString store = dir.filePath("data/quirebox/reading.json");
    const QByteArray valid = R"({"format":1,"documents":{}})";
    // An ASSERT inside this void lambda returns only from the lambda, and the case then runs on.
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Each case makes the store unreadable in a different way: a FIFO, a folder, a link, a very
    // large sparse file, garbage, or valid JSON cut off after 15 bytes.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(store)); }},
        {"a link",
         [&] {
             put(dir.filePath("elsewhere.json"), valid);
             ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.json"), store));
         }},
        {"1 GB, sparse",
         [&] {
             put(store, valid);
             // Extends the valid file to 1 << 30 = 1073741824 bytes without writing them. It must
             // still be reported as unreadable.
             ASSERT_EQ(::truncate(QFile::encodeName(store).constData(), 1LL << 30), 0);
         }},
        {"garbage", [&] { put(store, "\x01{not json"); }},
        {"cut short", [&] { put(store, valid.left(15)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty data folder and no leftover link target, then recreates
        // the folder the store sits in.
        QDir(dir.filePath("data")).removeRecursively();
        QFile::remove(dir.filePath("elsewhere.json"));
        QDir().mkpath(dir.filePath("data/quirebox"));
        c.make();
        // Both the text and the JSON modes must fail with status 2, print nothing on standard
        // output, and name the store on standard error.
        for (const QStringList& mode : {QStringList(), QStringList{"--json"}}) {
            const ToolRun run = RunTool(mode + QStringList{"bookmarks", path()});
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(run.err.startsWith("qbxtool: cannot read " + store)) << run.err.toStdString();
        }
    }
}

// Without the fixture, this test sets its own XDG_DATA_HOME. A store that holds no bookmarks lists
// as "[]" with status 0, unlike an unreadable store.
TEST(ReadingToolTest, NoBookmarksIsAnEmptyArray) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    WDocument doc;
    doc.nodes = {{.title = "only"}};
    WriteFile(dir.filePath("d.qbx").toStdString(), BuildDocument(doc));
    QProcess tool;
    tool.start(QStringLiteral(QBXTOOL), {"--json", "bookmarks", dir.filePath("d.qbx")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(tool.readAllStandardOutput(), "[]\n");
    qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace qbx
