// The library index: exact hits against a scan of the same text, what never
// reaches the index file, and documents that change between runs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "document/BookOffset.h"
#include "library/LibraryIndex.h"
#include "support/IndexCandidates.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/TempDir.h"
#include "text/BodyText.h"
#include "text/CodePageText.h"
#include "text/ScriptFold.h"

namespace qbx {
namespace {

using namespace testing;
using Hit = std::pair<QString, int>;  // document, article

// Text the writer can store (code page 936) with letters in both cases,
// Greek whose final sigma folds like the others, and spaces.
const QString kAlphabet = QStringLiteral("床前明月光疑是地上霜 AaBbCcΣσς");

QString RandomText(std::mt19937& random, int length) {
    QString s;
    for (int i = 0; i < length; ++i) s += kAlphabet[qsizetype(random() % kAlphabet.size())];
    return s;
}

// What a linear scan sees of an article: its title and displayed text.
struct Article {
    QString title, text;
};

class LibraryTest : public ::testing::Test {
protected:
    QString Folder() const { return QString::fromStdString(dir.File("books")); }
    QString Index() const { return QString::fromStdString(dir.File("library.sqlite")); }
    std::string Book(const std::string& name) const { return dir.File("books/" + name); }
    void SetUp() override { std::filesystem::create_directories(dir.File("books")); }

