// Documents in the window, on documents the test writer makes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "dialogs/PasswordDialog.h"
#include "reader/ContentsModel.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "settings/IniFile.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "widgets/EngravedLabel.h"

namespace qbx {
namespace {

using namespace testing;

// Answers the next password dialog with `text`, closed as `result`.
std::function<int(QDialog*)> Typing(const QString& text, int result = QDialog::Accepted) {
    return [text, result](QDialog* d) {
        static_cast<PasswordDialog*>(d)->PasswordEdit()->setText(text);
        return result;
    };
}

WDocument Library() {
    WDocument doc;
    doc.author = Gbk("编者");
    doc.buildDate = 38000.0;
    doc.editDate = 38500.5;
    doc.bookmarks[2] = 0;  // bookmark 3 on the first node
    doc.bookmarks[4] = -1;
    doc.bookmarks[5] = 99;  // beyond the last node: unset
    WNode folder{.title = Gbk("诗"), .icon = 1};
    WNode rtf{.title = "rtf", .depth = 1, .contentFormat = 2, .body = "{\\rtf1 {\\b bold} text}", .pubDate = 38001.0};
    WNode plain{.title = "plain",
                .depth = 1,
                .contentFormat = 3,
                .body = "line one\r\nline two\r\n",
                .author = "me",
                .keyword = "kw",
                .pubDate = 38001.25};
    WNode files{.title = "files", .icon = 3};
    files.attachments = {{.name = "a.htm", .content = "<p>a</p>"}, {.name = "b.png", .content = "png"}};
    WNode locked{.title = "locked", .contentFormat = 0, .body = "secret", .password = "pw"};
    WNode child{.title = "child", .depth = 1, .contentFormat = 0, .body = "child body", .password = "cpw"};
    WNode odd{.title = "odd icon", .icon = 0};
    WNode bin{.title = "bin", .icon = 70, .password = "nope"};
    doc.nodes = {folder, rtf, plain, files, locked, child, odd, bin};
    return doc;
}

class DocumentsTest : public ::testing::Test {
protected:
    QString Save(const WDocument& doc, const QString& name = "doc.qbx") {
        const QString path = dir.filePath(name);
        WriteFile(path.toStdString(), BuildDocument(doc));
        return path;
    }
    QString Ini() const { return dir.filePath("qbx.ini"); }
    // Dates are compared as an English (US) desktop shows them.
    void SetUp() override {
        ResetMessageTable();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    QTemporaryDir dir;
    ScriptedInteraction script;
};

TEST_F(DocumentsTest, StartUpPaths) {
    const QString doc = Save(Library());
    const QString exe = QCoreApplication::applicationFilePath();
    {  // one argument
        MainWindow form(Ini());
        form.OpenStartupDocument({doc}, exe);
        ASSERT_TRUE(form.Session());
        EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + doc);  // no read-only mark
        EXPECT_EQ(form.Recent().Item(0), doc);
        form.close();
    }
    EXPECT_EQ(IniFile(Ini()).ReadString("File", "NearFile", ""), doc);  // the close query stores it
    {  // a missing argument file: message 35, and no fall-back to the last file
        MainWindow form(Ini());
        form.OpenStartupDocument({dir.filePath("missing.qbx")}, exe);
        EXPECT_FALSE(form.Session());
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].text, Message(Msg::DocumentMissing));
        EXPECT_EQ(script.asked[0].caption, Message(Msg::Warning));
        EXPECT_EQ(script.asked[0].icon, QMessageBox::Warning);
    }
    {  // two arguments are ignored: the last file opens
        MainWindow form(Ini());
        form.OpenStartupDocument({"a", "b"}, exe);
        ASSERT_TRUE(form.Session());
        EXPECT_EQ(QString::fromStdString(form.Session()->FileName()), doc);
        EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + doc);
        form.Documents().Close();
        form.Preferences().LoadNearFile = false;
        form.close();
    }
    {  // LoadNearFile off: no document
        MainWindow form(Ini());
        form.OpenStartupDocument({}, exe);
        EXPECT_FALSE(form.Session());
        EXPECT_EQ(TitleLabel(form)->text(), Message(Msg::ProgramName) + " Version 1.0");
        form.close();
    }
    EXPECT_EQ(IniFile(Ini()).ReadString("File", "NearFile", "x"), "");
}

