// The search tab on documents the test writer makes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgressWindow.h"
#include "reader/ContentsModel.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "reader/SearchPane.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "widgets/EngravedLabel.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Moons() {
    WDocument doc;
    doc.nodes = {
        {.title = "Moon Title", .contentFormat = 0, .body = "nothing", .keyword = ""},
        {.title = "poems", .icon = 1, .keyword = "MOONLIGHT"},
        {.title = "rtf", .depth = 1, .contentFormat = 2, .body = "{\\rtf1 under the {\\b moon}\\par again moon}"},
        {.title = "plain", .depth = 1, .contentFormat = 3, .body = "no match here"},
        {.title = "locked", .depth = 1, .contentFormat = 0, .body = "a moon behind a password", .password = "pw"},
        {.title = "outside", .contentFormat = 4, .body = "the moon outside"},
        {.title = "bin", .icon = 70},
    };
    return doc;
}

// Answers the next password dialog with `text`.
std::function<int(QDialog*)> Typing(const QString& text) {
    return [text](QDialog* d) {
        static_cast<PasswordDialog*>(d)->PasswordEdit()->setText(text);
        return QDialog::Accepted;
    };
}

QStringList Results(const MainWindow& form) {
    QStringList out;
    for (int i = 0; i < SearchListBox(form)->count(); ++i)
        out << QString::number(SearchListBox(form)->item(i)->data(Qt::UserRole).toInt());
    return out;
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        const QString path = dir.filePath("moons.qbx");
        WriteFile(path.toStdString(), BuildDocument(Moons()));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->Documents().Open(path, 0);
    }
    void TearDown() override { form.reset(); }
    void Search(int kind, const QString& text) {
        SearchTrackBar(*form)->setValue(kind);
        Edit1(*form)->setEditText(text);
        form->Search().Start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Search().Searching(); }, 10000));  // the worker is done
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(SearchTest, TheFourKinds) {
    const struct {
        int kind;
        const char* text;
        int selected;
        QStringList hits;
    } cases[] = {
        {0, "moon", -1, {"0"}},  // title, any ASCII case
        {0, "a title longer than every title", -1, {}},
        {0, "回收", -1, {"6"}},            // the recycle bin's shown title
        {1, "moonlight", -1, {"1"}},       // keyword; an empty keyword is never found
        {3, "MOON", -1, {"2", "4", "5"}},  // full text: bodies only, passwords not consulted
        {2, "moon", 1, {"2", "4"}},        // local: the subtree only
    };
    for (const auto& c : cases) {
        if (c.selected >= 0) form->Contents().Select(c.selected);
        Search(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(Results(*form), c.hits) << c.kind << " " << c.text;
        EXPECT_EQ(form->Contents().CurrentNode(), -1) << c.text;  // the display is reset
        EXPECT_TRUE(RichEdit(*form)->toPlainText().isEmpty()) << c.text;
    }
    EXPECT_EQ(SearchListBox(*form)->count(), 2);
    EXPECT_EQ(SearchListBox(*form)->item(0)->text(), "rtf");
}

// Documents hold GB18030's four-byte characters (rare names) and code page
// 936's euro sign 0x80: the tree shows them, and every search finds them as typed.
TEST_F(SearchTest, FourByteCharactersAndTheEuroSign) {
    WDocument doc;
    doc.nodes = {
        {.title = Gbk("姓𠀀氏"), .contentFormat = 0, .body = Gbk("价格 5€"), .keyword = Gbk("𠀀")},
        {.title = "plain", .contentFormat = 4, .body = Gbk("名字里有𠀀字")},
    };
    const QString path = dir.filePath("rare.qbx");
    WriteFile(path.toStdString(), BuildDocument(doc));
    form->Documents().Open(path, 0);
    EXPECT_EQ(form->Model()->NodeText(0), QString::fromUtf8("姓𠀀氏"));
    const struct {
        int kind;
        const char* text;
        QStringList hits;
    } cases[] = {{0, "𠀀", {"0"}}, {1, "𠀀", {"0"}}, {3, "𠀀", {"1"}}, {3, "5€", {"0"}}, {0, "€", {}}};
    for (const auto& c : cases) {
        Search(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(Results(*form), c.hits) << c.kind << " " << c.text;
    }
    form->Contents().Select(0);
    EXPECT_EQ(RichEdit(*form)->toPlainText(), QString::fromUtf8("价格 5€"));
}

// View › Chinese characters shows the tree, article and properties in one
// script; searching finds what is stored in either script whatever the view
// shows, a hit only the other script found is marked, and the hit's word is
// selected as shown.
TEST_F(SearchTest, AConvertedViewShowsAndFindsBothScripts) {
    WDocument doc;
    doc.nodes = {
        {.title = Gbk("学习笔记"), .contentFormat = 0, .body = Gbk("头发和发展"), .keyword = Gbk("历史")},
        {.title = Gbk("學習筆記"), .contentFormat = 4, .body = Gbk("繁體內容學習")},
    };
    const QString path = dir.filePath("scripts.qbx");
    WriteFile(path.toStdString(), BuildDocument(doc));
    form->Documents().Open(path, 0);
    const struct {
        int kind;
        const char* text;
        QStringList hits;
    } cases[] = {{0, "学习", {"0", "1"}}, {3, "学习", {"1"}}, {1, "歷史", {"0"}}};
    for (const auto& c : cases) {
        Search(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(Results(*form), c.hits) << c.kind << " " << c.text;
    }
    Search(0, QString::fromUtf8("学习"));
    EXPECT_EQ(SearchListBox(*form)->item(0)->text(), QString::fromUtf8("学习笔记"));
    EXPECT_EQ(SearchListBox(*form)->item(1)->text(), Message(Msg::OtherScriptHit).arg(QString::fromUtf8("學習筆記")));
    EXPECT_TRUE(SearchListBox(*form)->item(1)->data(SearchPane::OtherFormRole).toBool());
    Search(3, QString::fromUtf8("学习"));
    SearchListBox(*form)->setCurrentRow(0);  // shown as stored: 學習, typed 学习
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), QString::fromUtf8("學習"));

    form->Action("ScriptTraditionalAction")->trigger();
    EXPECT_TRUE(form->Action("ScriptTraditionalAction")->isChecked());
    EXPECT_EQ(form->Model()->NodeText(0), QString::fromUtf8("學習筆記"));
    form->Contents().Select(0);
    EXPECT_EQ(RichEdit(*form)->toPlainText(), QString::fromUtf8("頭髮和發展"));
    EXPECT_EQ(TitleLabel(*form)->text(), QString::fromUtf8("學習筆記"));
    for (const auto& c : cases) {
        Search(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(Results(*form), c.hits) << c.kind << " " << c.text;
    }
    Search(3, QString::fromUtf8("学习"));
    SearchListBox(*form)->setCurrentRow(0);  // node 1 shows 學習, typed 学习
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), QString::fromUtf8("學習"));

    form->Action("ScriptSimplifiedAction")->trigger();
    EXPECT_EQ(form->Model()->NodeText(1), QString::fromUtf8("学习笔记"));
    EXPECT_EQ(RichEdit(*form)->toPlainText(), QString::fromUtf8("繁体内容学习"));
    form->close();  // the script is a setting of the window
    MainWindow again(dir.filePath("qbx.ini"));
    EXPECT_TRUE(again.Action("ScriptSimplifiedAction")->isChecked());
}

