#include "text/BranchExport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/QbxCatalog.h"
#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

TEST(BranchExportTest, SafeFileNames) {
    const struct {
        std::string title;
        std::string safe;
    } cases[] = {
        {"a:b?c", "a_b_c"},    {"\"*/:<>?\\|", "_________"},
        {"\xB0\x5C", "\xB0_"},  // a double-byte character whose second byte is a backslash
        {"\xB0\x7C", "\xB0_"}, {"plain name.txt", "plain name.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.title), c.safe) << c.title;
    const struct {
        std::string title;
        TextEncoding encoding;
        std::string name;
    } names[] = {
        {"", TextEncoding::Gb18030, "_"},
        {".", TextEncoding::Gb18030, "_"},
        {"..", TextEncoding::Big5, "_"},
        {"\xD6\xD0:\xCE\xC4", TextEncoding::Gb18030, "中_文"},
        // Big5's 許 is B3 5C: decoded first, its second byte is no backslash.
        {"\xB3\x5C:\xA4\xE5", TextEncoding::Big5, "許_文"},
        {"\xE4\xB8\xAD/x", TextEncoding::Utf8, "中_x"},
    };
    for (const auto& n : names) EXPECT_EQ(ExportName(n.title, n.encoding), n.name) << n.title;
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// Children that all point at one body: it is written once, the others are
// named as damaged, and the export goes on.
TEST(BranchExportTest, ABodySharedByManyNodesIsWrittenOnce) {
    testing::TempDir dir;
    const std::string body(100000, 'b');
    testing::WriteFile(dir.File("shared.qbx"), testing::SharedBodyBranchDocument(20, body));
    const DocumentSession session(QbxDocument::OpenFile(dir.File("shared.qbx"), 0));
    std::filesystem::create_directory(dir.File("out"));
    const std::vector<std::string> failures = ExportBranch(session, 0, dir.File("out"));
    EXPECT_EQ(failures.size(), 19u);
    if (!failures.empty()) EXPECT_NE(failures[0].find("shares its stored bytes"), std::string::npos) << failures[0];
    uintmax_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out"))) written += entry.file_size();
    EXPECT_EQ(written, body.size());
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// Siblings that share a title are all written, under distinct names; so are
// folders that share one, each with its own articles.
TEST(BranchExportTest, SiblingsThatShareATitleAreAllWritten) {
    testing::TempDir dir;
    testing::WDocument doc;
    doc.nodes = {
        testing::WNode{.title = "top", .icon = 1},
        testing::WNode{.title = "same", .depth = 1, .contentFormat = 3, .body = "first"},
        testing::WNode{.title = "same", .depth = 1, .contentFormat = 3, .body = "second"},
        testing::WNode{.title = "box", .depth = 1, .icon = 1},
        testing::WNode{.title = "in", .depth = 2, .contentFormat = 3, .body = "box one"},
        testing::WNode{.title = "box", .depth = 1, .icon = 1},
        testing::WNode{.title = "in", .depth = 2, .contentFormat = 3, .body = "box two"},
    };
    testing::WriteFile(dir.File("same.qbx"), testing::BuildDocument(doc));
    const DocumentSession session(QbxDocument::OpenFile(dir.File("same.qbx"), 0));
    std::filesystem::create_directory(dir.File("out"));
    EXPECT_TRUE(ExportBranch(session, 0, dir.File("out")).empty());
    const struct {
        const char* file;
        const char* text;
    } written[] = {
        {"same.txt", "first"}, {"same-2.txt", "second"}, {"box/in.txt", "box one"}, {"box-2/in.txt", "box two"}};
    for (const auto& w : written)
        EXPECT_EQ(testing::ReadFileBytes(dir.File(std::string("out/") + w.file)), w.text) << w.file;
}

}  // namespace
}  // namespace qbx
