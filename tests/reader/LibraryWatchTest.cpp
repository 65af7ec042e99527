// The library page keeps itself current while the window runs: documents
// added, changed, renamed and deleted in a watched folder are indexed again on
// a worker and the shown results follow without Index now; changes made while
// the program was closed are found at start; a document whose folder is gone
// is kept and marked; the page says what the index holds and what it left out
// in the user's language.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "library/LibraryIndex.h"
#include "reader/LibraryController.h"
#include "reader/LibraryWatcher.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

constexpr int kSeconds = 20000;  // generous: the machine is shared

WDocument Plain(const std::string& body) {
    WDocument doc;
    doc.nodes = {WNode{.title = Gbk("文章"), .body = Gbk(body)}};
    return doc;
}

class LibraryWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        QDir().mkpath(Folder("books"));
        QDir().mkpath(Folder("disk"));
        WriteFile(dir.filePath("qbx.ini").toStdString(), "[Library]\nFolder0=" + Folder("books").toStdString() +
                                                             "\nFolder1=" + Folder("disk").toStdString() + "\n");
    }
    void TearDown() override {
        form.reset();
        qunsetenv("XDG_CACHE_HOME");
    }
    void Open() {
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->show();
        form->Library().Watcher().SetIntervals(500, 1000);
        auto* pages = Part<QTabWidget>(*form, "LeftPageControl");
        pages->setCurrentWidget(Part<QWidget>(*form, "LibraryTabSheet"));
    }
    QString Folder(const char* name) const { return QFileInfo(dir.filePath(name)).absoluteFilePath(); }
    QString Path(const char* name) const { return dir.filePath(name); }
    // Written in place, with a time later than the last whatever the clock's resolution.
    void Write(const char* name, const std::string& body) {
        WriteFile(Path(name).toStdString(), BuildDocument(Plain(body)));
        const utimbuf times{++clock, clock};
        utime(Path(name).toLocal8Bit().constData(), &times);
    }
    void IndexNow() {
        QTest::mouseClick(Part<QPushButton>(*form, "LibraryIndexButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Indexing(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Searching(); }, 60000)) << "the page read";
    }
    QListWidget* Results() const { return Part<QListWidget>(*form, "LibraryResults"); }
    // The query the page shows, entered as the user does.
    void Query(const QString& text) {
        auto* box = Part<QLineEdit>(*form, "LibraryEdit");
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !form->Library().Searching(); }, kSeconds));
    }
    QStringList Shown() const {
        QStringList tips;
        for (int i = 0; i < Results()->count(); ++i) tips << Results()->item(i)->toolTip();
        return tips;
    }
    // The shown results become `expected` by themselves (nobody types).
    bool ShowsBy(const QStringList& expected) const {
        return QTest::qWaitFor([&] { return Shown() == expected; }, kSeconds);
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
    time_t clock = 1700000000;
};

TEST_F(LibraryWatchTest, AddedChangedRenamedAndDeletedDocumentsShowWithoutIndexNow) {
    Write("books/a.qbx", "ALPHA here");
    Write("books/b.qbx", "BRAVO here");
    Open();
    IndexNow();

    Query(QStringLiteral("novel"));
    EXPECT_EQ(Results()->count(), 0);
    Write("books/n.qbx", "a NOVEL word");  // added
    EXPECT_TRUE(ShowsBy({Path("books/n.qbx")})) << Shown().join(u'|').toStdString();
    EXPECT_FALSE(form->Library().Indexing()) << "no Index now run, no progress window";

    Query(QStringLiteral("alpha"));
    ASSERT_EQ(Shown(), QStringList{Path("books/a.qbx")});
    Write("books/a.qbx", "now CHANGED");  // changed in place: the old hit goes
    EXPECT_TRUE(ShowsBy({})) << Shown().join(u'|').toStdString();
    Query(QStringLiteral("changed"));
    EXPECT_EQ(Shown(), QStringList{Path("books/a.qbx")});

    Query(QStringLiteral("bravo"));
    ASSERT_EQ(Shown(), QStringList{Path("books/b.qbx")});
    std::filesystem::rename(Path("books/b.qbx").toStdString(), Path("books/renamed.qbx").toStdString());
    EXPECT_TRUE(ShowsBy({Path("books/renamed.qbx")})) << Shown().join(u'|').toStdString();

    // A folder made after the start is watched too.
    QDir().mkpath(Path("books/later"));
    Write("books/later/deep.qbx", "BRAVO again");
    EXPECT_TRUE(ShowsBy({Path("books/later/deep.qbx"), Path("books/renamed.qbx")})) << Shown().join(u'|').toStdString();

    std::filesystem::remove(Path("books/renamed.qbx").toStdString());  // deleted
    EXPECT_TRUE(ShowsBy({Path("books/later/deep.qbx")})) << Shown().join(u'|').toStdString();
}