TEST_F(SearchTest, LocalSearchRefusals) {
    Search(2, "moon");  // nothing selected
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, Message(Msg::MustSelectNode));
    EXPECT_EQ(script.asked[0].caption, Message(Msg::SearchError));
    EXPECT_EQ(form->Finder().LastText(), "moon");  // set before the checks
    EXPECT_EQ(form->Finder().LastSource(), ArticleFinder::Source::TextSearch);
    form->Contents().Select(3);  // a leaf
    Search(2, "moon");
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[1].text, Message(Msg::NodeNeedsChildren));
    EXPECT_EQ(form->Contents().CurrentNode(), 3);  // the display is not reset
}

TEST_F(SearchTest, HistoryAndEmptyText) {
    Search(0, "");
    EXPECT_EQ(Edit1(*form)->count(), 0);
    Search(0, "moon");
    Search(0, "MOON");
    Search(0, "rtf");
    ASSERT_EQ(Edit1(*form)->count(), 2);
    EXPECT_EQ(Edit1(*form)->itemText(0), "rtf");
    EXPECT_EQ(Edit1(*form)->itemText(1), "moon");
    SearchTrackBar(*form)->setValue(3);  // only the label changes
    EXPECT_EQ(SearchLabel(*form)->text(), Message(Msg::FullTextSearchLabel));
    EXPECT_EQ(Results(*form), QStringList{"2"});
    form->Documents().Close();
    EXPECT_EQ(SearchListBox(*form)->count(), 0);
    EXPECT_EQ(Edit1(*form)->count(), 2);  // the history stays
}

