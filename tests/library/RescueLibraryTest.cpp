// A damaged document is indexed with what a rescue read finds in it, marked
// as rescued; a document password still keeps it out, and a node password
// still keeps its article's text out.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstring>
#include <filesystem>
#include <map>

#include "library/LibraryIndex.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

TEST(RescueLibraryTest, ACutDocumentIsIndexedAsRescued) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("books"));
    WDocument doc;
    doc.nodes = {{.title = "a", .contentFormat = 3, .body = "Survivingword here"},
                 {.title = "b", .contentFormat = 0, .body = "Guardedword here", .password = "np"},
                 {.title = "c", .contentFormat = 0, .body = "Lostword " + std::string(500, 'x')}};
    const std::string whole = BuildDocument(doc);
    WriteFile(dir.File("books/cut.qbx"), whole.substr(0, whole.size() - 400));
    WDocument locked = doc;
    locked.password = "pw";
    const std::string lockedBytes = BuildDocument(locked);
    WriteFile(dir.File("books/locked.qbx"), lockedBytes.substr(0, lockedBytes.size() - 400));
    std::string badCatalogPos = lockedBytes;  // its header damaged, its password field intact
    const int32_t inside = 0x32;
    std::memcpy(badCatalogPos.data() + 8, &inside, 4);
    WriteFile(dir.File("books/catpos.qbx"), badCatalogPos);

    LibraryIndex index(QString::fromStdString(dir.File("library.sqlite")));
    const IndexSummary summary = index.Update({QString::fromStdString(dir.File("books"))});
    EXPECT_EQ(summary.rescued, 1);
    EXPECT_EQ(summary.passwords, 2);
    EXPECT_EQ(summary.damaged, 0);
    std::map<QString, LibraryDocument> documents;
    for (const LibraryDocument& d : index.Documents()) documents[QFileInfo(d.path).fileName()] = d;
    const LibraryDocument& cut = documents[QStringLiteral("cut.qbx")];
    EXPECT_EQ(cut.state, LibraryDocument::State::Indexed);
    EXPECT_TRUE(cut.rescued);
    EXPECT_TRUE(cut.reason.startsWith(QLatin1String("rescued: articles found: 3; bodies cut: 1;")))
        << cut.reason.toStdString();
    EXPECT_EQ(documents[QStringLiteral("locked.qbx")].state, LibraryDocument::State::Password);
    EXPECT_FALSE(documents[QStringLiteral("locked.qbx")].rescued);
    EXPECT_EQ(documents[QStringLiteral("catpos.qbx")].state, LibraryDocument::State::Password);
    EXPECT_EQ(index.Search(QStringLiteral("Survivingword")).size(), 1u);
    EXPECT_EQ(index.Search(QStringLiteral("Lostword")).size(), 1u);  // what the cut left of it
    EXPECT_TRUE(index.Search(QStringLiteral("Guardedword")).empty());
}

}  // namespace
}  // namespace qbx
