// The library page of the window: Index now on a worker, results as the
// user types, a result opened at its article with the words selected, a
// changed document indexed again first, and the folders chosen in Options.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "dialogs/OptionsDialog.h"
#include "dialogs/ProgressWindow.h"
#include "library/LibraryIndex.h"
#include "reader/LibraryController.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Poems(const std::string& first, const std::string& second) {
    WDocument doc;
    doc.nodes = {WNode{.title = Gbk("序"), .body = Gbk(first)}, WNode{.title = Gbk("静夜思"), .body = Gbk(second)}};
    return doc;
}

class LibraryPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        QDir().mkpath(books());
        WriteFile(dir.filePath("qbx.ini").toStdString(), "[Library]\nFolder0=" + books().toStdString() + "\n");
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->show();
        auto* pages = Part<QTabWidget>(*form, "LeftPageControl");
        pages->setCurrentWidget(Part<QWidget>(*form, "LibraryTabSheet"));
    }
    void TearDown() override {
        form.reset();
        qunsetenv("XDG_CACHE_HOME");
    }
    QString books() const { return dir.filePath("books"); }
    QString Write(const char* name, const WDocument& doc, int secondsLater = 0) {
        const QString path = QDir(books()).filePath(name);
        WriteFile(path.toStdString(), BuildDocument(doc));
        if (secondsLater) {
            struct stat st {};
            stat(path.toLocal8Bit().constData(), &st);
            const utimbuf times{st.st_atime + secondsLater, st.st_mtime + secondsLater};
            utime(path.toLocal8Bit().constData(), &times);
        }
        return path;
    }
    void IndexNow() {
        QTest::mouseClick(Part<QPushButton>(*form, "LibraryIndexButton"), Qt::LeftButton);
        ASSERT_TRUE(form->Library().Indexing());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Indexing(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Searching(); }, 60000)) << "the page read";
    }
    QListWidget* Results() const { return Part<QListWidget>(*form, "LibraryResults"); }
    // Types into the box and waits for the results the pause brings.
    void Type(const QString& text) {
        auto* box = Part<QLineEdit>(*form, "LibraryEdit");
        box->clear();
        Results()->clear();
        box->setFocus();
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(box, c.toLatin1());
            } else {  // what an input method commits
                QInputMethodEvent commit;
                commit.setCommitString(c);
                QApplication::sendEvent(box, &commit);
            }
        }
        EXPECT_EQ(Results()->count(), 0) << "results before the pause";
        ASSERT_TRUE(QTest::qWaitFor([this] { return Results()->count() > 0; }, 5000)) << text.toStdString();
    }
    void ClickResult(int row) {
        QListWidget* list = Results();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(LibraryPageTest, ResultsComeAsYouTypeAndOpenAtTheArticleWithTheWordsSelected) {
    const QString poems = Write("poems.qbx", Poems("春眠不觉晓", "床前明月光，疑是地上霜。"));
    Write("other.qbx", Poems("举头望明月", "低头思故乡"));
    IndexNow();
    EXPECT_EQ(Part<QLabel>(*form, "LibraryStatusLabel")->text(),
              Message(Msg::LibraryIndexed).arg(2).arg(0).arg(0).arg(0).arg(0));

    Type(QStringLiteral("明月"));
    ASSERT_EQ(Results()->count(), 2);
    EXPECT_EQ(Part<QLabel>(*form, "LibraryStatusLabel")->text(), Message(Msg::LibraryHits).arg(2));
    int row = 0;
    while (row < Results()->count() && Results()->item(row)->toolTip() != poems) ++row;
    ASSERT_LT(row, Results()->count());
    ClickResult(row);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Contents().CurrentNode() == 1; }, 5000));
    EXPECT_TRUE(form->windowTitle().contains(poems)) << form->windowTitle().toStdString();
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), QStringLiteral("明月"));

    // A hit in the other script says so, as the search page does.
    const QString otherScript = Message(Msg::OtherScriptHit).arg(QString());
    Type(QStringLiteral("低头"));
    ASSERT_EQ(Results()->count(), 1);
    EXPECT_FALSE(Results()->item(0)->text().contains(otherScript)) << Results()->item(0)->text().toStdString();
    Type(QStringLiteral("低頭"));
    ASSERT_EQ(Results()->count(), 1);
    EXPECT_TRUE(Results()->item(0)->text().contains(otherScript)) << Results()->item(0)->text().toStdString();
}

// The page's query waits on a worker, never in the window: here another
// program holds the index while the user types, and the window keeps
// answering and says it is searching until the index is free.
TEST_F(LibraryPageTest, ASearchWaitingForTheIndexLeavesTheWindowFree) {
    Write("poems.qbx", Poems("春眠不觉晓", "床前明月光"));
    IndexNow();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(LibraryIndex::DefaultPath()).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 30000);  // the window's check at start may be reading it
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    auto* box = Part<QLineEdit>(*form, "LibraryEdit");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A);
    auto* status = Part<QLabel>(*form, "LibraryStatusLabel");
    QElapsedTimer clock;
    clock.start();
    const bool searching =
        QTest::qWaitFor([&] { return status->text() == Message(Msg::SearchingNow) + QStringLiteral(" a"); }, 3000);
    const qint64 waited = clock.elapsed();
    ticks = 0;
    QTest::qWait(500);
    EXPECT_TRUE(searching) << status->text().toStdString();
    EXPECT_LT(waited, 3000);
    EXPECT_GE(ticks, 5) << "the window's own timer ran while the query waited";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Searching(); }, 30000));
    EXPECT_EQ(status->text(), Message(Msg::LibraryHits).arg(0));
}