    // Writes `doc` as `name` and remembers its articles for the scan.
    void Write(const std::string& name, const WDocument& doc, bool scanned = true) {
        WriteFile(Book(name), BuildDocument(doc));
        if (!scanned) return;
        for (size_t i = 0; i < doc.nodes.size(); ++i) {
            const WNode& n = doc.nodes[i];
            const QString text = n.body ? BodyDisplayedText(*n.body) : QString();
            articles[{QFileInfo(QString::fromStdString(Book(name))).absoluteFilePath(), int(i)}] = {
                DecodeDocumentText(TextEncoding::Gb18030, n.title), text};
        }
    }
    std::set<Hit> Scan(const QString& needle) const {
        std::set<Hit> hits;
        for (const auto& [where, a] : articles)
            if (a.title.contains(needle, Qt::CaseInsensitive) || a.text.contains(needle, Qt::CaseInsensitive))
                hits.insert(where);
        return hits;
    }
    static std::set<Hit> Found(LibraryIndex& index, const QString& needle) {
        std::set<Hit> hits;
        for (const LibraryHit& h : index.Search(needle)) hits.insert({h.document, h.index});
        return hits;
    }
    // The index file and its log, as bytes on disk.
    QByteArray IndexBytes() const {
        QByteArray all;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            QFile f(Index() + QLatin1String(suffix));
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    // A new time for a rewritten file, whatever the clock's resolution.
    void Touch(const std::string& name, int secondsLater) const {
        struct stat st {};
        stat(Book(name).c_str(), &st);
        const utimbuf times{st.st_atime + secondsLater, st.st_mtime + secondsLater};
        utime(Book(name).c_str(), &times);
    }

    TempDir dir;
    std::map<Hit, Article> articles;
};

WDocument Plain(std::vector<std::pair<std::string, std::string>> titledBodies) {
    WDocument doc;
    for (auto& [title, body] : titledBodies) doc.nodes.push_back({.title = Gbk(title), .body = Gbk(body)});
    return doc;
}

TEST_F(LibraryTest, OneTwoAndThreeCharacterQueriesFindExactlyWhatAScanFinds) {
    std::mt19937 random(20261212);
    for (int d = 0; d < 3; ++d) {
        WDocument doc;
        for (int n = 0; n < 25; ++n) {
            WNode node{.title = Gbk(RandomText(random, 6).toStdString()), .contentFormat = n % 5};
            if (n % 7 != 3) node.body = Gbk(RandomText(random, 20 + int(random() % 200)).toStdString());
            doc.nodes.push_back(node);
        }
        // An RTF body: its displayed text is what counts, not its control words.
        doc.nodes.push_back({.title = "rtf",
                             .contentFormat = 3,
                             .body = "{\\rtf1\\ansicpg936 \\b Bold\\b0  \\'b4\\'b2\\'c7\\'b0\\par Next}"});
        Write("doc" + std::to_string(d) + ".qbx", doc);
    }
    LibraryIndex index(Index());
    index.Update({Folder()});

    std::set<QString> queries = {QStringLiteral("rtf"), QStringLiteral("BOLD"), QStringLiteral("b0"),
                                 QStringLiteral("par"), QStringLiteral("床前"), QStringLiteral("d n"),
                                 QStringLiteral("ΣΣ"),  QStringLiteral("ςσ"),   QStringLiteral("不在"),
                                 QStringLiteral("\"a"), QStringLiteral("a*"),   QStringLiteral("AND")};
    for (int length = 1; length <= 3; ++length)
        for (int i = 0; i < 40; ++i) {
            QString q = RandomText(random, length);
            if (i % 2) q = q.toUpper();
            if (!q.trimmed().isEmpty() || length == 1) queries.insert(q);
        }
    int withHits = 0;
    for (const QString& q : queries) {
        const std::set<Hit> expected = Scan(q);
        withHits += !expected.empty();
        EXPECT_EQ(Found(index, q), expected) << "query \"" << q.toStdString() << "\"";
    }
    EXPECT_GT(withHits, int(queries.size()) / 2);  // the queries are not all misses
}

// A document whose pairs take more memory than one part: random characters
// (nearly every pair new) over 120 articles of 40,000 characters and one of
// 600,000 (more pairs than the table of an article's pairs holds at once),
// some five and a half million pairs, so it is written in parts, one of them
// ending inside an article; each part's articles are found exactly.
TEST_F(LibraryTest, ADocumentWrittenInPartsIsFoundWhole) {
    std::mt19937 random(4096);
    WDocument doc;
    for (int n = 0; n <= 120; ++n) {
        std::string body;
        for (int i = 0; i < (n < 120 ? 40000 : 600000); ++i) {
            const int k = int(random() % 3755);  // code page 936's common characters
            body += {char(0xB0 + k / 94), char(0xA1 + k % 94)};
        }
        doc.nodes.push_back({.title = "article" + std::to_string(n), .contentFormat = 4, .body = body});
    }
    Write("large.qbx", doc);
    LibraryIndex index(Index());
    index.Update({Folder()});
    std::vector<QString> queries = {QStringLiteral("article7"), QStringLiteral("article119")};
    for (const int n : {0, 3, 60, 99, 100, 101, 110, 119, 120}) {
        const QString& text =
            articles.at({QFileInfo(QString::fromStdString(Book("large.qbx"))).absoluteFilePath(), n}).text;
        for (const int length : {2, 3, 2, 3})
            queries.push_back(text.mid(qsizetype(random() % (text.size() - 1000)), length));
        queries.push_back(text.right(2));  // its last character, alone in its pair
    }
    for (const QString& q : queries) EXPECT_EQ(Found(index, q), Scan(q)) << "query \"" << q.toStdString() << "\"";
}

// A query in either Chinese script finds both: the index holds the text
// folded to simplified and the query is folded the same way; each candidate
// is then checked character by character, so 髮 (hair) does not find 發展,
// though it finds 发展, where 发 may stand for it.
TEST_F(LibraryTest, QueriesFindBothChineseScriptsExactly) {
    // Code page 936 holds both scripts.
    Write("simplified.qbx", Plain({{"图书馆", "欢迎来到图书馆"}, {"头发", "洗头发"}, {"发展", "经济发展"}}));
    Write("traditional.qbx", Plain({{"圖書館", "歡迎來到圖書館"}, {"頭髮", "洗頭髮"}, {"發展", "經濟發展"}}));
    LibraryIndex index(Index());
    index.Update({Folder()});
    const QString simplified = QFileInfo(QString::fromStdString(Book("simplified.qbx"))).absoluteFilePath();
    const QString traditional = QFileInfo(QString::fromStdString(Book("traditional.qbx"))).absoluteFilePath();
    const struct {
        const char* text;
        std::set<Hit> hits;
    } cases[] = {
        {"图书馆", {{simplified, 0}, {traditional, 0}}},
        {"圖書館", {{simplified, 0}, {traditional, 0}}},
        {"书", {{simplified, 0}, {traditional, 0}}},    // one character, looked up as a prefix
        {"图書", {{simplified, 0}, {traditional, 0}}},  // mixed
        {"发", {{simplified, 1}, {simplified, 2}, {traditional, 1}, {traditional, 2}}},
        {"髮", {{simplified, 1}, {simplified, 2}, {traditional, 1}}},  // 发 may be 髮; 發 is not
        {"發展", {{simplified, 2}, {traditional, 2}}},
        {"髮展", {{simplified, 2}}},
        {"经濟", {{simplified, 2}, {traditional, 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(index, QString::fromUtf8(c.text)), c.hits) << c.text;
    const std::vector<LibraryHit> hits = index.Search(QString::fromUtf8("图书馆"));
    ASSERT_EQ(hits.size(), 2u);
    for (const LibraryHit& h : hits) {  // the snippet marks the characters as the document has them
        EXPECT_EQ(FoldScript(h.snippet.mid(h.matchStart, h.matchLength)), QString::fromUtf8("图书馆"));
        // and says when they are not the query as typed
        EXPECT_EQ(h.otherScript, h.document == traditional) << h.document.toStdString();
    }
    for (const LibraryHit& h : index.Search(QString::fromUtf8("圖書館")))
        EXPECT_EQ(h.otherScript, h.document == simplified) << h.document.toStdString();
}

// An index made by an earlier version (before the scripts were folded; with
// its words in FTS5 tables) is made again and filled anew.
TEST_F(LibraryTest, AnIndexOfTheEarlierVersionIsMadeAgain) {
    Write("traditional.qbx", Plain({{"圖書館", "歡迎"}}));
    const struct {
        const char* version;
        const char* sql;
    } earlier[] = {
        {"1", "PRAGMA user_version = 1"},
        {"3",
         "CREATE VIRTUAL TABLE words0 USING fts5(title, text); INSERT INTO words0 VALUES('OLDWORDS', 'OLDWORDS');"
         "PRAGMA user_version = 3"},
    };
    for (const auto& e : earlier) {
        SCOPED_TRACE(e.version);
        QFile::remove(Index());
        {
            LibraryIndex index(Index());
            index.Update({Folder()});
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Index().toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, e.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        LibraryIndex index(Index());
        EXPECT_TRUE(index.Documents().empty());
        EXPECT_FALSE(IndexBytes().contains("OLDWORDS"));
        index.Update({Folder()});
        EXPECT_EQ(Found(index, QString::fromUtf8("图书馆")).size(), 1u);
    }
}

TEST_F(LibraryTest, HitsAreRankedAndCarryASnippetWithTheMatchMarked) {
    const std::string longText = std::string(100, 'x') + "needle" + std::string(100, 'y');
    Write("a.qbx", Plain({{"once", "one needle here"},
                          {"many", "needle needle needle"},
                          {"Needle in title", "nothing"},
                          {"long", longText},
                          {"none", "nothing at all"}}));
    LibraryIndex index(Index());
    index.Update({Folder()});
    const std::vector<LibraryHit> hits = index.Search(QStringLiteral("NEEDLE"));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].title, QStringLiteral("Needle in title"));
    EXPECT_EQ(hits[1].title, QStringLiteral("many"));
    for (const LibraryHit& h : hits) {
        EXPECT_LE(h.snippet.size(), 80);
        EXPECT_EQ(h.snippet.mid(h.matchStart, h.matchLength).toLower(), QStringLiteral("needle"))
            << h.snippet.toStdString();
    }
    const auto far = std::find_if(hits.begin(), hits.end(), [](const LibraryHit& h) { return h.index == 3; });
    ASSERT_NE(far, hits.end());
    EXPECT_EQ(far->snippet.size(), 80);  // the match stands in the middle of a full snippet
    EXPECT_NEAR(far->matchStart, 37, 1);
    EXPECT_EQ(index.Search(QStringLiteral("needle"), 2).size(), 2u);
    EXPECT_TRUE(index.Search(QString()).empty());
}

TEST_F(LibraryTest, NothingProtectedReachesTheIndexFile) {
    WDocument doc = Plain({{"open", "OPENTEXT"}});
    doc.nodes.push_back({.title = Gbk("LOCKEDTITLE"), .body = "SECRETBODY", .password = "pw"});
    doc.nodes.push_back({.title = "SECRETCHILD", .depth = 1, .body = "SECRETCHILDBODY"});
    doc.nodes.push_back({.title = "after", .body = "AFTERTEXT"});
    doc.nodes.push_back({.title = "bin", .icon = 70, .password = "x"});
    doc.nodes.push_back({.title = "deleted", .depth = 1, .body = "BINTEXT"});
    Write("mixed.qbx", doc);
    WDocument locked = Plain({{"LOCKEDDOCTITLE", "LOCKEDDOCBODY"}});
    locked.password = "doc";
    Write("locked.qbx", locked);
    // A document that gains a password leaves no trace of what it held (its
    // text is long enough to take pages of its own, which are freed): its
    // pairs of a letter and a rare character, used nowhere else, no longer
    // name an article.
    const char* const rare[] = {"g鼗", "h鼙", "j鼹", "k黧", "n黩", "p黥", "q黼", "s黻"};
    std::string former;
    for (int i = 0; i < 2000; ++i) former += "FORMERBODY" + std::to_string(i) + " " + rare[i % 8];
    Write("later.qbx", Plain({{"FORMERTITLE", former}}));
    {
        LibraryIndex index(Index());
        index.Update({Folder()});
        EXPECT_FALSE(index.Search(QStringLiteral("FORMERBODY")).empty());
        for (const char* c : rare) EXPECT_EQ(IndexCandidates(Index(), QString::fromUtf8(c)).size(), 1u) << c;
        EXPECT_EQ(index.Search(QStringLiteral("AFTERTEXT")).size(), 1u);
        WDocument now = Plain({{"FORMERTITLE", former}});
        now.password = "new";
        Write("later.qbx", now);
        Touch("later.qbx", 10);
        index.Update({Folder()});
        for (const LibraryDocument& d : index.Documents())
            if (d.path.endsWith(QLatin1String("locked.qbx")) || d.path.endsWith(QLatin1String("later.qbx")))
                EXPECT_EQ(d.state, LibraryDocument::State::Password) << d.path.toStdString();
        EXPECT_TRUE(index.Search(QStringLiteral("FORMER")).empty());
    }
    ASSERT_EQ(LibraryIndex(Index()).Search(QStringLiteral("OPENTEXT")).size(), 1u);  // the text is there to be found
    for (const char* c : rare) EXPECT_TRUE(IndexCandidates(Index(), QString::fromUtf8(c)).empty()) << c;
    // Nor do the words of what was never to be indexed.
    for (const char* secret : {"SECRETBODY", "SECRETCHILDBODY", "BINTEXT", "LOCKEDDOCBODY"})
        EXPECT_TRUE(IndexCandidates(Index(), QString::fromLatin1(secret)).empty()) << secret;
    const QByteArray bytes = IndexBytes();
    for (const char* secret :
         {"LOCKEDTITLE", "SECRETBODY", "SECRETCHILD", "BINTEXT", "LOCKEDDOC", "FORMERBODY", "FORMERTITLE"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
}

TEST_F(LibraryTest, ReplacedRenamedAndDeletedDocumentsBetweenRuns) {
    Write("a.qbx", Plain({{"a", "ALPHA"}}));
    Write("b.qbx", Plain({{"b", "BRAVO"}}));
    Write("c.qbx", Plain({{"c", "CHARLIE"}}));
    LibraryIndex index(Index());
    EXPECT_EQ(index.Update({Folder()}).indexed, 3);

    Write("a.qbx", Plain({{"a", "ALPHA2"}, {"a2", "ANOTHER"}}));
    Touch("a.qbx", 10);
    std::filesystem::rename(Book("b.qbx"), Book("renamed.qbx"));
    std::filesystem::remove(Book("c.qbx"));
    const IndexSummary second = index.Update({Folder()});
    EXPECT_EQ(second.indexed, 2);  // the replaced one and the renamed one
    EXPECT_EQ(second.removed, 2);  // the old name and the deleted one
    EXPECT_EQ(second.unchanged, 0);
    const auto absolute = [&](const std::string& name) {
        return QFileInfo(QString::fromStdString(Book(name))).absoluteFilePath();
    };
    EXPECT_EQ(Found(index, QStringLiteral("ALPHA2")), (std::set<Hit>{{absolute("a.qbx"), 0}}));
    EXPECT_EQ(Found(index, QStringLiteral("ANOTHER")), (std::set<Hit>{{absolute("a.qbx"), 1}}));
    EXPECT_EQ(Found(index, QStringLiteral("BRAVO")), (std::set<Hit>{{absolute("renamed.qbx"), 0}}));
    EXPECT_TRUE(index.Search(QStringLiteral("CHARLIE")).empty());
    EXPECT_EQ(index.Update({Folder()}).unchanged, 2);

    // A folder outside this run keeps its documents; a missing one too (an unplugged disk).
    std::filesystem::create_directories(dir.File("other"));
    WriteFile(dir.File("other/o.qbx"), BuildDocument(Plain({{"o", "OSCAR"}})));
    index.Update({QString::fromStdString(dir.File("other"))});
    index.Update({Folder(), QString::fromStdString(dir.File("gone"))});
    EXPECT_EQ(index.Search(QStringLiteral("OSCAR")).size(), 1u);
    EXPECT_EQ(index.Search(QStringLiteral("BRAVO")).size(), 1u);
}

TEST_F(LibraryTest, AnInterruptedRunLeavesAUsableIndex) {
    for (int i = 0; i < 4; ++i) Write("d" + std::to_string(i) + ".qbx", Plain({{"t", "WORD" + std::to_string(i)}}));
    {
        LibraryIndex index(Index());
        const IndexSummary first = index.Update({Folder()}, [](const IndexProgress& p) { return p.done < 2; });
        EXPECT_TRUE(first.cancelled);
        EXPECT_EQ(first.indexed, 2);
    }
    LibraryIndex reopened(Index());
    EXPECT_EQ(reopened.Search(QStringLiteral("WORD")).size(), 2u);
    const IndexSummary rest = reopened.Update({Folder()});
    EXPECT_EQ(rest.unchanged, 2);
    EXPECT_EQ(rest.indexed, 2);
    EXPECT_EQ(reopened.Search(QStringLiteral("WORD")).size(), 4u);
}

TEST_F(LibraryTest, DamagedDocumentsAreSkippedWithTheirReasonAndBooksAreFound) {
    WriteFile(Book("broken.qbx"), "not a document at all");
    WDocument partly = Plain({{"fine", "FINEBODY"}, {"hurt", "x"}});
    partly.nodes[1].rawBodyBlock = std::string("\x10\x00\x00\x00garbage", 11);
    partly.nodes[1].contentFormat = 3;
    Write("partly.qbx", partly, false);
    // A stand-alone book: a Windows program with the document behind it.
    std::string book(size_t(kWindowsBookOffset), '\0');
    book[0] = 'M';
    book[1] = 'Z';
    WriteFile(Book("reader.exe"), book + BuildDocument(Plain({{"book", "BOOKBODY"}})));
    WriteFile(Book("notes.txt"), "BOOKBODY in a plain file");
    std::filesystem::create_directories(dir.File("elsewhere"));
    WriteFile(dir.File("elsewhere/linked.qbx"), BuildDocument(Plain({{"l", "LINKEDBODY"}})));
    std::filesystem::create_directory_symlink(dir.File("elsewhere"), Book("link"));

    LibraryIndex index(Index());
    const IndexSummary summary = index.Update({Folder()});
    EXPECT_EQ(summary.damaged, 1);
    std::map<QString, LibraryDocument> documents;
    for (const LibraryDocument& d : index.Documents()) documents[QFileInfo(d.path).fileName()] = d;
    ASSERT_EQ(documents.size(), 3u) << "broken, partly and the book; not the text file, not behind the link";
    EXPECT_EQ(documents["broken.qbx"].state, LibraryDocument::State::Damaged);
    EXPECT_FALSE(documents["broken.qbx"].reason.isEmpty());
    EXPECT_EQ(documents["partly.qbx"].state, LibraryDocument::State::Indexed);
    EXPECT_EQ(documents["partly.qbx"].articles, 2);  // the damaged one by its title
    EXPECT_TRUE(documents["partly.qbx"].reason.contains(u'1'));
    EXPECT_EQ(index.Search(QStringLiteral("hurt")).size(), 1u);
    EXPECT_EQ(index.Search(QStringLiteral("FINEBODY")).size(), 1u);
    ASSERT_EQ(index.Search(QStringLiteral("BOOKBODY")).size(), 1u);
    EXPECT_TRUE(index.Search(QStringLiteral("BOOKBODY"))[0].document.endsWith(QLatin1String("reader.exe")));
    EXPECT_TRUE(index.Search(QStringLiteral("LINKEDBODY")).empty());
    // Nothing changed: the next run says again what it leaves out, as the list does.
    const IndexSummary again = index.Update({Folder()});
    EXPECT_EQ(again.damaged, 1);
    EXPECT_EQ(again.indexed, 0);
    EXPECT_EQ(again.unchanged, 2);
}

TEST_F(LibraryTest, TheDefaultIndexIsPrivateAndAChangedDocumentIsRefreshed) {
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(dir.File("cache")));
    Write("a.qbx", Plain({{"a", "FIRST"}}));
    LibraryIndex index(LibraryIndex::DefaultPath());
    EXPECT_EQ(index.Path(), QString::fromStdString(dir.File("cache/quirebox/library.sqlite")));
    index.Update({Folder()});
    struct stat st {};
    ASSERT_EQ(stat(dir.File("cache/quirebox").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(dir.File("cache/quirebox/library.sqlite").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString a = QFileInfo(QString::fromStdString(Book("a.qbx"))).absoluteFilePath();
    EXPECT_TRUE(index.IsCurrent(a));
    Write("a.qbx", Plain({{"a", "SECOND"}}));
    Touch("a.qbx", 10);
    EXPECT_FALSE(index.IsCurrent(a));
    index.Refresh(a);
    EXPECT_TRUE(index.IsCurrent(a));
    EXPECT_TRUE(index.Search(QStringLiteral("FIRST")).empty());
    EXPECT_EQ(index.Search(QStringLiteral("SECOND")).size(), 1u);
    qunsetenv("XDG_CACHE_HOME");
}

// A damaged row of the index naming articles that are not there (here a
// bitmap of 64 million) is cut short where it names the first: the search
// answers at once with what the rest of the index holds.
TEST_F(LibraryTest, ARowNamingArticlesThatAreNotThereIsCutShort) {
    Write("a.qbx", Plain({{"one", "e here"}, {"two", "e there"}}));
    {
        LibraryIndex index(Index());
        index.Update({Folder()});
        ASSERT_EQ(index.Search(QStringLiteral("e")).size(), 2u);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Index().toUtf8().constData(), &db), SQLITE_OK);
    // A row: its first article (1), the second character (0: none), and a
    // bitmap list (its length in bytes, doubled, plus one) starting at that article.
    const int bytes = 8 << 20;
    std::string row = {'\x01', '\x00'};
    for (uint64_t header = uint64_t(bytes + 1) << 1 | 1; header; header >>= 7)
        row += char((header & 0x7F) | (header > 0x7F ? 0x80 : 0));
    row += '\x00';
    row += std::string(bytes, '\xFF');
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO pairs(first, document, part, articles) VALUES(?1, 999, 0, ?2)", -1,
                                 &insert, nullptr),
              SQLITE_OK);
    sqlite3_bind_int64(insert, 1, 'z');
    sqlite3_bind_blob(insert, 2, row.data(), int(row.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    LibraryIndex index(Index());
    EXPECT_EQ(index.Search(QStringLiteral("z")).size(), 0u);
    EXPECT_EQ(index.Search(QStringLiteral("e")).size(), 2u);
}

// A document that grows while it is read (still being copied in) is kept
// with the size and time it had when its reading began, so the next run
// reads it again instead of taking the half it read for current.
TEST_F(LibraryTest, ADocumentChangedWhileItIsReadIsReadAgain) {
    Write("a.qbx", Plain({{"one", "FIRSTHALF"}}));
    const QString a = QFileInfo(QString::fromStdString(Book("a.qbx"))).absoluteFilePath();
    LibraryIndex index(Index());
    index.EncodingOf = [&](const QString&) {  // asked while the document is open
        Write("a.qbx", Plain({{"one", "FIRSTHALF"}, {"two", "SECONDHALF"}}));
        Touch("a.qbx", 10);
        return EncodingChoice::Auto;
    };
    index.Update({Folder()});
    index.EncodingOf = nullptr;
    EXPECT_FALSE(index.IsCurrent(a));
    index.Update({Folder()});
    EXPECT_TRUE(index.IsCurrent(a));
    EXPECT_EQ(index.Search(QStringLiteral("SECONDHALF")).size(), 1u);

    // A link put in its place is not followed when a search reads it again.
    WriteFile(dir.File("outside.qbx"), BuildDocument(Plain({{"elsewhere", "OUTSIDETEXT"}})));
    QFile::remove(a);
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.File("outside.qbx")), a));
    EXPECT_TRUE(index.Search(QStringLiteral("SECONDHALF")).empty());  // its candidate is read again
    EXPECT_TRUE(index.Search(QStringLiteral("OUTSIDETEXT")).empty());
}

TEST_F(LibraryTest, AFileThatIsNoIndexIsAClearError) {
    WriteFile(Index().toStdString(), std::string(4096, 'z'));
    try {
        LibraryIndex index(Index());
        FAIL() << "opened";
    } catch (const LibraryError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("no library index"))) << e.what();
    }
    // Another program's database keeps its tables, whatever version number
    // it carries; one of a newer version of ours is left as it is too.
    const char* const others[] = {
        "CREATE TABLE documents(x); INSERT INTO documents VALUES(42);",
        "CREATE TABLE documents(x); INSERT INTO documents VALUES(42); PRAGMA user_version = 2;",
        "CREATE TABLE documents(x); INSERT INTO documents VALUES(42); CREATE TABLE notes(n); PRAGMA user_version = 3;",
        "CREATE TABLE documents(path, mtime, x); INSERT INTO documents VALUES(1, 2, 42); CREATE TABLE notes(n);"
        "PRAGMA user_version = 3;",
        "CREATE TABLE documents(x); INSERT INTO documents VALUES(42); PRAGMA user_version = 99;",
    };
    for (const char* sql : others) {
        SCOPED_TRACE(sql);
        const std::string other = dir.File("other.sqlite");
        std::filesystem::remove(other);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        EXPECT_THROW(LibraryIndex(QString::fromStdString(other)), LibraryError);
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM documents", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
}

// A document the user could not read when it was indexed (no permission)
// is read again once it can be, though chmod leaves its size and time.
TEST_F(LibraryTest, ADocumentThatCouldNotBeOpenedIsReadAgainLater) {
    if (geteuid() != 0) GTEST_SKIP() << "runs the index as another user";
    WriteFile(Book("locked.qbx"), BuildDocument(Plain({{"a", "LATERWORD"}})));
    ASSERT_EQ(chmod(Book("locked.qbx").c_str(), 0), 0);
    for (const std::string& p : {dir.Path().string(), dir.File("books")}) chmod(p.c_str(), 0777);
    // A run as an ordinary user: its hits of the word, or -1 when it failed.
    const auto runAsNobody = [&] {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
            try {
                LibraryIndex index(Index());
                index.Update({Folder()});
                _exit(int(index.Search(QStringLiteral("LATERWORD")).size()));
            } catch (...) {
                _exit(101);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(runAsNobody(), 0);
    ASSERT_EQ(chmod(Book("locked.qbx").c_str(), 0644), 0);
    EXPECT_EQ(runAsNobody(), 1);
}

// A query of thousands of characters is looked up by its first pairs and
// still matched whole: a difference at its end finds nothing.
TEST_F(LibraryTest, ALongQueryIsMatchedWhole) {
    std::string text;
    for (int i = 0; text.size() < 6000; ++i) text += "word" + std::to_string(i * 7919 % 1000) + " ";
    std::filesystem::create_directories(dir.File("long"));
    WriteFile(dir.File("long/a.qbx"), BuildDocument(Plain({{"a", text}})));
    LibraryIndex index(Index());
    index.Update({QString::fromStdString(dir.File("long"))});
    const QString whole = QString::fromStdString(text).trimmed();
    EXPECT_EQ(index.Search(whole).size(), 1u);
    EXPECT_EQ(index.Search(whole.chopped(1) + u'#').size(), 0u);
}

// The index's folder reached through a link (a cache folder on another
// disk) is used as the folder it is.
TEST_F(LibraryTest, AnIndexInALinkedFolderWorks) {
    const std::string real = dir.File("real-cache");
    std::filesystem::create_directories(real);
    ASSERT_EQ(symlink(real.c_str(), dir.File("linked-cache").c_str()), 0);
    std::filesystem::create_directories(dir.File("books"));
    WriteFile(dir.File("books/a.qbx"), BuildDocument(Plain({{"a", "ALPHA here"}})));
    LibraryIndex index(QString::fromStdString(dir.File("linked-cache/library.sqlite")));
    index.Update({QString::fromStdString(dir.File("books"))});
    EXPECT_EQ(index.Search(QStringLiteral("alpha")).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(real + "/library.sqlite"));
}

// The index's name holding a link (to a file elsewhere, or dangling) or a
// FIFO is refused: nothing is written, made private or waited on through it.
TEST_F(LibraryTest, AnIndexNameThatIsALinkOrAFifoIsRefused) {
    const std::string elsewhere = dir.File("elsewhere.txt");
    WriteFile(elsewhere, "keep me");
    chmod(elsewhere.c_str(), 0644);
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a link to a file elsewhere", [&](const std::string& p) { symlink(elsewhere.c_str(), p.c_str()); }},
        {"a dangling link", [&](const std::string& p) { symlink(dir.File("nowhere").c_str(), p.c_str()); }},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string("index-") + std::to_string(&c - cases));
        c.make(path);
        EXPECT_THROW(LibraryIndex(QString::fromStdString(path)), LibraryError);
    }
    EXPECT_EQ(ReadFileBytes(elsewhere), "keep me");
    struct stat st {};
    stat(elsewhere.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("nowhere"))));
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// The window searches while qbxtool (or the window's worker) indexes: two
// connections to one index, neither waiting for the other to finish.
TEST_F(LibraryTest, OneConnectionSearchesWhileAnotherIndexes) {
    Write("first.qbx", Plain({{"first", "STEADY"}}));
    LibraryIndex reader(Index());
    reader.Update({Folder()});
    for (int i = 0; i < 40; ++i) Write("more" + std::to_string(i) + ".qbx", Plain({{"more", std::string(20000, 'x')}}));
    std::atomic<bool> done{false};
    std::string failure;
    std::thread writer([&] {
        try {
            LibraryIndex index(Index());
            index.Update({Folder()});
        } catch (const std::exception& e) {
            failure = e.what();
        }
        done = true;
    });
    int searches = 0;
    while (!done) {
        EXPECT_EQ(reader.Search(QStringLiteral("STEADY")).size(), 1u);
        ++searches;
    }
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_GT(searches, 0);
    EXPECT_EQ(reader.Search(QStringLiteral("xx")).size(), 40u);
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// The window passes the encoding the user chose for a document; the titles
// decide for the others.
TEST_F(LibraryTest, TheChosenEncodingReadsTheDocument) {
    Write("chosen.qbx", Plain({{"title", "床前明月光"}}));
    Write("auto.qbx", Plain({{"title", "床前明月光"}}));
    LibraryIndex index(Index());
    const QString chosen = QFileInfo(QString::fromStdString(Book("chosen.qbx"))).absoluteFilePath();
    index.EncodingOf = [&](const QString& path) {
        return path == chosen ? EncodingChoice::Big5 : EncodingChoice::Auto;
    };
    index.Update({Folder()});
    const std::vector<LibraryHit> hits = index.Search(QStringLiteral("明月"));
    ASSERT_EQ(hits.size(), 1u);  // read as Big5, the GB18030 text is other characters
    EXPECT_TRUE(hits[0].document.endsWith(QLatin1String("auto.qbx")));
}

}  // namespace
}  // namespace qbx
