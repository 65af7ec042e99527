/*
 * Checks that a document built by the test writer reads back as written: header texts, numbers and
 * dates, catalog text, bodies in each content format, node records and passwords, attachment
 * lists, their data and extraction. It also checks opening a missing file and sharing an open one.
 * Open builds the bytes, writes them to a fresh numbered file and opens it. When a WLayout is
 * passed, the writer records in it where each node record, attachment list and data block went,
 * and the tests read at those positions.
 */
#include <gtest/gtest.h>

#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "document/QbxError.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

class ReaderTest : public ::testing::Test {
protected:
    std::shared_ptr<QbxDocument> Open(const WDocument& doc, WLayout* layout = nullptr) {
        const std::string path = dir.File("doc" + std::to_string(++count) + ".qbx");
        WriteFile(path, BuildDocument(doc, layout));
        auto obj = QbxDocument::OpenFile(path, 0);
        EXPECT_TRUE(obj);
        return obj;
    }
    static QbxCatalog Catalog(const QbxDocument& obj) {
        RawCatalog raw = obj.ReadCatalog();
        return BuildCatalog(std::move(raw.Text), raw.Entries);
    }
    static std::string Body(const QbxDocument& obj, int32_t pos) {
        const Bytes body = obj.ReadBody(obj.ReadNode(pos));
        return {body.begin(), body.end()};
    }
    TempDir dir;
    int count = 0;
};

