// A damaged document in the window: opening it offers a rescue read; Yes
// shows what survives (marked as rescued, with its report), No leaves the
// old error. The rescued document reads, searches and converts as any other.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <random>

#include "dialogs/PasswordDialog.h"
#include "dialogs/RescueReportDialog.h"
#include "reader/ContentsModel.h"
#include "reader/ConversionController.h"
#include "reader/MainWindow.h"
#include "reader/SearchController.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

constexpr int kArticles = 10;

// Compressed articles whose first lines title them once the catalog is lost;
// the third one is protected by a node password.
WDocument Articles(const std::string& documentPassword = {}) {
    WDocument doc;
    doc.password = documentPassword;
    for (int i = 0; i < kArticles; ++i) {
        WNode node{.title = "article " + std::to_string(i),
                   .contentFormat = 3,
                   .body = "Article " + std::to_string(i) + "\r\nthe harbour lights of article " + std::to_string(i) +
                           "\r\n" + std::string(400, static_cast<char>('a' + i)),
                   .key = static_cast<uint32_t>(0x1000 + i)};
        if (i == 2) node.password = "pw";
        doc.nodes.push_back(node);
    }
    return doc;
}

class RescueWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageTable(); }

    // `doc` cut at 70%: the catalog at the end is lost. Returns how many
    // articles lie whole before the cut.
    int SaveCut(const WDocument& doc) {
        WLayout layout;
        const std::string bytes = BuildDocument(doc, &layout);
        const size_t cut = bytes.size() * 7 / 10;
        WriteFile(path.toStdString(), bytes.substr(0, cut));
        int whole = 0;
        while (whole + 1 < static_cast<int>(doc.nodes.size()) &&
               static_cast<size_t>(layout.nodePos[static_cast<size_t>(whole) + 1]) <= cut)
            ++whole;
        return whole;
    }

    // File › Open on `path`, run from the event loop as a click runs it.
    void OpenFromMenu() {
        script.fileNames.push_back(path);
        QMetaObject::invokeMethod(form->Action("OpenAction"), "trigger", Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }

    // Answers the next report dialog by clicking its Close button, keeping its text.
    void CloseReport() {
        script.dialogs.push_back([this](QDialog* d) {
            auto* report = qobject_cast<RescueReportDialog*>(d);
            EXPECT_TRUE(report);
            if (!report) return int(QDialog::Rejected);
            reportText = report->Text()->toPlainText();
            d->show();
            QTest::mouseClick(report->CloseButton(), Qt::LeftButton);
            EXPECT_FALSE(d->isVisible());
            return d->result();
        });
    }

    std::function<int(QDialog*)> Typing(const QString& text) {
        return [text](QDialog* d) {
            auto* prompt = qobject_cast<PasswordDialog*>(d);
            EXPECT_TRUE(prompt);
            if (!prompt) return int(QDialog::Rejected);
            prompt->PasswordEdit()->setText(text);
            return int(QDialog::Accepted);
        };
    }

    int Asked(const QString& kind, const QString& text) const {
        return static_cast<int>(std::count_if(script.asked.begin(), script.asked.end(),
                                              [&](const auto& a) { return a.kind == kind && a.text == text; }));
    }
    QString Offer() const { return Message(Msg::OfferRescue).arg(QStringLiteral("cut.qbx")); }

    void ClickRow(int node) {
        QTreeView* tree = TreeView(*form);
        tree->expand(form->Model()->IndexOf(0));  // the user opens "Recovered articles"
        tree->scrollTo(form->Model()->IndexOf(node));
        const QRect row = tree->visualRect(form->Model()->IndexOf(node));
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        QCoreApplication::processEvents();
    }

    void MakeWindow() {
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->resize(800, 600);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QTemporaryDir dir;
    QString path = dir.filePath("cut.qbx");
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
    QString reportText;
};

TEST_F(RescueWindowTest, YesOpensTheArticlesBeforeTheCutUnderRecoveredArticles) {
    const int whole = SaveCut(Articles());
    ASSERT_GE(whole, 5);
    MakeWindow();
    script.buttons.push_back(QMessageBox::Yes);
    CloseReport();
    OpenFromMenu();

    ASSERT_TRUE(form->Documents().Session());
    EXPECT_EQ(Asked("message", Offer()), 1);
    EXPECT_EQ(Asked("dialog", "RescueReportDialog"), 1);  // the report, once
    EXPECT_TRUE(reportText.startsWith(Message(Msg::RescueFound).arg(whole).arg(0))) << reportText.toStdString();
    EXPECT_TRUE(reportText.contains(Message(Msg::RescueCatalogLost)));
    EXPECT_TRUE(reportText.contains(Message(Msg::RescueDamage)));
    EXPECT_TRUE(form->windowTitle().endsWith(u' ' + Message(Msg::RescuedMark))) << form->windowTitle().toStdString();
    EXPECT_TRUE(form->windowTitle().contains(path + u' '));

    // The catalog is lost: the articles before the cut, titled by their first lines.
    const ContentsModel& model = *form->Model();
    const int top = form->Documents().Session()->Catalog().RecoveredTop;
    ASSERT_EQ(top, 0);
    EXPECT_EQ(model.NodeText(top), Message(Msg::RecoveredArticles));
    ASSERT_GE(model.Count(), whole + 1);
    for (int i = 0; i < whole; ++i)
        if (i != 2) EXPECT_EQ(model.NodeText(i + 1), QStringLiteral("Article %1").arg(i));
    // A protected body names nothing before its password: it is named by its
    // place, in the window's language.
    EXPECT_EQ(model.NodeText(3), Message(Msg::RescuedArticleAt).arg(form->Documents().Session()->RecordPosition(3)));

    // Shown as any article when clicked.
    ClickRow(2);
    EXPECT_TRUE(RichEdit(*form)->toPlainText().startsWith("Article 1\nthe harbour lights of article 1\n"));

    // The full-text search finds them (the protected one too: bodies are
    // searched, passwords not consulted).
    SearchTrackBar(*form)->setValue(3);
    Edit1(*form)->setEditText("harbour lights of article 4");
    form->Search().Start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Search().Searching(); }, 10000));
    ASSERT_EQ(SearchListBox(*form)->count(), 1);
    EXPECT_EQ(SearchListBox(*form)->item(0)->data(Qt::UserRole).toInt(), 5);

    // Converted to text: the readable articles, without the protected one.
    script.fileNames.push_back(dir.filePath("book.txt"));
    script.filterIndexes.push_back(2);
    script.buttons.push_back(QMessageBox::No);
    form->Action("ConvertAction")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Conversion().Converting(); }, 60000));
    QFile book(dir.filePath("book.txt"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(book.readAll());
    EXPECT_TRUE(text.contains("the harbour lights of article 0")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the harbour lights of article %1").arg(whole - 1)));
    EXPECT_FALSE(text.contains("the harbour lights of article 2"));

    // Closed, the mark goes with it.
    form->Action("CloseAction")->trigger();
    EXPECT_FALSE(form->windowTitle().contains(Message(Msg::RescuedMark)));
}

TEST_F(RescueWindowTest, NoLeavesNoDocumentAndTheOldError) {
    SaveCut(Articles());
    MakeWindow();
    script.buttons.push_back(QMessageBox::No);
    OpenFromMenu();
    EXPECT_FALSE(form->Documents().Session());
    EXPECT_EQ(Asked("message", Offer()), 1);
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().kind, "dialog");
    EXPECT_EQ(script.asked.back().text, "ErrorShowForm");  // the error report, as before
    EXPECT_FALSE(form->windowTitle().contains(Message(Msg::RescuedMark)));
    EXPECT_FALSE(form->Action("RescueReportAction")->isEnabled());
}

// The header survives the cut: its password is asked once, before the
// question, and a wrong one opens nothing.
TEST_F(RescueWindowTest, TheDocumentPasswordIsAskedWhenTheHeaderSurvives) {
    const int whole = SaveCut(Articles("secret"));
    MakeWindow();
    script.dialogs.push_back(Typing("wrong"));
    OpenFromMenu();
    EXPECT_FALSE(form->Documents().Session());
    EXPECT_EQ(Asked("message", Offer()), 0);

    script.asked.clear();
    script.dialogs.push_back(Typing("secret"));
    script.buttons.push_back(QMessageBox::Yes);
    CloseReport();
    OpenFromMenu();
    ASSERT_TRUE(form->Documents().Session());
    EXPECT_EQ(Asked("dialog", "InPwForm"), 1);
    EXPECT_EQ(Asked("message", Offer()), 1);
    EXPECT_EQ(form->Model()->NodeText(whole), QStringLiteral("Article %1").arg(whole - 1));
}

TEST_F(RescueWindowTest, ARescuedProtectedArticleStillAsksItsPassword) {
    SaveCut(Articles());
    MakeWindow();
    script.buttons.push_back(QMessageBox::Yes);
    CloseReport();
    OpenFromMenu();
    ASSERT_TRUE(form->Documents().Session());
    ASSERT_EQ(form->Model()->NodeText(4), "Article 3");

    script.asked.clear();
    script.dialogs.push_back(Typing("nope"));
    ClickRow(3);
    EXPECT_EQ(Asked("dialog", "InPwForm"), 1);
    EXPECT_FALSE(RichEdit(*form)->toPlainText().contains("article 2"));

    script.dialogs.push_back(Typing("pw"));
    ClickRow(1);
    ClickRow(3);
    EXPECT_EQ(Asked("dialog", "InPwForm"), 2);
    EXPECT_TRUE(RichEdit(*form)->toPlainText().contains("the harbour lights of article 2"));
}

TEST_F(RescueWindowTest, TheReportIsInTheFileMenuForARescuedDocumentOnly) {
    SaveCut(Articles());
    MakeWindow();
    QAction* report = form->Action("RescueReportAction");
    ASSERT_TRUE(report);
    EXPECT_TRUE(form->Menu("FileMenuItem")->actions().contains(report));

    // A whole document has no report.
    const QString whole = dir.filePath("whole.qbx");
    WriteFile(whole.toStdString(), BuildDocument(Articles()));
    form->Documents().OpenPath(whole, true, true);
    ASSERT_TRUE(form->Documents().Session());
    QCoreApplication::processEvents();
    EXPECT_FALSE(report->isEnabled());

    script.buttons.push_back(QMessageBox::Yes);
    CloseReport();
    OpenFromMenu();
    ASSERT_TRUE(form->Documents().Session());
    QCoreApplication::processEvents();
    ASSERT_TRUE(report->isEnabled());
    const QString first = reportText;
    reportText.clear();
    CloseReport();
    QMetaObject::invokeMethod(report, "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_EQ(Asked("dialog", "RescueReportDialog"), 2);
    EXPECT_EQ(reportText, first);
    EXPECT_TRUE(reportText.contains(Message(Msg::RescueCatalogLost)));
}

// A compressed body the cut breaks off shows what was read of it, then the
// mark that the rest was lost, in the window's language.
TEST_F(RescueWindowTest, ACutBodyEndsWithTheMarkThatTheRestWasLost) {
    std::mt19937 rng(5);
    std::string body = "Cut article\r\n";
    while (body.size() < 60000) body += rng() % 2 ? "\xb1\xea" : "\xce\xc4";  // two characters in code page 936
    WDocument doc;
    doc.nodes = {{.title = "t", .contentFormat = 3, .body = body}};
    SaveCut(doc);
    MakeWindow();
    script.buttons.push_back(QMessageBox::Yes);
    CloseReport();
    OpenFromMenu();
    ASSERT_TRUE(form->Documents().Session());
    ClickRow(1);
    const QString shown = RichEdit(*form)->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Cut article\n")));
    EXPECT_TRUE(shown.endsWith(u'\n' + Message(Msg::RescueCutMark))) << shown.right(40).toStdString();
    EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));  // no broken character before it
}

