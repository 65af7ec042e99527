// Documents whose structure lies cost no more than their size justifies:
// blocks several entries point at are read once, declared lengths are not
// believed up front, and bodies too large to hold are refused, never bad_alloc.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "document/BlockLedger.h"
#include "document/BodyStream.h"
#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "document/QbxError.h"
#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Each case claims on a fresh copy of the two-claim ledger, so no case sees another's claim. Claim
// returns the holder it collides with, or "" when the range is free. A range covers offset to
// offset + length − 1, so {149, 10} hits the first block's last byte, while {154, 146} ends at
// 299, one byte short of the second block. {50, 400} covers both blocks, and the first holder is
// the one expected.
TEST(BlockLedgerTest, ABlockSharingAnyByteWithAnEarlierOneIsRefused) {
    struct Case {
        const char* name;
        StoredBlock block;
        const char* owner;  // who already holds some of it; "" when it is free
    };
    BlockLedger ledger;
    ASSERT_EQ(ledger.Claim({100, 50}, "first"), "");   // 100..149
    ASSERT_EQ(ledger.Claim({300, 10}, "second"), "");  // 300..309
    const Case cases[] = {
        {"the same block again", {100, 50}, "first"}, {"inside another", {120, 4}, "first"},
        {"over another's start", {90, 20}, "first"},  {"over another's end", {149, 10}, "first"},
        {"around two", {50, 400}, "first"},           {"over the second's start", {299, 2}, "second"},
        {"just before the first", {96, 4}, ""},       {"just after the first", {150, 4}, ""},
        {"between, touching both", {154, 146}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockLedger copy = ledger;
        EXPECT_EQ(copy.Claim(c.block, "new"), c.owner);
    }
}

// The record positions of a document's nodes, in catalog order.
std::vector<int32_t> NodePositions(const QbxDocument& doc) {
    RawCatalog raw = doc.ReadCatalog();
    const QbxCatalog catalog = BuildCatalog(std::move(raw.Text), raw.Entries);
    std::vector<int32_t> positions;
    for (const CatalogNode& n : catalog.Nodes) positions.push_back(n.NodePos);
    return positions;
}

// Writes each document to its own numbered file in a temporary folder and opens it, so several
// documents can be open within one test.
class HostileDocumentTest : public ::testing::Test {
protected:
    std::shared_ptr<QbxDocument> Open(const std::string& bytes) {
        const std::string path = dir.File("d" + std::to_string(++count) + ".qbx");
        WriteFile(path, bytes);
        return QbxDocument::OpenFile(path, 0);
    }
    TempDir dir;
    int count = 0;
};

// All 500 entries point at one 100000-byte block. The first read returns all of it. Every later
// entry must be refused as Damaged, naming f0.txt as the entry that read the block first, and
// extracting that entry must fail too.
TEST_F(HostileDocumentTest, AttachmentsSharingOneBlockReadItOnce) {
    const std::string content(100000, 'c');
    const auto doc = Open(SharedAttachmentDocument(500, content));
    const NodeRecord node = doc->ReadNode(NodePositions(*doc).front());
    const std::vector<AttachmentEntry> items = doc->ReadAttachments(node.AttachPos);
    ASSERT_EQ(items.size(), 500u);
    EXPECT_EQ(doc->ReadAttachmentData(items[0]).size(), content.size());
    for (size_t i = 1; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            doc->ReadAttachmentData(items[i]);
            FAIL() << "a shared block was read again";
        } catch (const QbxError& e) {
            EXPECT_EQ(e.kind(), QbxError::Kind::Damaged);
            EXPECT_NE(std::string(e.what()).find("shares its stored bytes with the data of attachment \"f0.txt\""),
                      std::string::npos)
                << e.what();
        }
        EXPECT_THROW(doc->ExtractAttachment(dir.File("out.txt"), items[i]), QbxError);
    }
}

