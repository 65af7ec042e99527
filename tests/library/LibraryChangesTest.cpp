// Bringing the index up to date path by path, as the window's watcher and
// qbxtool's search do: a changed document is read again, a gone one removed
// unless its folder is gone too (then it is kept until the folder is back or
// left out of the library).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QFileInfo>
#include <filesystem>

#include "library/LibraryIndex.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Plain(const std::string& body) {
    WDocument doc;
    doc.nodes = {WNode{.title = "t", .body = Gbk(body)}};
    return doc;
}

class LibraryChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.File("books/sub"));
        std::filesystem::create_directories(dir.File("disk"));
    }
    QString Path(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
    // Written with a time later than the last, whatever the clock's resolution.
    void Write(const std::string& name, const std::string& body) {
        WriteFile(dir.File(name), BuildDocument(Plain(body)));
        const utimbuf times{++clock, clock};
        utime(dir.File(name).c_str(), &times);
    }
    size_t Hits(LibraryIndex& index, const char* word) const { return index.Search(QString::fromLatin1(word)).size(); }
    TempDir dir;
    time_t clock = 1700000000;
};

TEST_F(LibraryChangesTest, PathsReportedByAWatcherAreIndexedOrDropped) {
    Write("books/a.qbx", "ALPHA");
    Write("books/b.qbx", "BRAVO");
    Write("books/sub/c.qbx", "CHARLIE");
    WriteFile(dir.File("books/notes.txt"), "not a document");
    LibraryIndex index(Path("library.sqlite"));
    index.Update({Path("books")});

    Write("books/a.qbx", "AMENDED");                                            // changed
    std::filesystem::rename(dir.File("books/b.qbx"), dir.File("books/d.qbx"));  // renamed
    std::filesystem::rename(dir.File("books/sub"), dir.File("books/moved"));    // a folder renamed
    Write("books/new.qbx", "NOVEMBER");                                         // added
    const IndexSummary s =
        index.UpdatePaths({Path("books/a.qbx"), Path("books/b.qbx"), Path("books/d.qbx"), Path("books/sub"),
                           Path("books/moved"), Path("books/new.qbx"), Path("books/notes.txt")});
    EXPECT_EQ(s.indexed, 4);  // a, d, moved/c, new
    EXPECT_EQ(s.removed, 2);  // b, sub/c
    EXPECT_EQ(Hits(index, "ALPHA"), 0u);
    EXPECT_EQ(Hits(index, "AMENDED"), 1u);
    EXPECT_EQ(Hits(index, "NOVEMBER"), 1u);
    ASSERT_EQ(index.Search(QStringLiteral("BRAVO")).size(), 1u);
    EXPECT_EQ(index.Search(QStringLiteral("BRAVO"))[0].document, Path("books/d.qbx"));
    ASSERT_EQ(index.Search(QStringLiteral("CHARLIE")).size(), 1u);
    EXPECT_EQ(index.Search(QStringLiteral("CHARLIE"))[0].document, Path("books/moved/c.qbx"));
    EXPECT_EQ(index.Documents().size(), 4u) << "notes.txt is no document";

    std::filesystem::remove(dir.File("books/new.qbx"));
    EXPECT_EQ(index.UpdatePaths({Path("books/new.qbx")}).removed, 1);
    EXPECT_EQ(Hits(index, "NOVEMBER"), 0u);
}

TEST_F(LibraryChangesTest, ChangedDocumentsAreReadAgainAndAMissingFolderKeepsItsDocuments) {
    Write("books/a.qbx", "ALPHA");
    Write("books/b.qbx", "BRAVO");
    Write("disk/e.qbx", "ECHO");
    LibraryIndex index(Path("library.sqlite"));
    index.Update({Path("books"), Path("disk")});
    EXPECT_EQ(index.RefreshChanged().indexed, 0) << "nothing changed";

    Write("books/a.qbx", "AMENDED");
    std::filesystem::remove(dir.File("books/b.qbx"));
    std::filesystem::rename(dir.File("disk"), dir.File("unplugged"));  // the folder is gone
    const IndexSummary s = index.RefreshChanged();
    EXPECT_EQ(s.indexed, 1);
    EXPECT_EQ(s.removed, 1);
    EXPECT_EQ(Hits(index, "AMENDED"), 1u);
    EXPECT_EQ(Hits(index, "BRAVO"), 0u);
    EXPECT_EQ(Hits(index, "ECHO"), 1u) << "kept while its folder is away";
    EXPECT_EQ(index.UpdatePaths({Path("disk/e.qbx")}).removed, 0);
    index.Update({Path("books"), Path("disk")});
    EXPECT_EQ(Hits(index, "ECHO"), 1u);

    // Back again, and then left out of the library.
    std::filesystem::rename(dir.File("unplugged"), dir.File("disk"));
    EXPECT_EQ(index.RefreshChanged().indexed, 0);
    index.RemoveUnder(Path("disk"));
    EXPECT_EQ(Hits(index, "ECHO"), 0u);
    EXPECT_EQ(Hits(index, "AMENDED"), 1u);
}

}  // namespace
}  // namespace qbx
