// The index keeps no copy of the text: what it finds is read from the
// documents, a removed document's words leave the file, and the file stays
// small beside the text it covers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <random>

#include "library/LibraryIndex.h"
#include "support/IndexCandidates.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Articles(const std::vector<std::string>& bodies) {
    WDocument doc;
    for (size_t i = 0; i < bodies.size(); ++i)
        doc.nodes.push_back({.title = "article " + std::to_string(i), .body = Gbk(bodies[i])});
    return doc;
}

class LibraryLeanTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir.File("books")); }
    QString Folder() const { return QString::fromStdString(dir.File("books")); }
    QString Index() const { return QString::fromStdString(dir.File("library.sqlite")); }
    QString Book(const std::string& name) const { return QString::fromStdString(dir.File("books/" + name)); }
    void Write(const std::string& name, const WDocument& doc) {
        WriteFile(dir.File("books/" + name), BuildDocument(doc));
    }
    void SetTime(const std::string& name, time_t when) const {
        const utimbuf times{when, when};
        utime(dir.File("books/" + name).c_str(), &times);
    }
    QByteArray IndexBytes() const {
        QByteArray all;
        for (const char* suffix : {"", "-journal", "-wal"}) {
            QFile f(Index() + QLatin1String(suffix));
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    TempDir dir;
};

// Pairs of a letter and a rare character that no other document holds.
const char* const kMarks[] = {"j鼗", "k鼙", "q鼹", "x黧"};

std::string Marked(const std::string& word) {
    std::string s;
    for (int i = 0; i < 500; ++i) s += word + " " + kMarks[i % 4] + " ";
    return s;
}

// The other documents stay findable; the removed one's words leave the
// file (its title's bytes with them: deleted records are overwritten),
// whether a run over the folder or a watcher's report drops it.
TEST_F(LibraryLeanTest, ARemovedDocumentsWordsLeaveTheIndexFile) {
    for (const bool byWatcher : {false, true}) {
        SCOPED_TRACE(byWatcher ? "reported by a watcher" : "a run over the folder");
        std::filesystem::remove_all(dir.File("books"));
        std::filesystem::create_directories(dir.File("books"));
        QFile::remove(Index());
        WDocument gone = Articles({Marked("GONEWORD")});
        gone.nodes[0].title = "GONETITLE";
        Write("gone.qbx", gone);
        for (int i = 0; i < 20; ++i) Write("stay" + std::to_string(i) + ".qbx", Articles({"STAYWORD here"}));
        LibraryIndex index(Index());
        index.Update({Folder()});
        for (const char* mark : kMarks) ASSERT_EQ(IndexCandidates(Index(), QString::fromUtf8(mark)).size(), 1u) << mark;
        ASSERT_TRUE(IndexBytes().contains("GONETITLE"));

        std::filesystem::remove(dir.File("books/gone.qbx"));
        if (byWatcher)
            index.UpdatePaths({Book("gone.qbx")});
        else
            index.Update({Folder()});
        for (const char* mark : kMarks) EXPECT_TRUE(IndexCandidates(Index(), QString::fromUtf8(mark)).empty()) << mark;
        EXPECT_FALSE(IndexBytes().contains("GONETITLE"));
        EXPECT_TRUE(index.Search(QStringLiteral("GONEWORD")).empty());
        EXPECT_EQ(index.Search(QStringLiteral("STAYWORD")).size(), 20u);
    }
}

// A document changed on disk after it was indexed: a search reads it again
// before answering, so its hits and snippets are the new text's, never the
// old one's. With the same size and time (the index cannot tell), the hits
// are still checked against the text on disk.
TEST_F(LibraryLeanTest, HitsAreCheckedAgainstTheDocumentOnDisk) {
    Write("a.qbx", Articles({"the needle OLDTEXT", "nothing"}));
    LibraryIndex index(Index());
    index.Update({Folder()});
    ASSERT_EQ(index.Search(QStringLiteral("needle")).size(), 1u);

    Write("a.qbx", Articles({"nothing", "a needle NEWTEXT in the second"}));
    SetTime("a.qbx", time(nullptr) + 10);
    EXPECT_TRUE(index.Search(QStringLiteral("OLDTEXT"), -1, LibraryIndex::Changed::AsIndexed).empty())
        << "as indexed, the index's candidate is checked against the document as it is now";
    EXPECT_TRUE(index.Search(QStringLiteral("needle"), -1, LibraryIndex::Changed::AsIndexed).empty())
        << "the article that held it no longer does, and the index does not know the one that does now";
    const std::vector<LibraryHit> hits = index.Search(QStringLiteral("needle"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].index, 1);
    EXPECT_EQ(hits[0].snippet, QStringLiteral("a needle NEWTEXT in the second"));
    EXPECT_TRUE(index.IsCurrent(Book("a.qbx"))) << "read again by the search";
    EXPECT_TRUE(index.Search(QStringLiteral("OLDTEXT")).empty());
    EXPECT_EQ(index.Search(QStringLiteral("NEWTEXT")).size(), 1u);

    // The same size and time: the words are the index's, the text the file's.
    struct stat st {};
    stat(dir.File("books/a.qbx").c_str(), &st);
    Write("a.qbx", Articles({"nothing", "a noodle NEWTEXT in the second"}));
    ASSERT_EQ(QFileInfo(Book("a.qbx")).size(), st.st_size);
    SetTime("a.qbx", st.st_mtime);
    ASSERT_TRUE(index.IsCurrent(Book("a.qbx")));
    EXPECT_TRUE(index.Search(QStringLiteral("needle")).empty());
}

// Chinese text as code page 936 (2 bytes a character): words of one to three
// of the 300 commonest characters, from a vocabulary of 1,000, the common
// words far more often.
std::string Prose(std::mt19937& random, size_t bytes) {
    static const std::vector<std::string> words = [] {
        std::mt19937 r(7);
        std::vector<std::string> v;
        for (int w = 0; w < 1000; ++w) {
            std::string word;
            for (int c = 0, n = 1 + int(r() % 3); c < n; ++c) {
                const int k = int(r() % 300);
                word += char(0xB0 + k / 94);
                word += char(0xA1 + k % 94);
            }
            v.push_back(word);
        }
        return v;
    }();
    std::string s;
    while (s.size() < bytes) {
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        s += words[std::min(size_t(std::pow(double(words.size()), u)) - 1, words.size() - 1)];
    }
    return s;
}

TEST_F(LibraryLeanTest, TheIndexIsSmallBesideTheTextItCovers) {
    std::mt19937 random(29);
    size_t textBytes = 0;
    for (int d = 0; d < 2; ++d) {
        WDocument doc;
        for (int i = 0; i < 20; ++i) {
            std::string body = Prose(random, 32 * 1024);
            textBytes += body.size();
            doc.nodes.push_back({.title = "t" + std::to_string(i), .body = std::move(body)});
        }
        Write("d" + std::to_string(d) + ".qbx", doc);
    }
    LibraryIndex index(Index());
    index.Update({Folder()});
    EXPECT_EQ(index.Search(QString::fromUtf8("啊")).size(), 40u);  // the commonest character
    // Beyond the empty tables' pages (a few hundred KB, whatever the library):
    // a copy of the text alone would take 1.5 times its size (UTF-8).
    const qint64 empty = LibraryIndex(QString::fromStdString(dir.File("empty.sqlite"))).FileSize();
    EXPECT_LE(double(index.FileSize() - empty), 0.5 * double(textBytes))
        << index.FileSize() << " bytes of index (" << empty << " when empty) for " << textBytes << " bytes of text";
}

}  // namespace
}  // namespace qbx