// The 12-byte password and the 16-byte author fill their fields with no NUL, so reading must stop
// at the field width. Bookmark 9 and both dates are not set here, so the expected values are the
// ones the writer fills in.
TEST_F(ReaderTest, HeaderFieldsAreDescrambled) {
    WDocument full;
    full.password = "123456789012";    // all 12 bytes, no NUL
    full.author = "ABCDEFGHIJKLMNOP";  // all 16 bytes
    full.bookmarks[2] = 0;
    auto obj = Open(full);
    EXPECT_EQ(obj->PasswordText(), "123456789012");
    EXPECT_EQ(obj->AuthorText(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(obj->Header().Bookmarks[2], 0);
    EXPECT_EQ(obj->Header().Bookmarks[9], -1);
    EXPECT_DOUBLE_EQ(obj->Header().BuildDate, 44000.5);
    EXPECT_DOUBLE_EQ(obj->Header().EditDate, 45100.75);

    WDocument none;
    none.password = std::string("\0secret", 7);  // first byte 0: no password
    EXPECT_EQ(Open(none)->PasswordText(), "");
}

// The catalog text is empty while the head declares 5 entries. No entries are returned, but Head
// keeps the declared count.
TEST_F(ReaderTest, EmptyTextMeansAnEmptyCatalogWhateverTheEntryCount) {
    WDocument doc;
    doc.nodes.push_back({.title = "A"});
    doc.catalogText = "";
    doc.entryCount = 5;
    auto obj = Open(doc);
    const RawCatalog raw = obj->ReadCatalog();
    EXPECT_TRUE(raw.Text.empty());
    EXPECT_TRUE(raw.Entries.empty());
    EXPECT_EQ(raw.Head.EntryCount, 5);
}

// The same text is stored under formats 0 to 5, -1 and 99, and each must read back unchanged
// rather than raise.
TEST_F(ReaderTest, BodiesOfEveryContentFormat) {
    const std::string text = "line one\r\nline two + 3 tail";  // length 4k + 3: the tail stays plain
    WDocument doc;
    for (int32_t format : {0, 1, 2, 3, 4, 5, -1, 99})
        doc.nodes.push_back({.title = "f" + std::to_string(format), .contentFormat = format, .body = text});
    WLayout layout;
    auto obj = Open(doc, &layout);
    for (size_t i = 0; i < doc.nodes.size(); ++i)
        EXPECT_EQ(Body(*obj, layout.nodePos[i]), text) << "format " << doc.nodes[i].contentFormat;
}

// The format 5 raw block comes back byte for byte. The format 3 block reads as its stream's text
// alone, with the four bytes after the stream dropped.
TEST_F(ReaderTest, StoredBytesOfUnknownFormatsAreReturnedAsStored) {
    WDocument doc;
    doc.nodes.push_back({.title = "raw", .contentFormat = 5, .rawBodyBlock = std::string("\x01\x02\x03\x04\x05", 5)});
    doc.nodes.push_back({.title = "z", .contentFormat = 3, .rawBodyBlock = CompressedBlock("exactly") + "JUNK"});
    WLayout layout;
    auto obj = Open(doc, &layout);
    EXPECT_EQ(Body(*obj, layout.nodePos[0]), std::string("\x01\x02\x03\x04\x05", 5));
    EXPECT_EQ(Body(*obj, layout.nodePos[1]), "exactly");
}

// The fields are at full width (16, 52 and 12 bytes), and the key has its top bit set.
// ReadNodePassword reads a password straight from a record position and gives "" when a node has
// none.
TEST_F(ReaderTest, NodeFieldsAtFullWidthAndPasswordReadAside) {
    WDocument doc;
    doc.nodes.push_back({.title = "full",
                         .author = "0123456789abcdef",
                         .keyword = std::string(52, 'k'),
                         .password = "pw_twelve_12",
                         .key = 0x80000001});
    doc.nodes.push_back({.title = "plain", .author = "someone", .keyword = "key word"});
    WLayout layout;
    auto obj = Open(doc, &layout);
    const NodeRecord plain = obj->ReadNode(layout.nodePos[1]);
    EXPECT_EQ(obj->ReadNodePassword(layout.nodePos[0]), "pw_twelve_12");
    EXPECT_EQ(FieldText(plain.Author), "someone");
    EXPECT_EQ(FieldText(plain.Keyword), "key word");
    EXPECT_EQ(obj->ReadNodePassword(layout.nodePos[1]), "");
    const NodeRecord full = obj->ReadNode(layout.nodePos[0]);
    EXPECT_EQ(FieldText(full.Author), "0123456789abcdef");
    EXPECT_EQ(FieldText(full.Keyword), std::string(52, 'k'));
    EXPECT_EQ(FieldText(full.Password), "pw_twelve_12");
    // A node with neither body nor attachments reads with ContentFlag 0 and AttachPos 0.
    EXPECT_EQ(full.ContentFlag, 0);
    EXPECT_EQ(full.AttachPos, 0);
}

TEST_F(ReaderTest, AttachmentListItems) {
    WDocument doc;
    WNode n{.title = "files"};
    n.attachments = {
        {.name = "a.txt", .content = std::string(1023, 'a')},
        {.name = "b.htm", .content = std::string(1024, 'b')},
        {.name = "c.tar.gz", .content = std::string(1536, 'c'), .key = 0x80000000},
        {.name = "noext", .content = std::string(2560, 'd'), .key = 0xFFFFFFFF},
        {.name = "seven.b", .content = "7"},  // 7-byte name: 4 scrambled, 3 plain
        {.name = std::string(255, 'n'), .content = ""},
        {.name = Gbk("图片.jpg"), .content = "jpeg", .saveTime = 45000.0, .size = 4096},
    };
    doc.nodes.push_back(n);
    WLayout layout;
    auto obj = Open(doc, &layout);
    const NodeRecord record = obj->ReadNode(layout.nodePos[0]);
    ASSERT_EQ(record.AttachPos, layout.attachPos[0]);
    const auto items = obj->ReadAttachments(record.AttachPos);
    ASSERT_EQ(items.size(), n.attachments.size());
    // 1023 reads as "1023 Bytes" and 1024 as "1 KB". Both 1536 and 2560 read as "2 KB", so halves
    // are not always rounded up. Item 6 shows "4 KB" from its declared Size, not from its 4 data
    // bytes. Extension starts at the last dot: c.tar.gz gives ".gz".
    const struct {
        const char* size;
        const char* ext;
    } expected[] = {{"1023 Bytes", ".txt"}, {"1 KB", ".htm"}, {"2 KB", ".gz"}, {"2 KB", ""},
                    {"1 Bytes", ".b"},      {"0 Bytes", ""},  {"4 KB", ".jpg"}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Name, n.attachments[i].name) << i;
        EXPECT_EQ(items[i].SizeText, expected[i].size) << i;
        EXPECT_EQ(items[i].Extension, expected[i].ext) << i;
        EXPECT_EQ(items[i].Key, n.attachments[i].key) << i;
        // DataPos must be where the writer put each block, and the bytes read there must equal the
        // content.
        EXPECT_EQ(items[i].DataPos, layout.dataPos[0][i]) << i;
        EXPECT_EQ(obj->ReadAttachmentData(items[i]),
                  std::vector<uint8_t>(n.attachments[i].content.begin(), n.attachments[i].content.end()))
            << i;
    }
    EXPECT_EQ(items[6].Size, 4096);
    EXPECT_DOUBLE_EQ(items[6].SaveTime, 45000.0);
}

// Writing 5000 bytes and then 5 bytes to one path must leave only "short", so extraction replaces
// the file rather than overwriting its start.
TEST_F(ReaderTest, ExtractingTwiceReplacesTheFile) {
    WDocument doc;
    WNode n{.title = "files"};
    n.attachments = {{.name = "long.txt", .content = std::string(5000, 'L')},
                     {.name = "short.txt", .content = "short"}};
    doc.nodes.push_back(n);
    WLayout layout;
    auto obj = Open(doc, &layout);
    const auto items = obj->ReadAttachments(layout.attachPos[0]);
    ASSERT_EQ(items.size(), 2u);
    const std::string out = dir.File("out.txt");
    obj->ExtractAttachment(out, items[0]);
    obj->ExtractAttachment(out, items[1]);
    EXPECT_EQ(ReadFileBytes(out), "short");
    obj->ExtractAttachment(out, items[1]);
    EXPECT_EQ(ReadFileBytes(out), "short");
}

// The target's folders do not exist. The error must be of kind Io, and its message must name the
// target path.
TEST_F(ReaderTest, ExtractToAnUnwritablePlaceRaises) {
    WDocument doc;
    WNode n{.title = "files"};
    n.attachments = {{.name = "a.txt", .content = "x"}};
    doc.nodes.push_back(n);
    WLayout layout;
    auto obj = Open(doc, &layout);
    const auto items = obj->ReadAttachments(layout.attachPos[0]);
    try {
        obj->ExtractAttachment(dir.File("missing/folder/a.txt"), items.at(0));
        FAIL() << "no error";
    } catch (const QbxError& e) {
        EXPECT_EQ(e.kind(), QbxError::Kind::Io);
        EXPECT_NE(std::string(e.what()).find("missing/folder/a.txt"), std::string::npos);
    }
}

// A missing file gives an empty pointer, not an exception.
TEST_F(ReaderTest, AMissingFileIsNotOpenWithoutRaising) {
    EXPECT_FALSE(QbxDocument::OpenFile(dir.File("nothing-here.qbx"), 0));
}

// Another handle can open the file for reading and writing while the document is open, and the
// document still reads afterwards.
TEST_F(ReaderTest, TheFileStaysReadableAndWritableByOthers) {
    WDocument doc;
    doc.nodes.push_back({.title = "A", .body = "body"});
    WLayout layout;
    auto obj = Open(doc, &layout);
    std::FILE* other = std::fopen(obj->FileName().c_str(), "r+b");
    ASSERT_NE(other, nullptr);
    std::fclose(other);
    EXPECT_EQ(Body(*obj, layout.nodePos[0]), "body");
}

}  // namespace
}  // namespace qbx