TEST_F(HostileDocumentTest, ABodyAnotherNodeAlreadyClaimedIsDamaged) {
    const auto doc = Open(SharedBodyDocument(3, "body"));
    const std::vector<int32_t> positions = NodePositions(*doc);
    ASSERT_EQ(positions.size(), 3u);
    BlockLedger ledger;
    // The ledger carries claims from one node to the next. The second node's body covers the bytes
    // the first already claimed, so ClaimBody throws.
    doc->ClaimBody(doc->ReadNode(positions[0]), ledger);
    EXPECT_THROW(doc->ClaimBody(doc->ReadNode(positions[1]), ledger), QbxError);
    // Across nodes, an attachment another node's entry already used is marked.
    std::vector<AttachmentEntry> first = doc->ReadAttachments(doc->ReadNode(positions[0]).AttachPos);
    std::vector<AttachmentEntry> second = doc->ReadAttachments(doc->ReadNode(positions[2]).AttachPos);
    // ClaimAttachmentData does not throw on a collision; it writes the collision into the entry's
    // Damage text, and ReadAttachmentData then refuses that entry.
    doc->ClaimAttachmentData(first[0], ledger);
    EXPECT_TRUE(first[0].Damage.empty());
    doc->ClaimAttachmentData(second[0], ledger);
    EXPECT_FALSE(second[0].Damage.empty());
    EXPECT_THROW(doc->ReadAttachmentData(second[0]), QbxError);
}

// Returned, QbxError and OutOfMemory double as the child's exit codes 0, 1 and 2; Other covers any
// other end.
enum class Outcome { Returned, QbxError, OutOfMemory, Other };

