// The reading store: documents known by content, not by name; other
// documents' records kept; bounded; and a store that is damaged, a link, a
// FIFO or on a full disk never loses what was there.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "SmallDisk.h"
#include "document/DocumentSession.h"
#include "settings/ReadingStore.h"
#include "support/QbxWriter.h"

namespace qbx {
namespace {

using namespace testing;

QString KeyOf(const QString& path) {
    auto opening = DocumentSession::Open(path.toStdString(), 0);
    EXPECT_TRUE(opening.session);
    return opening.session ? ReadingKey(*opening.session) : QString();
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ReadingStoreTest : public ::testing::Test {
protected:
    QString store() const { return dir.filePath("quirebox/reading.json"); }
    QTemporaryDir dir;
};

TEST_F(ReadingStoreTest, AMovedOrRenamedCopyIsTheSameDocument) {
    WDocument doc;
    doc.nodes = {{.title = "one", .body = "text"}, {.title = "two"}};
    WriteFile(dir.filePath("a.qbx").toStdString(), BuildDocument(doc));
    QDir(dir.path()).mkpath("elsewhere");
    ASSERT_TRUE(QFile::copy(dir.filePath("a.qbx"), dir.filePath("elsewhere/renamed.qbx")));
    doc.nodes[1].title = "tw0";  // the same size, another catalog
    WriteFile(dir.filePath("b.qbx").toStdString(), BuildDocument(doc));

    const QString key = KeyOf(dir.filePath("a.qbx"));
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(KeyOf(dir.filePath("elsewhere/renamed.qbx")), key);
    EXPECT_NE(KeyOf(dir.filePath("b.qbx")), key);
}

TEST_F(ReadingStoreTest, EachChangeKeepsTheOtherRecords) {
    ReadingStore one(store()), other(store());  // two windows
    const QList<StoredBookmark> marks = {{3, 120, "name", "a note\nof two lines", 1}};
    ASSERT_TRUE(one.SavePosition("k1", 5, 700));
    ASSERT_TRUE(other.SaveBookmarks("k2", marks));
    ASSERT_TRUE(one.SavePosition("k2", 2, 10));
    EXPECT_EQ(one.Record("k1").article, 5);
    EXPECT_EQ(one.Record("k1").position, 700);
    EXPECT_EQ(other.Record("k2").bookmarks, marks);
    EXPECT_EQ(other.Record("k2").article, 2);
    EXPECT_EQ(one.Record("unknown").article, -1);
    EXPECT_EQ(QFileInfo(store()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// Bookmarks that would make the file larger than the store reads are
// refused with a reason, and every document's record stays readable.
TEST_F(ReadingStoreTest, AChangeTooLargeToReadBackIsRefused) {
    ReadingStore reading(store(), 64 * 1024);
    ASSERT_TRUE(reading.SavePosition("kept", 3, 30));
    QList<StoredBookmark> marks;
    for (int i = 0; i < 40; ++i) marks.push_back({1, i, "name", QString(2000, u'n'), i});
    EXPECT_FALSE(reading.SaveBookmarks("large", marks));
    EXPECT_TRUE(reading.LastError().contains("more than")) << reading.LastError().toStdString();
    EXPECT_EQ(reading.Record("kept").article, 3);
    EXPECT_TRUE(reading.Record("large").bookmarks.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(store() + ".damaged"));
    EXPECT_TRUE(reading.SaveBookmarks("large", marks.mid(0, 5)));
    EXPECT_EQ(reading.Record("large").bookmarks.size(), 5);
}

TEST_F(ReadingStoreTest, KeepsTheMostRecentlyUsedDocuments) {
    QJsonObject documents;
    for (int i = 0; i < ReadingStore::kMaxDocuments; ++i)
        documents.insert(QString::number(i), QJsonObject{{"article", 1}, {"position", 0}, {"used", 1000 + i}});
    QDir().mkpath(dir.filePath("quirebox"));
    Put(store(), QJsonDocument(QJsonObject{{"format", 1}, {"documents", documents}}).toJson());
    ReadingStore reading(store());
    ASSERT_TRUE(reading.SavePosition("new", 4, 0));
    EXPECT_EQ(reading.Record("new").article, 4);
    EXPECT_EQ(reading.Record("0").article, -1);  // the least recently used went
    EXPECT_EQ(reading.Record("1").article, 1);
    const QJsonObject saved = QJsonDocument::fromJson(Bytes(store())).object();
    EXPECT_EQ(saved.value("documents").toObject().size(), ReadingStore::kMaxDocuments);
}

// A store grown by hand or by another program to a few hundred thousand
// entries is cut back at the next change in well under a second (dropping
// them one by one took minutes and froze the window on quitting).
TEST_F(ReadingStoreTest, CuttingAHugeStoreBackIsQuick) {
    QByteArray json = R"({"format":1,"documents":{)";
    for (int i = 0; i < 200000; ++i) json += '"' + QByteArray::number(i, 16) + R"(":{},)";
    json += R"("mine":{"article":1,"used":1}}})";
    QDir().mkpath(dir.filePath("quirebox"));
    Put(store(), json);
    ReadingStore reading(store());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(reading.SavePosition("new", 4, 0));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(reading.Record("mine").article, 1);
    EXPECT_EQ(reading.Record("new").article, 4);
    EXPECT_EQ(QJsonDocument::fromJson(Bytes(store())).object().value("documents").toObject().size(),
              ReadingStore::kMaxDocuments);
}

// Whatever stands at the store's name and cannot be read as a store is moved
// aside whole, and a new store is written in its place.
TEST_F(ReadingStoreTest, WhatCannotBeReadIsKeptAside) {
    const QString target = dir.filePath("someone-else.json");
    const QByteArray valid = R"({"format":1,"documents":{"k":{"article":7,"position":0,"used":1}}})";
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        std::function<void(const QString&)> check;  // on the moved-aside path
    };
    const Case cases[] = {
        {"garbage", [](const QString& p) { Put(p, "\x01{not json"); },
         [](const QString& p) { EXPECT_EQ(Bytes(p), "\x01{not json"); }},
        {"another format", [](const QString& p) { Put(p, R"({"format":9,"documents":{}})"); },
         [](const QString& p) { EXPECT_TRUE(Bytes(p).contains("\"format\":9")); }},
        {"a link to a valid store",
         [&](const QString& p) {
             Put(target, valid);
             ASSERT_TRUE(QFile::link(target, p));
         },
         [&](const QString& p) {
             EXPECT_EQ(QFileInfo(p).symLinkTarget(), target);
             EXPECT_EQ(Bytes(target), valid);  // never written through
         }},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         [](const QString& p) { EXPECT_FALSE(QFileInfo(p).isFile()); }},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p + "/inside")); },
         [](const QString& p) { EXPECT_TRUE(QFileInfo(p + "/inside").isDir()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("quirebox")).removeRecursively();
        QFile::remove(target);
        QDir().mkpath(dir.filePath("quirebox"));
        c.make(store());
        ReadingStore reading(store());
        EXPECT_EQ(reading.Record("k").article, -1);
        ASSERT_TRUE(reading.SavePosition("k", 2, 0)) << reading.LastError().toStdString();
        EXPECT_EQ(reading.Record("k").article, 2);
        EXPECT_TRUE(QFileInfo(store()).isFile() && !QFileInfo(store()).isSymLink());
        c.check(store() + ".damaged");
    }
}

// A second damaged store is moved aside beside the first, never over it.
TEST_F(ReadingStoreTest, EachDamagedStoreIsKeptUnderItsOwnName) {
    QDir().mkpath(dir.filePath("quirebox"));
    ReadingStore reading(store());
    for (const QByteArray damage : {"first damage", "second damage", "third damage"}) {
        Put(store(), damage);
        ASSERT_TRUE(reading.SavePosition("k", 2, 0)) << reading.LastError().toStdString();
    }
    EXPECT_EQ(Bytes(store() + ".damaged"), "first damage");
    EXPECT_EQ(Bytes(store() + ".damaged-2"), "second damage");
    EXPECT_EQ(Bytes(store() + ".damaged-3"), "third damage");
    EXPECT_EQ(reading.Record("k").article, 2);
}

// A store that cannot be opened just now (here: no permission) may be whole:
// the change is refused with the reason, and nothing is moved or replaced.
TEST_F(ReadingStoreTest, AStoreThatCannotBeOpenedIsLeftAlone) {
    const QByteArray whole = R"({"format":1,"documents":{"other":{"article":7,"used":1}}})";
    const QString folder = dir.filePath("quirebox");
    QDir().mkpath(folder);
    Put(store(), whole);
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {  // root reads anything: the checks are made as another user, who may enter the folders
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(store()).constData(), kNobody, kNobody), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(store(), {}));
    if (root) ::setfsuid(kNobody);
    ReadingStore reading(store());
    const bool saved = reading.SavePosition("mine", 3, 0);
    ReadingRecord record;
    const bool read = reading.ReadRecord("mine", record);
    if (root) ::setfsuid(0);
    QFile::setPermissions(store(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(reading.LastError().contains(QString::fromLocal8Bit(std::strerror(EACCES))))
        << reading.LastError().toStdString();
    EXPECT_FALSE(read);
    EXPECT_EQ(Bytes(store()), whole);
    EXPECT_FALSE(QFileInfo::exists(store() + ".damaged"));
}

// Two processes changing the store at once each keep their change: the
// read, change and write of one never interleaves with the other's.
TEST_F(ReadingStoreTest, ChangesFromManyProcessesAtOnceAllLast) {
    QDir().mkpath(dir.filePath("quirebox"));
    // A store of some size, so that each change takes a while.
    QJsonObject documents;
    for (int i = 0; i < 2000; ++i) documents.insert("filler" + QString::number(i), QJsonObject{{"used", 1}});
    Put(store(), QJsonDocument(QJsonObject{{"format", 1}, {"documents", documents}}).toJson());
    constexpr int kChildren = 6, kChanges = 10;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ReadingStore reading(store());
            bool ok = true;
            for (int i = 0; i < kChanges; ++i)
                ok = reading.SavePosition(QStringLiteral("child%1-%2").arg(c).arg(i), c, i) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ReadingStore reading(store());
    for (int c = 0; c < kChildren; ++c)
        for (int i = 0; i < kChanges; ++i)
            EXPECT_EQ(reading.Record(QStringLiteral("child%1-%2").arg(c).arg(i)).article, c);
}

// A change to one bookmark is made to the list as stored now: another
// window's bookmarks of the same document, added since, stay.
TEST_F(ReadingStoreTest, ABookmarkChangeKeepsAnotherWindowsBookmarks) {
    ReadingStore one(store()), other(store());
    const StoredBookmark a{1, 0, "from one", "", 1}, b{2, 0, "from other", "", 2};
    ASSERT_TRUE(one.ChangeBookmarks("k", [&](QList<StoredBookmark>& list) { list.append(a); }));
    QList<StoredBookmark> after;
    ASSERT_TRUE(other.ChangeBookmarks(
        "k", [&](QList<StoredBookmark>& list) { list.append(b); }, &after));
    EXPECT_EQ(after, QList<StoredBookmark>({a, b}));
    EXPECT_EQ(one.Record("k").bookmarks, after);
}

TEST_F(ReadingStoreTest, AFullDiskOrAFolderThatCannotBeMadeKeepsTheOldFile) {
    SmallDisk disk(dir.filePath("disk"));
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = dir.filePath("disk/quirebox/reading.json");
    ReadingStore reading(path);
    ASSERT_TRUE(reading.SavePosition("k", 3, 40));
    const QByteArray before = Bytes(path);
    QList<StoredBookmark> many;
    for (int i = 0; i < 200; ++i) many.append({i, i, QString(500, u'名'), QString(), 0});  // far beyond 64 KiB
    EXPECT_FALSE(reading.SaveBookmarks("k", many));
    EXPECT_FALSE(reading.LastError().isEmpty());
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(QDir(dir.filePath("disk/quirebox")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"reading.json", "reading.json.lock"}));  // no temporary left

    Put(dir.filePath("plain-file"), "x");
    ReadingStore nowhere(dir.filePath("plain-file/quirebox/reading.json"));
    EXPECT_FALSE(nowhere.SavePosition("k", 1, 0));
    EXPECT_FALSE(nowhere.LastError().isEmpty());
}

}  // namespace
}  // namespace qbx