TEST_F(DocumentsTest, AStandAloneBookOpensItsOwnDocument) {
    const QString book = dir.filePath("book");
    WriteFile(book.toStdString(),
              ReadFileBytes(QCoreApplication::applicationFilePath().toStdString()) + BuildDocument(Library()));
    MainWindow form(Ini());
    form.OpenStartupDocument({}, book);
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + book);
    EXPECT_EQ(form.Recent().Item(0), "");  // recent files unchanged
    EXPECT_EQ(form.Model()->Count(), 8);
}

// Whatever way a document is opened, it is remembered by its absolute path
// and found at its start, also inside a stand-alone book.
TEST_F(DocumentsTest, EveryWayOfOpeningFindsTheDocumentAndRemembersItsAbsolutePath) {
    const QString doc = Save(Library());
    const QString book = dir.filePath("book");
    WriteFile(book.toStdString(),
              ReadFileBytes(QCoreApplication::applicationFilePath().toStdString()) + BuildDocument(Library()));
    const QString exe = QCoreApplication::applicationFilePath();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        MainWindow form(Ini());
        form.OpenStartupDocument({"doc.qbx"}, exe);  // typed relative to the working folder
        ASSERT_TRUE(form.Session());
        EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + doc);
        EXPECT_EQ(form.Recent().Item(0), doc);
        form.close();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(IniFile(Ini()).ReadString("File", "NearFile", ""), doc);
    EXPECT_EQ(IniFile(Ini()).ReadString("File", "FileList0", ""), doc);

    MainWindow form(Ini());
    script.fileNames = {book};
    form.Documents().ChooseAndOpen();
    ASSERT_TRUE(form.Session()) << "Open read the book at offset 0";
    EXPECT_EQ(form.Model()->Count(), 8);
    EXPECT_EQ(form.Recent().Item(0), book);
    form.Documents().OpenRecent(1);  // the plain document, then the book again from the list
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(QString::fromStdString(form.Session()->FileName()), doc);
    form.Documents().OpenRecent(1);
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(QString::fromStdString(form.Session()->FileName()), book);
    form.Preferences().MyLoveFile = book;
    form.Documents().Close();
    form.Documents().OpenFavourite();
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(form.Model()->Count(), 8);
    for (const auto& asked : script.asked) EXPECT_NE(asked.text, "InPwForm");  // the book has no password
}

// A document that cannot be read leaves neither its name nor the previous
// document's in the title.
TEST_F(DocumentsTest, AFailedOpenLeavesTheProgramNameAsTitle) {
    MainWindow form(Ini());
    form.Documents().OpenPath(Save(Library()), true, true);
    ASSERT_TRUE(form.Session());
    const QString shortFile = dir.filePath("short.qbx");
    WriteFile(shortFile.toStdString(), std::string(BuildDocument(Library())).substr(0, 130));
    script.fileNames = {shortFile};
    try {
        form.Documents().ChooseAndOpen();
    } catch (const std::exception&) {
        // the error report's part; the window must not pretend otherwise
    }
    EXPECT_FALSE(form.Session());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName));
    EXPECT_EQ(form.Model()->Count(), 0);
}

