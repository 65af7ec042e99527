// Damaged documents raise QbxError naming the damaged part; nothing is read
// outside the file or a buffer (the sanitizer build checks that too).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "document/QbxDocument.h"
#include "document/QbxError.h"
#include "support/DocumentFileTest.h"
#include "support/DocumentWalk.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Three nodes: a format 0 body, a format 3 body of 3000 bytes and a node with two attachments, so
// the walk reaches bodies and attachment data of more than one kind.
WDocument Sample() {
    WDocument doc;
    doc.author = "someone";
    WNode a{.title = "plain", .contentFormat = 0, .body = "scrambled body text"};
    WNode b{.title = "zipped", .depth = 1, .contentFormat = 3, .body = std::string(3000, 'z')};
    WNode c{.title = "files", .icon = 3};
    c.attachments = {{.name = "page.htm", .content = "<html>hi</html>"}, {.name = "pic.png", .content = "PNG"}};
    doc.nodes = {a, b, c};
    return doc;
}

// Overwrites four bytes at a byte offset in host order; the caller must keep at + 4 within the
// string.
void Put32(std::string& bytes, int64_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

class DamagedDocumentTest : public DocumentFileTest {};

// Every byte of the sample is read by opening it and walking every part, so
// any cut loses something: opening fails, or the walk reports the parts it
// cannot read; every message names the damage.
TEST_F(DamagedDocumentTest, EveryTruncationIsAnErrorThatNamesTheDamage) {
    const std::string good = BuildDocument(Sample());
    {
        const auto whole = QbxDocument::OpenFile(Save(good), 0);
        const WalkResult complete = WalkDocument(*whole);
        // The cut-short runs below mean something only if the whole file walks without errors;
        // gtest streams errors[0] only when this assertion fails, which is when the list is
        // non-empty.
        ASSERT_TRUE(complete.errors.empty()) << complete.errors[0];
    }
    // Every prefix, from empty to one byte short of the whole file.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string path = Save(good.substr(0, cut));
        std::vector<std::string> errors;
        // Opening may throw, or the walk may collect errors; both end up in one list, and each
        // entry must say damaged document.
        try {
            errors = WalkDocument(*QbxDocument::OpenFile(path, 0)).errors;
        } catch (const QbxError& e) {
            errors.push_back(e.what());
        }
        ASSERT_FALSE(errors.empty()) << "a document cut short read as if whole";
        for (const std::string& e : errors) EXPECT_NE(e.find("damaged document"), std::string::npos) << e;
    }
}

TEST_F(DamagedDocumentTest, DamagedFieldsRaiseErrorsThatNameThePart) {
    WLayout l;
    const std::string good = BuildDocument(Sample(), &l);
    // Offsets of the fields the cases overwrite, all taken from the layout the writer reports, at
    // fixed distances into node records and the attachment table.
    const int64_t bodyLength = l.nodePos[0] + 104;
    const int64_t zippedBody = l.nodePos[1] + 104 + 4;
    const int64_t table = l.attachPos[2];
    const int64_t entry0 = table + 4;
    // Entry 0's data position lies past the table's 4-byte count and 25 bytes of the entry, 8 of
    // which are the name.
    const int64_t dataPos0 = entry0 + 1 + 8 + 8 + 4 + 4;  // name "page.htm" is 8 bytes
    // Values such as 0x7FFFFFFF point far past the end, while 0xFFFFFFFF and 0x80000000 read as
    // negative in a signed 32-bit field; each message is a fragment that at least one error must
    // contain.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* message;
    } cases[] = {
        {"catalog beyond the end", [&](std::string& b) { Put32(b, 8, 0x7FFFFFF0); }, "catalog at position"},
        {"negative catalog position", [&](std::string& b) { Put32(b, 8, 0xFFFFFFF0); }, "catalog has a negative"},
        {"huge catalog text", [&](std::string& b) { Put32(b, l.catalogPos + 12, 0x7FFFFFFF); }, "catalog text"},
        {"negative text length", [&](std::string& b) { Put32(b, l.catalogPos + 12, 0xFFFFFFFF); }, "negative length"},
        {"huge entry count", [&](std::string& b) { Put32(b, l.catalogPos + 8, 0x7FFFFFFF); }, "entry array"},
        {"negative entry count", [&](std::string& b) { Put32(b, l.catalogPos + 8, 0x80000000); }, "entry count"},
        {"node beyond the end", [&](std::string& b) { Put32(b, static_cast<int64_t>(b.size()) - 24, 0x7FFFFF00); },
         "node record"},
        {"negative body length", [&](std::string& b) { Put32(b, bodyLength, 0xFFFFFFFF); }, "negative length"},
        {"huge body length", [&](std::string& b) { Put32(b, bodyLength, 0x7FFFFFFF); }, "runs past the end"},
        {"garbage zlib", [&](std::string& b) { Put32(b, zippedBody + 4, 0xDEADBEEF); }, "invalid"},
        {"body declaring 4 GiB", [&](std::string& b) { Put32(b, zippedBody, 0xFFFFFFFF); }, "declares 4294967295"},
        {"huge attachment count", [&](std::string& b) { Put32(b, table, 0x7FFFFFFF); }, "of 2147483647 runs past"},
        {"attachment data beyond the end", [&](std::string& b) { Put32(b, dataPos0, 0x7FFFFFFF); }, "page.htm"},
        {"negative attachment data position", [&](std::string& b) { Put32(b, dataPos0, 0xFFFFFFFF); },
         "negative position"},
        {"attachment block shorter than 4 bytes", [&](std::string& b) { Put32(b, l.dataPos[2][0], 2); },
         "shorter than its 4-byte length"},
    };
    // Each case damages a fresh copy of the good bytes, so damages never add up.
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const WalkResult r = WalkDocument(*QbxDocument::OpenFile(Save(bytes), 0));
        ASSERT_FALSE(r.errors.empty()) << c.name;
        bool named = false;
        for (const std::string& e : r.errors) named |= e.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.name << ": " << r.errors.front();
    }
}