TEST_F(SearchTest, AResultClickHighlightsTheText) {
    Search(3, "moon");
    SearchListBox(*form)->setCurrentRow(0);  // node 2
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), "moon");
    EXPECT_EQ(RichEdit(*form)->textCursor().selectionStart(), 10);
    RichEdit(*form)->moveCursor(QTextCursor::End);
    emit SearchListBox(*form)->itemClicked(SearchListBox(*form)->item(0));  // the same hit again
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), "moon");

    // A locked hit refused keeps the highlight pending.
    script.dialogs.push_back([](QDialog*) { return QDialog::Rejected; });
    SearchListBox(*form)->setCurrentRow(1);  // node 4, locked
    EXPECT_EQ(form->Contents().CurrentNode(), -1);
    EXPECT_TRUE(form->Article().HighlightPending());

    Search(0, "rtf");  // after a title search nothing is selected
    SearchListBox(*form)->setCurrentRow(0);
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
    EXPECT_FALSE(RichEdit(*form)->textCursor().hasSelection());
}

TEST_F(SearchTest, AMouseClickOnAHitDisplaysItOnce) {
    form->show();
    LeftPageControl(*form)->setCurrentIndex(1);
    Search(3, "moon");
    script.asked.clear();
    script.dialogs.push_back([](QDialog*) { return QDialog::Rejected; });
    const QRect r = SearchListBox(*form)->visualItemRect(SearchListBox(*form)->item(1));  // the locked node
    QTest::mouseClick(SearchListBox(*form)->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(script.asked.size(), 1u);  // asked once, not once for the press and once for the click
    script.asked.clear();
    const QRect first = SearchListBox(*form)->visualItemRect(SearchListBox(*form)->item(0));
    QTest::mouseClick(SearchListBox(*form)->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
    RichEdit(*form)->moveCursor(QTextCursor::End);
    QTest::mouseClick(SearchListBox(*form)->viewport(), Qt::LeftButton, {}, first.center());  // again
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), "moon");
    EXPECT_TRUE(script.asked.empty());
}

// A click on a hit of a text search gives the content view the focus when
// its page is shown; on another page the focus stays in the list.
TEST_F(SearchTest, AHitClickGivesTheContentViewTheFocus) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    LeftPageControl(*form)->setCurrentIndex(1);
    Search(3, "moon");
    form->activateWindow();  // the progress window has gone
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const bool contentShown : {true, false}) {
        SCOPED_TRACE(contentShown ? "content page" : "property page");
        RightPageControl(*form)->setCurrentIndex(contentShown ? 0 : 1);
        const QRect r = SearchListBox(*form)->visualItemRect(SearchListBox(*form)->item(contentShown ? 0 : 2));
        QTest::mouseClick(SearchListBox(*form)->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(form->Contents().CurrentNode(), contentShown ? 2 : 5);
        EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), "moon");
        EXPECT_EQ(QApplication::focusWidget(),
                  contentShown ? static_cast<QWidget*>(RichEdit(*form)) : SearchListBox(*form));
    }
}

