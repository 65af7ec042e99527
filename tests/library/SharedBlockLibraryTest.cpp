// Nodes that share one body add its text to the index once.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <filesystem>

#include "library/LibraryIndex.h"
#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

TEST(SharedBlockLibraryTest, ABodySharedByManyNodesIsIndexedOnce) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("books"));
    // 2 MB of text that compresses badly, 30 nodes pointing at it: 60 MB of
    // text, and more of index, if each were read.
    std::string body(2 << 20, ' ');
    uint32_t seed = 1;
    for (char& ch : body) ch = char('a' + (seed = seed * 1103515245 + 12345) % 26);
    WriteFile(dir.File("books/shared.qbx"), SharedBodyDocument(30, body));
    const QString indexPath = QString::fromStdString(dir.File("library.sqlite"));
    {
        LibraryIndex index(indexPath);
        index.Update({QString::fromStdString(dir.File("books"))});
        EXPECT_FALSE(index.Search(QString::fromStdString(body.substr(1000, 8))).empty());
    }
    EXPECT_LT(QFileInfo(indexPath).size(), 6 * qint64(body.size()));
}

// A body too large to index leaves its title, counted among the articles that
// could not be read; the other documents are indexed all the same.
TEST(SharedBlockLibraryTest, ABodyTooLargeToIndexLeavesItsTitle) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("books"));
    WriteFile(dir.File("books/huge.qbx"), HugeBodyDocument((16u << 20) + 1));
    WriteFile(dir.File("books/small.qbx"), BuildDocument({.nodes = {{.title = "small", .body = "findable words"}}}));
    LibraryIndex index(QString::fromStdString(dir.File("library.sqlite")));
    index.Update({QString::fromStdString(dir.File("books"))});
    EXPECT_EQ(index.Search(QStringLiteral("findable")).size(), 1u);
    EXPECT_EQ(index.Search(QStringLiteral("huge")).size(), 1u);  // its title
    bool reported = false;
    for (const LibraryDocument& d : index.Documents())
        reported |=
            d.path.endsWith(QStringLiteral("huge.qbx")) && d.reason.contains(QStringLiteral("could not be read"));
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace qbx