TEST_F(DamagedDocumentTest, AnAttachmentDeclaringFourGiBIsRefusedWithoutAllocatingIt) {
    WDocument doc;
    WNode n{.title = "bomb"};
    // The block's first four bytes become 0xFFFFFFFF before it is scrambled and stored raw, so
    // opening and listing succeed and only reading the data meets the declared size.
    std::string block = CompressedBlock("small");
    Put32(block, 0, 0xFFFFFFFF);
    ScrambleBytes(0x1234ABCD, block);
    n.attachments = {{.name = "bomb.bin", .content = "", .rawBlock = block}};
    doc.nodes.push_back(n);
    WLayout l;
    const auto obj = QbxDocument::OpenFile(Save(BuildDocument(doc, &l)), 0);
    const auto items = obj->ReadAttachments(l.attachPos[0]);
    EXPECT_THROW(obj->ReadAttachmentData(items[0]), QbxError);
    // A failed extraction writes nothing.
    const std::string target = dir.File("kept.txt");
    WriteFile(target, "keep me");
    EXPECT_THROW(obj->ExtractAttachment(target, items[0]), QbxError);
    EXPECT_EQ(ReadFileBytes(target), "keep me");
}

TEST_F(DamagedDocumentTest, FilesTooShortForAHeaderOrAnOffsetBeyondTheEnd) {
    // An empty file, 119 zero bytes, and a 500-byte file read from offset 400 or 501 must each
    // fail when opened.
    EXPECT_THROW(QbxDocument::OpenFile(Save(""), 0), QbxError);
    EXPECT_THROW(QbxDocument::OpenFile(Save(std::string(119, '\0')), 0), QbxError);
    EXPECT_THROW(QbxDocument::OpenFile(Save(std::string(500, '\0')), 400), QbxError);
    EXPECT_THROW(QbxDocument::OpenFile(Save(std::string(500, '\0')), 501), QbxError);
}

// A zeroed header garbles the password field into one that looks set: the
// opening says damaged (so a rescue is offered) instead of asking for it.
TEST_F(DamagedDocumentTest, AZeroedHeaderIsDamageNotAPassword) {
    std::string bytes = BuildDocument(Sample());
    // Only the first kHeaderSize bytes are zeroed; the rest of the document stays intact.
    std::fill(bytes.begin(), bytes.begin() + kHeaderSize, '\0');
    // Open reports through OpenResult instead of throwing: CannotRead, marked damaged, with a
    // message naming the header.
    const OpenResult result = QbxDocument::Open(Save(bytes), 0);
    EXPECT_EQ(result.status, OpenResult::Status::CannotRead);
    EXPECT_TRUE(result.damaged);
    EXPECT_NE(result.message.find("inside the header"), std::string::npos) << result.message;
}

// Three hundred rounds of four pseudo-random byte changes each; a QbxError is caught, and any
// other exception or crash fails the test.
TEST_F(DamagedDocumentTest, RandomByteFlipsNeverCrash) {
    const std::string good = BuildDocument(Sample());
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1664525 + 1013904223;
            bytes[seed % bytes.size()] = static_cast<char>(seed >> 24);
        }
        try {
            WalkDocument(*QbxDocument::OpenFile(Save(bytes), 0));
        } catch (const QbxError&) {
        }
    }
}

}  // namespace
}  // namespace qbx