TEST_F(LibraryPageTest, AChangedDocumentIsIndexedAgainBeforeItOpens) {
    const QString path = Write("poems.qbx", Poems("ALPHA here", "nothing"));
    IndexNow();
    Type(QStringLiteral("alpha"));
    ASSERT_EQ(Results()->count(), 1);
    // The word moves to the second article and the file changes size and time.
    Write("poems.qbx", Poems("nothing at all", "and now ALPHA is here"), 10);
    ClickResult(0);
    EXPECT_TRUE(form->Library().Indexing()) << "indexed again on the worker";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Indexing(); }, 60000));
    EXPECT_TRUE(form->Contents().CurrentNode() < 0) << "the old place was not opened";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Searching(); }, 60000));
    ASSERT_EQ(Results()->count(), 1);  // searched again
    EXPECT_EQ(Results()->item(0)->data(Qt::UserRole + 1).toInt(), 1);
    ClickResult(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Contents().CurrentNode() == 1; }, 5000));
    EXPECT_TRUE(form->windowTitle().contains(path));
    EXPECT_EQ(RichEdit(*form)->textCursor().selectedText(), QStringLiteral("ALPHA"));
}

// Index now reads the folders that are there and names one that is not (an
// unplugged disk), in the user's language.
TEST_F(LibraryPageTest, IndexNowNamesAFolderThatIsAway) {
    Write("poems.qbx", Poems("春眠不觉晓", "床前明月光"));
    const QString away = dir.filePath("unplugged");
    form->Preferences().LibraryFolders << away;
    IndexNow();
    const QString status = Part<QLabel>(*form, "LibraryStatusLabel")->text();
    EXPECT_TRUE(status.startsWith(Message(Msg::LibraryIndexed).arg(1).arg(0).arg(0).arg(0).arg(0)))
        << status.toStdString();
    EXPECT_TRUE(status.contains(Message(Msg::LibraryFolderAway).arg(QDir::toNativeSeparators(away))))
        << status.toStdString();
}

TEST_F(LibraryPageTest, FoldersAreChosenInOptionsAndWithoutThemIndexingAsksForThem) {
    form->Preferences().LibraryFolders.clear();
    QFile::remove(LibraryIndex::DefaultPath());
    form->Library().Search();  // the page as it shows a library without folders
    auto* hint = Part<QLabel>(*form, "LibraryStatusLabel");
    ASSERT_EQ(hint->text(), Message(Msg::LibraryNoFolders));
    const QString more = dir.filePath("more");
    QDir().mkpath(more);
    script.fileNames.push_back(more + "/.");  // the folder dialog's answer, not yet canonical
    script.dialogs.push_back([](QDialog* d) {
        auto* o = static_cast<OptionsDialog*>(d);
        EXPECT_EQ(o->Pages()->currentWidget()->objectName(), "TabSheet3");  // the library page
        o->AddFolderButton()->click();
        o->AddFolderButton()->click();  // cancelled: nothing more
        return QDialog::Accepted;
    });
    QTest::mouseClick(Part<QPushButton>(*form, "LibraryIndexButton"), Qt::LeftButton);
    ASSERT_GE(script.asked.size(), 3u);
    EXPECT_EQ(script.asked[0].text, Message(Msg::LibraryNoFolders));
    EXPECT_EQ(script.asked[1].text, "OptionForm");
    EXPECT_EQ(script.asked[2].caption, Message(Msg::LibraryChooseFolder));
    EXPECT_EQ(form->Preferences().LibraryFolders, QStringList{QFileInfo(more).canonicalFilePath()});
    auto* shown = Part<QListWidget>(*form, "LibraryFolderList");
    ASSERT_EQ(shown->count(), 1);
    EXPECT_EQ(shown->item(0)->text(), QFileInfo(more).canonicalFilePath());
    // The folders chosen, the library is indexed without a second click.
    EXPECT_TRUE(form->Library().Indexing());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Indexing() && !form->Library().Searching(); }, 60000));
    EXPECT_EQ(hint->text(), Message(Msg::LibraryIndexed).arg(0).arg(0).arg(0).arg(0).arg(0));
    EXPECT_TRUE(QFileInfo::exists(LibraryIndex::DefaultPath()));
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// Cancel in the progress window stops the run between documents; what it
// finished stays searchable.
TEST_F(LibraryPageTest, CancelStopsIndexingAndKeepsWhatIsDone) {
    // Each document takes the worker a moment: 10,000 characters of many pairs.
    QString text;
    for (int k = 0; k < 10000; ++k) text += QChar(char16_t(0x4E00 + (k * 7919) % 8000));
    const std::string page = text.toStdString();
    for (int i = 0; i < 300; ++i)
        Write(("d" + std::to_string(i) + ".qbx").c_str(), Poems("WORD in " + std::to_string(i), page));
    QTest::mouseClick(Part<QPushButton>(*form, "LibraryIndexButton"), Qt::LeftButton);
    QPointer<ProgressWindow> progress = form->findChild<ProgressWindow*>(QStringLiteral("LibraryProgress"));
    ASSERT_NE(progress, nullptr);
    // Once the progress shows some documents done, long before all 300.
    ASSERT_TRUE(QTest::qWaitFor([progress] { return !progress || progress->Value() > 0; }, 60000));
    ASSERT_TRUE(progress) << "the run was over before its first progress";
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Indexing(); }, 60000));
    EXPECT_TRUE(Part<QPushButton>(*form, "LibraryIndexButton")->isEnabled());
    Type(QStringLiteral("word"));
    EXPECT_LT(Results()->count(), 300);
    // Index now again finishes the work.
    IndexNow();
    Type(QStringLiteral("word"));
    EXPECT_EQ(Results()->count(), 300);
}

}  // namespace
}  // namespace qbx