TEST_F(DocumentsTest, OpeningFailuresAndPasswords) {
    WDocument protectedDoc = Library();
    protectedDoc.password = "Secret";
    const QString path = Save(protectedDoc);
    WDocument twelve = Library();
    twelve.password = "123456789012";
    const QString twelvePath = Save(twelve, "twelve.qbx");
    MainWindow form(Ini());
    const struct {
        const char* name;
        QString file;
        std::function<int(QDialog*)> answer;
        bool opens;
        QString message;
    } cases[] = {
        {"right password", path, Typing("Secret"), true, ""},
        {"letter case differs", path, Typing("secret"), false, Message(Msg::WrongPassword)},
        {"trailing blank", path, Typing("Secret "), false, Message(Msg::WrongPassword)},
        {"cancelled", path, Typing("Secret", QDialog::Rejected), false, ""},
        {"twelve characters typed", twelvePath,
         [](QDialog* d) {
             QTest::keyClicks(static_cast<PasswordDialog*>(d)->PasswordEdit(), "123456789012");
             return QDialog::Accepted;
         },
         true, ""},
    };
    for (const auto& c : cases) {
        form.Documents().Close();
        script.asked.clear();
        script.dialogs.push_back(c.answer);
        form.Documents().Open(c.file, 0);
        EXPECT_EQ(bool(form.Session()), c.opens) << c.name;
        ASSERT_GE(script.asked.size(), 1u) << c.name;
        EXPECT_EQ(script.asked[0].text, "InPwForm") << c.name;  // one attempt
        if (c.message.isEmpty()) {
            EXPECT_EQ(script.asked.size(), 1u) << c.name;
        } else {
            ASSERT_EQ(script.asked.size(), 2u) << c.name;
            EXPECT_EQ(script.asked[1].text, c.message) << c.name;
            EXPECT_EQ(script.asked[1].caption, Message(Msg::ProgramName)) << c.name;
            EXPECT_EQ(script.asked[1].icon, QMessageBox::Critical) << c.name;
        }
    }
}

TEST_F(DocumentsTest, OpenAndCloseCommands) {
    const QString path = Save(Library());
    MainWindow form(Ini());
    script.fileNames.push_back(path);
    form.Action("OpenAction")->trigger();
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName) + " - " + path + " " + Message(Msg::ReadOnlyMark));
    EXPECT_EQ(form.Recent().Item(0), path);
    EXPECT_EQ(form.findChild<QLineEdit*>("DbAuthorEdit")->text(), QString::fromUtf8("编者"));
    EXPECT_FALSE(form.findChild<QLineEdit*>("DbBuildDateEdit")->text().isEmpty());
    EXPECT_TRUE(form.Action("CloseAction")->isEnabled());
    EXPECT_TRUE(TreeView(form)->isEnabled());
    EXPECT_EQ(TitleLabel(form)->text(), "");

    form.Action("OpenAction")->trigger();  // cancelled: the document stays
    EXPECT_TRUE(form.Session());
    script.fileNames.push_back(dir.filePath("gone.qbx"));
    form.Action("OpenAction")->trigger();  // fails: no document, caption message 1
    EXPECT_FALSE(form.Session());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName));

    script.fileNames.push_back(path);
    form.Action("OpenAction")->trigger();
    form.Contents().Select(3);
    form.Action("CloseAction")->trigger();
    EXPECT_FALSE(form.Session());
    EXPECT_EQ(form.Model()->Count(), 0);
    EXPECT_EQ(ListView(form)->topLevelItemCount(), 0);
    EXPECT_TRUE(RichEdit(form)->toPlainText().isEmpty());
    EXPECT_EQ(RightPageControl(form)->tabText(2), Message(Msg::Attachments));
    EXPECT_TRUE(form.findChild<QLineEdit*>("DbAuthorEdit")->text().isEmpty());
    EXPECT_FALSE(form.Action("CloseAction")->isEnabled());
    EXPECT_FALSE(TreeView(form)->isEnabled());
    EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName));
}

TEST_F(DocumentsTest, AnEmptyDocumentOpens) {
    WDocument empty;
    empty.author = "nobody";
    MainWindow form(Ini());
    form.Documents().Open(Save(empty), 0);
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(form.Model()->Count(), 0);
    EXPECT_EQ(form.findChild<QLineEdit*>("DbAuthorEdit")->text(), "nobody");
    EXPECT_TRUE(form.Action("CloseAction")->isEnabled());
}