// A document still being written is read once it has settled: a file
// growing in pieces is never indexed half-written (its words at the end are
// found, the damaged state never shown).
TEST_F(LibraryWatchTest, ADocumentBeingCopiedIsReadOnceItSettles) {
    Open();
    IndexNow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Refreshing(); }, kSeconds));
    Query(QStringLiteral("head"));
    const std::string bytes = BuildDocument(Plain("HEAD " + std::string(40000, 'x') + " tail"));
    bool early = false;  // what a rescue read of the part written so far would find
    {
        std::ofstream out(Path("books/copy.qbx").toStdString(), std::ios::binary);
        for (size_t at = 0; at < bytes.size(); at += 4096) {
            out.write(bytes.data() + at, std::streamsize(std::min<size_t>(4096, bytes.size() - at)));
            out.flush();
            QTest::qWait(150);  // a slow copy: a piece now and then
            early = early || Results()->count() > 0;
        }
    }
    EXPECT_FALSE(early) << "indexed while it was being copied";
    EXPECT_TRUE(ShowsBy({Path("books/copy.qbx")})) << Shown().join(u'|').toStdString();
    LibraryIndex index(LibraryIndex::DefaultPath());
    ASSERT_EQ(index.Documents().size(), 1u);
    EXPECT_EQ(index.Documents()[0].state, LibraryDocument::State::Indexed) << index.Documents()[0].reason.toStdString();
}

TEST_F(LibraryWatchTest, ChangesMadeWhileTheProgramWasClosedAreFoundAtStart) {
    Write("books/a.qbx", "ALPHA here");
    Write("books/b.qbx", "BRAVO here");
    Open();
    IndexNow();
    form.reset();

    Write("books/a.qbx", "now CHANGED");
    Write("books/c.qbx", "CHARLIE is new");
    std::filesystem::remove(Path("books/b.qbx").toStdString());
    Open();
    Query(QStringLiteral("changed"));
    EXPECT_TRUE(ShowsBy({Path("books/a.qbx")})) << Shown().join(u'|').toStdString();
    Query(QStringLiteral("charlie"));
    EXPECT_EQ(Shown(), QStringList{Path("books/c.qbx")});
    Query(QStringLiteral("here"));
    EXPECT_EQ(Shown(), QStringList{}) << "the old text and the deleted document are gone";
}