// Every line of the report reads in the window's language, the lines about
// single articles and ranges too.
TEST_F(RescueWindowTest, TheReportsLinesAreInTheWindowsLanguage) {
    using Kind = RescueReport::Range::Kind;
    RescueReport report;
    report.articles = 3;
    report.cutBodies = report.badAttachments = report.lostRecords = report.badLengths = 1;
    report.losses = {{500, 600, Kind::BodyCut, 396, 37},
                     {700, 800, Kind::BodyLength, 620, 12},
                     {900, 900, Kind::AttachmentsDamaged, 820, 2},
                     {1000, 1104, Kind::RecordMissing, 1000}};
    report.damage = {{1104, 2000, Kind::NothingSound}};
    const QString text = RescueReportText(report);
    for (const QString& line :
         {Message(Msg::RescueBodyCut).arg(396).arg(37), Message(Msg::RescueBodyLength).arg(620),
          Message(Msg::RescueAttachmentsDamaged).arg(2).arg(820), Message(Msg::RescueRecordMissing),
          Message(Msg::RescueNothingSound), Message(Msg::RescueBadLengths).arg(1)})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("position"))) << text.toStdString();
    EXPECT_TRUE(text.contains(Message(Msg::RescueHeaderLost)));

    // A damaged header whose password was asked says so.
    report.passwordAsked = true;
    EXPECT_TRUE(RescueReportText(report).contains(Message(Msg::RescueHeaderLostPasswordAsked)));
}

}  // namespace
}  // namespace qbx