TEST_F(DocumentsTest, TheTreeModel) {
    MainWindow form(Ini());
    form.Documents().Open(Save(Library()), 0);
    QAbstractItemModelTester tester(form.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ContentsModel& m = *form.Model();
    EXPECT_EQ(m.rowCount(), 5);  // 诗, files, locked, odd icon, bin
    EXPECT_EQ(m.rowCount(m.IndexOf(0)), 2);
    EXPECT_EQ(m.data(m.IndexOf(0), Qt::DisplayRole).toString(), QString::fromUtf8("诗"));
    EXPECT_EQ(m.data(m.IndexOf(7), Qt::DisplayRole).toString(), Message(Msg::RecycleBin));  // the recycle bin
    EXPECT_EQ(m.parent(m.IndexOf(5)), m.IndexOf(4));
    EXPECT_EQ(m.AbsoluteIndex(m.index(1, 0, m.IndexOf(0))), 2);
    EXPECT_FALSE(m.DataValue(4) & 0x80000000u);
    EXPECT_TRUE(m.BookmarkMark(0));
    EXPECT_FALSE(m.BookmarkMark(1));
}

// A document made on a Traditional Chinese system holds Big5: its encoding
// is told from the titles before the password is encoded, and the encoding
// chosen in the View menu is remembered for the document.
TEST_F(DocumentsTest, Big5DocumentsAndTheEncodingMenu) {
    WDocument traditional;
    traditional.author = Big5("編者");
    WNode folder{.title = Big5("學習筆記"), .icon = 1};
    WNode article{.title = Big5("關於我們的故事"),
                  .depth = 1,
                  .body = Big5("第一行內容\r\n第二行"),
                  .keyword = Big5("歷史"),
                  .password = Big5("節點")};
    article.attachments = {{.name = Big5("圖片.txt"), .content = "x"}};
    traditional.nodes = {folder, article};
    WDocument locked = traditional;
    locked.password = Big5("密碼");
    const QString lockedPath = Save(locked, "locked.qbx");
    const QString path = Save(traditional);

    {
        MainWindow form(Ini());
        script.dialogs.push_back(Typing(QString::fromUtf8("密碼")));
        form.Documents().Open(lockedPath, 0);
        ASSERT_TRUE(form.Session());
        EXPECT_EQ(form.Model()->NodeText(0), QString::fromUtf8("學習筆記"));
        script.dialogs.push_back(Typing(QString::fromUtf8("節點")));  // the node's password, in Big5 too
        form.Contents().Select(1);
        EXPECT_EQ(RichEdit(form)->toPlainText(), QString::fromUtf8("第一行內容\n第二行"));
        EXPECT_EQ(TitleLabel(form)->text(), QString::fromUtf8("關於我們的故事"));
        EXPECT_EQ(ListView(form)->topLevelItem(0)->text(0), QString::fromUtf8("圖片.txt"));
        EXPECT_EQ(form.findChild<QLineEdit*>("DbAuthorEdit")->text(), QString::fromUtf8("編者"));
        EXPECT_TRUE(form.Action("EncodingAutoAction")->isChecked());

        // Read as GB18030 the same bytes show other characters, everywhere at once.
        form.Action("EncodingGb18030Action")->trigger();
        EXPECT_TRUE(form.Action("EncodingGb18030Action")->isChecked());
        EXPECT_FALSE(form.Action("EncodingAutoAction")->isChecked());
        EXPECT_NE(form.Model()->NodeText(0), QString::fromUtf8("學習筆記"));
        EXPECT_NE(RichEdit(form)->toPlainText(), QString::fromUtf8("第一行內容\n第二行"));
        EXPECT_NE(TitleLabel(form)->text(), QString::fromUtf8("關於我們的故事"));
        EXPECT_NE(form.findChild<QLineEdit*>("DbAuthorEdit")->text(), QString::fromUtf8("編者"));
        form.Action("EncodingBig5Action")->trigger();
        EXPECT_EQ(RichEdit(form)->toPlainText(), QString::fromUtf8("第一行內容\n第二行"));

        form.Documents().Close();
        form.Documents().Open(path, 0);
        form.Action("EncodingUtf8Action")->trigger();
        form.close();
    }
    // Remembered by absolute path; Auto is remembered by no entry at all.
    const QString ini = QString::fromStdString(ReadFileBytes(Ini().toStdString()));
    EXPECT_TRUE(ini.contains("[Encodings]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains(lockedPath + "=big5")) << ini.toStdString();
    EXPECT_TRUE(ini.contains(path + "=utf-8")) << ini.toStdString();
    {
        MainWindow form(Ini());
        form.Documents().Open(path, 0);
        EXPECT_TRUE(form.Action("EncodingUtf8Action")->isChecked());
        EXPECT_NE(form.Model()->NodeText(0), QString::fromUtf8("學習筆記"));
        form.Action("EncodingAutoAction")->trigger();
        EXPECT_EQ(form.Model()->NodeText(0), QString::fromUtf8("學習筆記"));
        form.close();
    }
    EXPECT_FALSE(QString::fromStdString(ReadFileBytes(Ini().toStdString())).contains(path + "="));
}

// View > Encoding > Automatic names the encoding told from the open
// document's titles, in the language shown, and nothing without a document.
TEST_F(DocumentsTest, AutomaticNamesTheDetectedEncoding) {
    WDocument traditional;
    traditional.nodes = {{.title = Big5("學習筆記")}, {.title = Big5("關於我們的故事")}};
    const QString big5 = Save(traditional, "big5.qbx");
    const QString gbk = Save(Library());
    MainWindow form(Ini());
    QAction* automatic = form.Action("EncodingAutoAction");
    const QString plain = automatic->text();
    form.Documents().Open(big5, 0);
    EXPECT_EQ(automatic->text(), plain + " (Big5)");
    form.Action("EncodingGb18030Action")->trigger();  // chosen by hand: Automatic still says what it would read
    EXPECT_EQ(automatic->text(), plain + " (Big5)");
    form.Documents().Open(gbk, 0);
    EXPECT_EQ(automatic->text(), plain + " (GB18030)");
    form.findChild<QAction*>("EnglishMenuItem")->trigger();
    EXPECT_EQ(automatic->text(), "&Automatic (GB18030)");
    form.Documents().Close();
    EXPECT_EQ(automatic->text(), "&Automatic");
    form.findChild<QAction*>("SimpliedChineseMenuitem")->trigger();
    EXPECT_EQ(automatic->text(), plain);
}

TEST_F(DocumentsTest, NodePasswordsAskOncePerOpening) {
    const QString path = Save(Library());
    MainWindow form(Ini());
    form.Documents().Open(path, 0);
    script.dialogs.push_back(Typing("wrong"));
    form.Contents().Select(4);
    EXPECT_EQ(form.Contents().CurrentNode(), -1);  // refused
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[1].text, Message(Msg::WrongPassword));
    EXPECT_EQ(script.asked[1].icon, QMessageBox::Warning);

    script.asked.clear();
    script.dialogs.push_back(Typing("pw"));
    form.Contents().Select(4);
    EXPECT_EQ(form.Contents().CurrentNode(), 4);
    EXPECT_EQ(RichEdit(form)->toPlainText(), "secret");
    EXPECT_TRUE(form.Model()->DataValue(4) & 0x80000000u);
    form.Contents().Select(0);
    form.Contents().Select(4);  // no second question
    EXPECT_EQ(script.asked.size(), 1u);

    // The right text with the close box: refused, but unlocked for next time.
    script.asked.clear();
    script.dialogs.push_back(Typing("cpw", QDialog::Rejected));
    form.Contents().Select(5);
    EXPECT_EQ(form.Contents().CurrentNode(), 4);
    form.Contents().Select(5);
    EXPECT_EQ(form.Contents().CurrentNode(), 5);
    EXPECT_EQ(script.asked.size(), 1u);

    // The recycle bin never asks; reopening goes back to it and asks again for the others.
    form.Contents().Select(7);
    EXPECT_EQ(form.Contents().CurrentNode(), 7);
    EXPECT_EQ(script.asked.size(), 1u);
    form.Documents().Close();
    form.Documents().Open(path, 0);
    script.asked.clear();
    form.Contents().Select(4);
    EXPECT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(form.Contents().CurrentNode(), 7);  // refused: the place it reopened at stays
}

// A click on a protected node's branch mark asks first: its children never
// show behind the prompt.
TEST_F(DocumentsTest, AskingBeforeExpanding) {
    MainWindow form(Ini());
    form.show();
    form.Documents().Open(Save(Library()), 0);
    const QModelIndex locked = form.Model()->IndexOf(4);  // "locked" has a child
    const QRect row = TreeView(form)->visualRect(locked);
    const QPoint mark(row.x() - TreeView(form)->indentation() / 2, row.center().y());
    bool expandedWhileAsked = true;
    auto answer = [&](const QString& typed, int result) {
        return [&, typed, result](QDialog* d) {
            expandedWhileAsked = TreeView(form)->isExpanded(locked);
            static_cast<PasswordDialog*>(d)->PasswordEdit()->setText(typed);
            return result;
        };
    };
    script.dialogs.push_back(answer("", QDialog::Rejected));
    QTest::mouseClick(TreeView(form)->viewport(), Qt::LeftButton, {}, mark);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_FALSE(expandedWhileAsked);
    EXPECT_FALSE(TreeView(form)->isExpanded(locked));

    expandedWhileAsked = true;
    script.dialogs.push_back(answer("pw", QDialog::Accepted));
    QTest::mouseClick(TreeView(form)->viewport(), Qt::LeftButton, {}, mark);
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_FALSE(expandedWhileAsked);
    EXPECT_TRUE(TreeView(form)->isExpanded(locked));
    EXPECT_EQ(form.Contents().CurrentNode(), -1);  // the branch mark expands without selecting

    TreeView(form)->collapse(locked);  // given once per opening
    QTest::mouseClick(TreeView(form)->viewport(), Qt::LeftButton, {}, mark);
    EXPECT_EQ(script.asked.size(), 2u);
    EXPECT_TRUE(TreeView(form)->isExpanded(locked));
    TreeView(form)->expand(form.Model()->IndexOf(0));  // no password
    EXPECT_TRUE(TreeView(form)->isExpanded(form.Model()->IndexOf(0)));
}

// Dates in the locale the program runs in; a stored time has no zone.
TEST_F(DocumentsTest, DatesShowWithoutATimeZone) {
    for (const auto& [locale, pubDate] :
         {std::pair{QLocale(QLocale::Chinese, QLocale::China), "2004/1/15 06:00:00"},
          std::pair{QLocale(QLocale::English, QLocale::UnitedStates), "1/15/04 6:00:00 AM"}}) {
        QLocale::setDefault(locale);
        MainWindow form(Ini());
        form.Documents().Open(Save(Library()), 0);
        EXPECT_EQ(form.findChild<QLineEdit*>("DbBuildDateEdit")->text(),
                  locale.language() == QLocale::Chinese ? "2004/1/14" : "1/14/04");
        form.Contents().Select(2);
        EXPECT_EQ(form.findChild<QLineEdit*>("ContextPubDateEdit")->text(), QString::fromUtf8(pubDate));
    }
}

TEST_F(DocumentsTest, NodeDisplay) {
    MainWindow form(Ini());
    form.Documents().Open(Save(Library()), 0);
    const QList<QRadioButton*> kinds = ContextTypeRadioGroup(form)->findChildren<QRadioButton*>();
    auto checkedKind = [&] {
        for (int i = 0; i < kinds.size(); ++i)
            if (kinds[i]->isChecked()) return i;
        return -1;
    };
    form.Contents().Select(1);  // RTF body
    EXPECT_EQ(RichEdit(form)->toPlainText(), "bold text");
    EXPECT_EQ(RichEdit(form)->textCursor().position(), 0);
    EXPECT_EQ(form.findChild<QLineEdit*>("ContextPubDateEdit")->text(), "1/15/04");  // midnight: date only
    EXPECT_EQ(TitleLabel(form)->text(), "rtf");
    EXPECT_EQ(checkedKind(), 1);

    form.Contents().Select(2);  // compressed plain body
    EXPECT_EQ(RichEdit(form)->toPlainText(), "line one\nline two\n");
    EXPECT_EQ(form.findChild<QLineEdit*>("ContextPubDateEdit")->text(), "1/15/04 6:00:00 AM");  // no zone
    EXPECT_EQ(form.findChild<QLineEdit*>("ContextAuthorEdit")->text(), "me");
    EXPECT_EQ(form.findChild<QLineEdit*>("ContextIndexEdit")->text(), "kw");

    form.Contents().Select(3);  // no body, two attachments
    EXPECT_TRUE(RichEdit(form)->toPlainText().isEmpty());
    EXPECT_EQ(ListView(form)->topLevelItemCount(), 2);
    EXPECT_EQ(ListView(form)->topLevelItem(0)->text(0), "a.htm");
    EXPECT_EQ(RightPageControl(form)->tabText(2), Message(Msg::Attachments) + "(2)");
    EXPECT_EQ(checkedKind(), 2);

    form.Contents().Select(6);  // image index 0: no kind
    EXPECT_EQ(checkedKind(), -1);
    EXPECT_EQ(RightPageControl(form)->tabText(2), Message(Msg::Attachments));
    form.Contents().Select(7);  // the recycle bin shows as HTML
    EXPECT_EQ(checkedKind(), 2);
    EXPECT_EQ(TitleLabel(form)->text(), Message(Msg::RecycleBin));

    TreeView(form)->selectionModel()->clear();  // no node: cleared, but the title label stays
    EXPECT_EQ(TitleLabel(form)->text(), Message(Msg::RecycleBin));
    EXPECT_TRUE(form.findChild<QLineEdit*>("ContextAuthorEdit")->text().isEmpty());
    EXPECT_EQ(checkedKind(), 1);
    EXPECT_EQ(form.Status().Text(0), Message(Msg::NodeCountLabel) + "8");
}

TEST_F(DocumentsTest, PreviousAndNext) {
    MainWindow form(Ini());
    form.Documents().Open(Save(Library()), 0);
    form.Contents().Step(-1);  // nothing selected: nothing happens
    EXPECT_EQ(form.Contents().CurrentNode(), -1);
    form.Contents().Select(0);
    form.Contents().Step(-1);
    EXPECT_EQ(form.Contents().CurrentNode(), 0);  // the first node stays
    form.Contents().Step(1);
    EXPECT_EQ(form.Contents().CurrentNode(), 1);  // into the folder, expanded or not
    form.Contents().Select(7);
    form.Contents().Step(1);
    EXPECT_EQ(form.Contents().CurrentNode(), 7);  // the last node stays
    LeftPageControl(form)->setCurrentIndex(2);    // the property tab: nothing
    form.Contents().Step(-1);
    EXPECT_EQ(form.Contents().CurrentNode(), 7);
}

TEST_F(DocumentsTest, Bookmarks) {
    MainWindow form(Ini());
    form.Documents().Open(Save(Library()), 0);
    QMenu* set = form.findChild<QMenu*>("togglebookmark");
    QMenu* go = form.findChild<QMenu*>("gobookmark");
    for (int slot = 1; slot <= 10; ++slot) {
        const bool expected = slot == 3;
        EXPECT_EQ(set->actions()[slot - 1]->isChecked(), expected) << slot;
        EXPECT_EQ(go->actions()[slot - 1]->isChecked(), expected) << slot;
    }
    go->actions()[2]->trigger();  // Alt+3
    EXPECT_EQ(form.Contents().CurrentNode(), 0);
    go->actions()[4]->trigger();  // unset: nothing
    EXPECT_EQ(form.Contents().CurrentNode(), 0);

    form.Contents().Select(2);
    set->actions()[4]->trigger();  // set bookmark 5 on node 2
    EXPECT_TRUE(form.Model()->BookmarkMark(2));
    EXPECT_TRUE(go->actions()[4]->isChecked());
    form.Contents().Select(1);
    set->actions()[4]->trigger();  // the same item again, elsewhere: clears bookmark 5
    EXPECT_FALSE(form.Model()->BookmarkMark(2));
    EXPECT_FALSE(set->actions()[4]->isChecked());
    EXPECT_FALSE(go->actions()[4]->isChecked());
    EXPECT_EQ(form.Session()->Bookmark(5), -1);

    // With no node selected (after a search, say) neither item of the slot ticks.
    TreeView(form)->selectionModel()->clear();
    for (QAction* item : {set->actions()[4], go->actions()[4], set->actions()[2]}) {
        item->trigger();
        EXPECT_FALSE(set->actions()[4]->isChecked());
        EXPECT_FALSE(go->actions()[4]->isChecked());
        EXPECT_TRUE(set->actions()[2]->isChecked());  // bookmark 3 stays stored and ticked
        EXPECT_TRUE(go->actions()[2]->isChecked());
    }
    EXPECT_EQ(form.Session()->Bookmark(5), -1);
}

TEST_F(DocumentsTest, ADamagedDocumentShowsTheErrorReport) {
    WLayout layout;
    std::string bytes = BuildDocument(Library(), &layout);
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + layout.nodePos[1] + 104, &huge, 4);  // the RTF body's length
    const QString path = dir.filePath("damaged.qbx");
    WriteFile(path.toStdString(), bytes);
    MainWindow form(Ini());
    form.show();
    script.fileNames.push_back(path);
    // Commands run from the event loop, as a user's key press or click runs them.
    QMetaObject::invokeMethod(form.Action("OpenAction"), "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.Session());
    script.asked.clear();
    // Selecting the damaged node ends in the report, and the window goes on.
    QMetaObject::invokeMethod(
        &form, [&form] { form.Contents().Select(1); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().text, "ErrorShowForm");
    form.Contents().Select(2);
    EXPECT_EQ(RichEdit(form)->toPlainText(), "line one\nline two\n");
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// The window as it is painted: the tree shows the document's titles on its
// own background and the article's text appears in the content view.
TEST_F(DocumentsTest, ScreenshotWithADocument) {
    MainWindow form(Ini());
    form.resize(800, 500);
    form.show();
    form.Documents().Open(Save(Library()), 0);
    QTest::qWait(50);
    auto inkIn = [&form](QWidget* view) {  // pixels of the view that differ from its background
        const QImage picture = form.grab().toImage();
        const QRect area(view->mapTo(&form, QPoint(0, 0)), view->size());
        const QColor back = view->palette().color(QPalette::Base);
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) ink += picture.pixelColor(x, y) != back;
        return ink;
    };
    EXPECT_EQ(inkIn(RichEdit(form)->viewport()), 0);    // nothing selected: an empty page
    EXPECT_GT(inkIn(TreeView(form)->viewport()), 100);  // the titles
    form.Contents().Select(1);
    QTest::qWait(50);
    EXPECT_GT(inkIn(RichEdit(form)->viewport()), 50);  // "bold text"
    const QString out = qEnvironmentVariable("QBX_SCREENSHOT_DIR");
    if (!out.isEmpty()) form.grab().save(out + "/document.png");
}

}  // namespace
}  // namespace qbx