// An unplugged disk: its documents stay, marked, until it is back or left
// out of the library's folders.
TEST_F(LibraryWatchTest, AMissingFolderKeepsItsDocumentsMarked) {
    Write("books/a.qbx", "ALPHA here");
    Write("disk/e.qbx", "ECHO here");
    Open();
    IndexNow();
    auto* summary = Part<QLabel>(*form, "LibrarySummaryLabel");
    EXPECT_TRUE(summary->text().startsWith(Message(Msg::LibraryIndexInfo).arg(2).arg(2).section(u'%', 0, 0)))
        << summary->text().toStdString();

    Query(QStringLiteral("echo"));
    ASSERT_EQ(Shown(), QStringList{Path("disk/e.qbx")});
    std::filesystem::rename(Path("disk").toStdString(), Path("away").toStdString());
    const QString marked = Path("disk/e.qbx") + u' ' + Message(Msg::LibraryMissingMark);
    // Searched again (the page refreshes after the watcher's update): marked, not dropped.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            Query(QStringLiteral("echo"));
            return Shown() == QStringList{marked};
        },
        kSeconds))
        << Shown().join(u'|').toStdString();
    QTest::qWait(3000);  // the watcher's updates meanwhile drop nothing
    Query(QStringLiteral("echo"));
    ASSERT_EQ(Shown(), QStringList{marked});
    // Clicked, it is not opened, nor dropped as a deleted one would be.
    QListWidget* list = Results();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(Part<QLabel>(*form, "LibraryStatusLabel")->text(), Message(Msg::LibraryMissing));
    EXPECT_FALSE(form->Library().Indexing());
    Query(QStringLiteral("echo"));
    EXPECT_EQ(Shown(), QStringList{marked});
    Query(QString());
    bool noted = false;
    for (int i = 0; i < Results()->count(); ++i)
        noted = noted || Results()->item(i)->text() == Message(Msg::LibraryMissing) + u'\n' + Path("disk/e.qbx");
    EXPECT_TRUE(noted);

    // Back, and found again unmarked, with what changed while it was away.
    Write("away/e.qbx", "ECHO changed away");
    std::filesystem::rename(Path("away").toStdString(), Path("disk").toStdString());
    Query(QStringLiteral("away"));
    EXPECT_TRUE(ShowsBy({Path("disk/e.qbx")})) << Shown().join(u'|').toStdString();

    // Left out of the library's folders in Options: its documents go.
    script.dialogs.push_back([](QDialog* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("LibraryFolderList"));
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->text().endsWith("/disk"));
        d->findChild<QPushButton*>(QStringLiteral("RemoveFolderButton"))->click();
        return QDialog::Accepted;
    });
    QTest::mouseClick(Part<QPushButton>(*form, "LibraryFoldersButton"), Qt::LeftButton);
    EXPECT_EQ(form->Preferences().LibraryFolders, QStringList{Folder("books")});
    EXPECT_TRUE(ShowsBy({})) << Shown().join(u'|').toStdString();
}

// Past the system's limit of watches, the folders not watched are walked
// now and then instead: their changes are found all the same.
TEST_F(LibraryWatchTest, FoldersBeyondTheWatchLimitAreRescannedNowAndThen) {
    QDir().mkpath(Path("books/sub"));
    Write("books/sub/a.qbx", "ALPHA here");
    Open();
    LibraryWatcher& watcher = form->Library().Watcher();
    watcher.SetWatchLimit(1);
    watcher.SetFolders(form->Preferences().LibraryFolders);  // books is watched; books/sub and disk are not
    EXPECT_FALSE(watcher.Watching());
    IndexNow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Library().Refreshing(); }, kSeconds));
    Query(QStringLiteral("changed"));
    Write("books/sub/a.qbx", "now CHANGED");
    Write("disk/e.qbx", "CHANGED too");
    EXPECT_TRUE(ShowsBy({Path("books/sub/a.qbx"), Path("disk/e.qbx")})) << Shown().join(u'|').toStdString();
}

TEST_F(LibraryWatchTest, RescuedAndDamagedDocumentsAreToldInTheUsersLanguage) {
    WDocument doc;
    doc.nodes = {{.title = "a", .contentFormat = 3, .body = "Survivingword here"},
                 {.title = "c", .contentFormat = 0, .body = "Lostword " + std::string(500, 'x')}};
    const std::string whole = BuildDocument(doc);
    WriteFile(Path("books/cut.qbx").toStdString(), whole.substr(0, whole.size() - 400));
    Open();
    IndexNow();
    Query(QString());
    QStringList notes;
    for (int i = 0; i < Results()->count(); ++i) notes << Results()->item(i)->text();
    ASSERT_EQ(notes.size(), 1) << notes.join(u'|').toStdString();
    EXPECT_FALSE(notes[0].contains(QStringLiteral("rescued:")))
        << "the reason in the user's language: " << notes[0].toStdString();
    // The report says it was rescued, once: "Rescued: articles found: 1; ...", not "Rescued (rescued: ...)".
    QString report = Message(Msg::ErrRescued).section(u'%', 0, 0);
    report[0] = report[0].toUpper();
    EXPECT_TRUE(notes[0].startsWith(report)) << notes[0].toStdString();
    EXPECT_FALSE(notes[0].contains(Message(Msg::LibraryRescued).section(u'%', 0, 0))) << notes[0].toStdString();
}

}  // namespace
}  // namespace qbx