// Previous and Next on the search tab step through the hits and show each
// node without selecting the word.
TEST_F(SearchTest, PreviousAndNextStepThroughTheHitsWithoutSelectingTheWord) {
    LeftPageControl(*form)->setCurrentIndex(1);
    Search(3, "moon");
    ASSERT_EQ(Results(*form), QStringList({"2", "4", "5"}));
    NextSpeedButton(*form)->click();  // no current hit: the first
    EXPECT_EQ(SearchListBox(*form)->currentRow(), 0);
    EXPECT_EQ(form->Contents().CurrentNode(), 2);
    EXPECT_FALSE(RichEdit(*form)->textCursor().hasSelection());
    script.dialogs.push_back(Typing("pw"));
    NextSpeedButton(*form)->click();  // the locked hit, through its password
    EXPECT_EQ(form->Contents().CurrentNode(), 4);
    NextSpeedButton(*form)->click();
    EXPECT_EQ(form->Contents().CurrentNode(), 5);
    EXPECT_FALSE(RichEdit(*form)->textCursor().hasSelection());
    EXPECT_FALSE(form->Article().HighlightPending());
    NextSpeedButton(*form)->click();  // the last stays
    EXPECT_EQ(SearchListBox(*form)->currentRow(), 2);
    PrevSpeedButton(*form)->click();
    EXPECT_EQ(form->Contents().CurrentNode(), 4);
    EXPECT_FALSE(RichEdit(*form)->textCursor().hasSelection());
}

TEST_F(SearchTest, CancellingKeepsTheHitsSoFar) {
    // Cancel as soon as the first hit is listed.
    QObject::connect(SearchListBox(*form)->model(), &QAbstractItemModel::rowsInserted, [this] {
        if (auto* p = form->findChild<ProgressWindow*>()) p->CancelButton()->click();
    });
    Search(3, "moon");
    EXPECT_EQ(Results(*form), QStringList{"2"});
    EXPECT_FALSE(form->Search().Searching());
}

TEST_F(SearchTest, ADamagedBodyEndsTheSearchAndRestoresTheWindow) {
    WLayout layout;
    std::string bytes = BuildDocument(Moons(), &layout);
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + layout.nodePos[2] + 104, &huge, 4);
    const QString path = dir.filePath("damaged.qbx");
    WriteFile(path.toStdString(), bytes);
    form->Documents().Close();
    form->Documents().Open(path, 0);
    form->Contents().Select(0);
    script.asked.clear();
    Search(3, "moon");
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, "ErrorShowForm");  // the error reaches the report
    EXPECT_FALSE(form->Search().Searching());
    EXPECT_EQ(form->Contents().CurrentNode(), -1);
    EXPECT_TRUE(RichEdit(*form)->toPlainText().isEmpty());
    EXPECT_EQ(form->findChild<ProgressWindow*>(), nullptr);
}

// The search runs on a worker: the window answers meanwhile, and closing the
// document drops what the search still finds.
TEST_F(SearchTest, ClosingTheDocumentDuringASearchDropsItsResults) {
    SearchTrackBar(*form)->setValue(3);
    Edit1(*form)->setEditText("moon");
    form->Search().Start();
    form->Documents().Close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Search().Searching(); }, 10000));
    EXPECT_EQ(SearchListBox(*form)->count(), 0);
    EXPECT_EQ(form->findChild<ProgressWindow*>(), nullptr);
}

}  // namespace
}  // namespace qbx