// Runs `read` in a child whose address space is capped `capMb` above what it
// uses now, and tells how it ended.
Outcome RunWithin(size_t capMb, const std::function<void()>& read) {
    // The read runs in a forked child, so the address-space cap and any out-of-memory failure stay
    // out of the test process.
    const pid_t child = fork();
    if (child == 0) {
        // The first statm field is the process's total size in pages. The cap therefore starts
        // above everything built before the fork, and only what read allocates is counted. For
        // example, 50000 pages of 4096 bytes with capMb 256 gives a cap of 204800000 + 268435456
        // bytes.
        std::ifstream status("/proc/self/statm");
        long pages = 0;
        status >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(capMb) << 20);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        // Any exception other than these two is not caught, so the child dies by signal and the
        // parent sees Other.
        try {
            read();
            _exit(int(Outcome::Returned));
        } catch (const QbxError&) {
            _exit(int(Outcome::QbxError));
        } catch (const std::bad_alloc&) {
            _exit(int(Outcome::OutOfMemory));
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only a normal exit with code 0, 1 or 2 maps back to an Outcome.
    return WIFEXITED(status) && WEXITSTATUS(status) <= 2 ? Outcome(WEXITSTATUS(status)) : Outcome::Other;
}

// Returning normally and running out of memory both give false.
bool RaisesQbxErrorWithin(size_t capMb, const std::function<void()>& read) {
    return RunWithin(capMb, read) == Outcome::QbxError;
}

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "AddressSanitizer reserves the address space a cap would measure"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

// A path that reserved the declared 1 GiB up front would hit bad_alloc under the cap. Each of the
// four paths must instead notice that the stored bytes fall short and raise QbxError.
TEST_F(HostileDocumentTest, ADeclaredLengthTheStoredBytesDoNotBackCostsNoMemory) {
    SKIP_UNDER_ASAN();
    // 2 MB of noise declaring 1 GiB: damaged, found within 256 MB.
    const auto doc = Open(LyingLengthDocument(1u << 30, 2u << 20));
    const NodeRecord node = doc->ReadNode(NodePositions(*doc).front());
    const AttachmentEntry item = doc->ReadAttachments(node.AttachPos).at(0);
    EXPECT_TRUE(RaisesQbxErrorWithin(256, [&] { doc->ReadAttachmentData(item); }));
    EXPECT_TRUE(RaisesQbxErrorWithin(256, [&] { doc->ExtractAttachment(dir.File("liar.bin"), item); }));
    EXPECT_TRUE(RaisesQbxErrorWithin(256, [&] { doc->ReadBody(node); }));
    EXPECT_TRUE(RaisesQbxErrorWithin(256, [&] {
        BodyStream stream(*doc, node);
        while (!stream.AtEnd()) stream.Next();
    }));
}

// The body is one byte over kMaxWholeBody. ReadBody must refuse it as TooLarge and state its size,
// while BodyStream must still deliver every byte in pieces of at most 256 KiB.
TEST_F(HostileDocumentTest, AnHonestBodyTooLargeToHoldStreamsOrIsRefused) {
    const uint32_t size = uint32_t(kMaxWholeBody) + 1;
    const auto doc = Open(HugeBodyDocument(size));
    const NodeRecord node = doc->ReadNode(NodePositions(*doc).front());
    try {
        doc->ReadBody(node);
        FAIL() << "the whole body was read";
    } catch (const QbxError& e) {
        EXPECT_EQ(e.kind(), QbxError::Kind::TooLarge);
        EXPECT_NE(std::string(e.what()).find(std::to_string(size) + " bytes"), std::string::npos) << e.what();
    }
    BodyStream stream(*doc, node);
    int64_t total = 0;
    size_t largest = 0;
    while (!stream.AtEnd()) {
        const Bytes piece = stream.Next();
        total += int64_t(piece.size());
        largest = std::max(largest, piece.size());
    }
    EXPECT_EQ(total, size);
    EXPECT_LE(largest, 256u * 1024);
}

TEST_F(HostileDocumentTest, AnAttachmentTooLargeToHoldIsExtractedInPieces) {
    SKIP_UNDER_ASAN();
    const size_t size = size_t(kMaxWholeBody) + 4096;
    WNode node{.title = "large", .icon = 3};
    node.attachments = {{.name = "large.bin", .content = std::string(size, 'z')}};
    const auto doc = Open(BuildDocument({.nodes = {node}}));
    const AttachmentEntry item = doc->ReadAttachments(doc->ReadNode(NodePositions(*doc).front()).AttachPos).at(0);
    const std::string target = dir.File("large.bin");
    // The cap is counted from after the content string and the document bytes exist. Extraction
    // must therefore finish with only 48 MB of new address space, and the file must hold every
    // byte.
    EXPECT_EQ(RunWithin(48, [&] { doc->ExtractAttachment(target, item); }), Outcome::Returned);
    std::ifstream written(target, std::ios::binary | std::ios::ate);
    EXPECT_EQ(size_t(written.tellg()), size);
}

TEST_F(HostileDocumentTest, AnAttachmentStreamsInPiecesThatJoinToItsData) {
    std::string noise(300001, '\0');
    uint32_t seed = 3;
    // A fixed arithmetic sequence from seed 3 gives mixed byte values, NUL among them, that are
    // the same on every run.
    for (char& ch : noise) ch = char(seed = seed * 1103515245 + 12345);
    WNode node{.title = "files", .icon = 3};
    // Sizes 0, 1, 5 and 300001 cover an empty stream, data shorter than one piece, and a length
    // that is not a multiple of 4096.
    for (const std::string& content : {std::string(), std::string("a"), std::string("abcde"), noise})
        node.attachments.push_back({.name = std::to_string(content.size()) + ".bin", .content = content});
    const auto doc = Open(BuildDocument({.nodes = {node}}));
    for (const AttachmentEntry& item : doc->ReadAttachments(doc->ReadNode(NodePositions(*doc).front()).AttachPos)) {
        SCOPED_TRACE(item.Name);
        BodyStream stream(*doc, item);
        Bytes joined;
        while (!stream.AtEnd()) {
            const Bytes piece = stream.Next(4096);
            EXPECT_LE(piece.size(), 4096u);
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(joined, doc->ReadAttachmentData(item));
    }
}

}  // namespace
}  // namespace qbx
