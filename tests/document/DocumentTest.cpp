// The shared, read-only document: opening results, and const reads that
// threads may make at once.
#include <gtest/gtest.h>

#include <thread>

#include <cstring>

#include "document/BodyStream.h"
#include "document/DocumentSession.h"
#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "document/QbxError.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Formats cycle 0 to 4, bodies start "body of article i" and grow by 37 bytes per index, and every
// third article (0, 3, 6, ...) gets a 500-byte attachment.
WDocument Articles(int count) {
    WDocument doc;
    for (int i = 0; i < count; ++i) {
        WNode n{.title = "article " + std::to_string(i),
                .contentFormat = i % 5,
                .body = "body of article " + std::to_string(i) + std::string(static_cast<size_t>(i * 37), 'x')};
        if (i % 3 == 0)
            n.attachments = {{.name = "a" + std::to_string(i) + ".txt", .content = std::string(500, 'a' + i % 26)}};
        doc.nodes.push_back(n);
    }
    return doc;
}

class DocumentTest : public ::testing::Test {
protected:
    // Writes the document under the given name into the test's own folder and returns its path.
    std::string Save(const WDocument& doc, const std::string& name = "doc.qbx") {
        const std::string path = dir.File(name);
        WriteFile(path, BuildDocument(doc));
        return path;
    }
    TempDir dir;
};

TEST_F(DocumentTest, OpeningSaysWhatCameOfIt) {
    WDocument locked = Articles(2);
    locked.password = "Secret";
    const std::string lockedPath = Save(locked, "locked.qbx");
    const std::string plainPath = Save(Articles(2), "plain.qbx");
    WriteFile(dir.File("short.qbx"), std::string(60, '\0'));
    using Status = OpenResult::Status;
    // An empty fragment matches any message, since find of an empty string gives 0; damaged is
    // expected only where the fragment starts with "damaged", which is the short file alone.
    const struct {
        const char* name;
        std::string path;
        std::optional<std::string> password;
        Status status;
        const char* message;  // part of it
    } cases[] = {
        {"no password needed", plainPath, std::nullopt, Status::Opened, ""},
        {"a password is ignored where none is set", plainPath, "x", Status::Opened, ""},
        {"the right password", lockedPath, "Secret", Status::Opened, ""},
        {"none given", lockedPath, std::nullopt, Status::NeedsPassword, ""},
        {"letter case differs", lockedPath, "secret", Status::WrongPassword, ""},
        {"missing file", dir.File("missing.qbx"), std::nullopt, Status::CannotRead, "cannot open the file"},
        {"a folder", dir.Path().string(), std::nullopt, Status::CannotRead, "cannot open the file"},
        {"too short for a header", dir.File("short.qbx"), std::nullopt, Status::CannotRead, "damaged document: header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is set exactly when the status is Opened; a password that differs only in
        // letter case gives WrongPassword, not NeedsPassword.
        const OpenResult result = QbxDocument::Open(c.path, 0, c.password);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(bool(result.document), c.status == Status::Opened);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(result.damaged, std::string(c.message).find("damaged") == 0);
        // The session opens the same way and has its catalog read when it opened.
        const DocumentSession::Opening opening = DocumentSession::Open(c.path, 0, c.password);
        EXPECT_EQ(opening.result.status, c.status);
        EXPECT_EQ(bool(opening.session), c.status == Status::Opened);
        if (opening.session) {
            EXPECT_EQ(opening.session->NodeCount(), 2);
        }
    }
}

// What a session adds to the document: the nodes the user unlocked and the
// bookmarks of this session; the recycle bin never has a password.
TEST_F(DocumentTest, ASessionKeepsUnlockedNodesAndItsBookmarks) {
    WDocument doc = Articles(3);
    doc.nodes[1].password = "pw";
    // The fourth node, with icon 70, becomes the recycle bin; its password is set in the file, yet
    // the session reports none.
    doc.nodes.push_back({.title = "bin", .icon = 70, .password = "binpw"});
    doc.bookmarks[0] = 2;
    doc.bookmarks[1] = 99;  // beyond the last node: no bookmark
    // A session can also be built around a document that is already open.
    DocumentSession session(QbxDocument::OpenFile(Save(doc), 0));
    ASSERT_EQ(session.NodeCount(), 4);
    EXPECT_EQ(session.RecycleBin(), 3);
    EXPECT_EQ(session.NodePassword(0), "");
    EXPECT_EQ(session.NodePassword(1), "pw");
    EXPECT_EQ(session.NodePassword(3), "");
    EXPECT_FALSE(session.Unlocked(1));
    session.Unlock(1);
    EXPECT_TRUE(session.Unlocked(1));
    // Only indexes 0 to NodeCount - 1 are kept; -1 and 4 change nothing.
    session.Unlock(-1);  // out of range: ignored
    session.Unlock(4);
    EXPECT_FALSE(session.Unlocked(4));

    // Slots count from 1 and map onto the header's array from index 0: slot 1 gives node 2, and
    // slot 2's stored 99 lies past the last node (3), so it reads -1.
    EXPECT_EQ(session.Bookmark(1), 2);
    EXPECT_EQ(session.Bookmark(2), -1);
    EXPECT_EQ(session.Bookmark(0), -1);  // no slot 0
    // A bookmark must name an existing node: node 0 is kept in slot 2, node 7 is not, leaving slot
    // 3 at -1.
    session.SetBookmark(2, 0);
    EXPECT_EQ(session.Bookmark(2), 0);
    session.SetBookmark(3, 7);  // no such node
    EXPECT_EQ(session.Bookmark(3), -1);
    // Bookmarks belong to the session; the document's header is read-only.
    EXPECT_EQ(session.Document().Header().Bookmarks[1], 99);
}

TEST_F(DocumentTest, ADamagedCatalogFailsTheSession) {
    WDocument doc = Articles(2);
    WLayout layout;
    std::string bytes = BuildDocument(doc, &layout);
    const int32_t huge = 0x7FFFFFF0;
    // With a huge length at catalogPos + 12, DocumentSession::Open throws QbxError, where
    // QbxDocument::Open reported a status for the cases above.
    std::memcpy(bytes.data() + layout.catalogPos + 12, &huge, 4);  // the title text's length
    const std::string path = dir.File("damaged.qbx");
    WriteFile(path, bytes);
    EXPECT_THROW(DocumentSession::Open(path, 0), QbxError);
}

// Every read is a const call with its own file position: two threads reading
// the whole document at once see exactly what one thread sees.
TEST_F(DocumentTest, ThreadsShareOneDocument) {
    const OpenResult opened = QbxDocument::Open(Save(Articles(40)), 0);
    ASSERT_EQ(opened.status, OpenResult::Status::Opened);
    const QbxDocument& doc = *opened.document;
    const RawCatalog raw = doc.ReadCatalog();
    const QbxCatalog catalog = BuildCatalog(raw.Text, raw.Entries);
    ASSERT_EQ(catalog.Count(), 40);
    // readAll goes through each node in catalog order (record, body, then each attachment's data),
    // so two runs compare element for element.
    auto readAll = [&doc, &catalog] {
        std::vector<Bytes> out;
        for (const CatalogNode& entry : catalog.Nodes) {
            const NodeRecord node = doc.ReadNode(entry.NodePos);
            out.push_back(doc.ReadBody(node));
            if (node.AttachPos != 0)
                for (const AttachmentEntry& item : doc.ReadAttachments(node.AttachPos))
                    out.push_back(doc.ReadAttachmentData(item));
        }
        return out;
    };
    const std::vector<Bytes> alone = readAll();
    // Confirms the baseline holds real text, so equal results below cannot just be two empty
    // reads.
    ASSERT_EQ(std::string(alone[0].begin(), alone[0].end()).substr(0, 17), "body of article 0");
    std::vector<Bytes> first, second;
    // Each thread writes only its own vector, which is read after both joins; twenty rounds each
    // make overlapping reads likely.
    std::thread a([&] {
        for (int round = 0; round < 20; ++round) first = readAll();
    });
    std::thread b([&] {
        for (int round = 0; round < 20; ++round) second = readAll();
    });
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

TEST_F(DocumentTest, ARecordKnowsWhereItsBodyIs) {
    const OpenResult opened = QbxDocument::Open(Save(Articles(3)), 0);
    ASSERT_TRUE(opened.document);
    const RawCatalog raw = opened.document->ReadCatalog();
    const QbxCatalog catalog = BuildCatalog(raw.Text, raw.Entries);
    // Read the records first and the bodies afterwards, in another order.
    std::vector<NodeRecord> nodes;
    // All records are read before any body, and bodies are then read from last to first, so a body
    // read cannot depend on the file position its record read left behind.
    for (const CatalogNode& entry : catalog.Nodes) nodes.push_back(opened.document->ReadNode(entry.NodePos));
    for (int i = 2; i >= 0; --i) {
        const Bytes body = opened.document->ReadBody(nodes[static_cast<size_t>(i)]);
        EXPECT_EQ(std::string(body.begin(), body.end()).substr(0, 17), "body of article " + std::to_string(i));
    }
}

// A body read piece by piece is the body read whole, for every stored form
// and any piece size; damage raises the same error either way.
TEST_F(DocumentTest, ABodyReadInPiecesIsTheWholeBody) {
    std::string text;
    // About 20000 words with a line break after every seventh, large enough that 1000-byte pieces
    // must number over a hundred.
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + (i % 7 ? " " : "\r\n");
    WDocument doc;
    // Six formats times five lengths (empty, 3, 4, 1001 and the whole text), so short bodies on
    // either side of 4 bytes are covered for each format.
    for (int format : {0, 1, 2, 3, 4, 5})
        for (size_t length : {size_t{0}, size_t{3}, size_t{4}, size_t{1001}, text.size()})
            doc.nodes.push_back(
                {.title = "f" + std::to_string(format), .contentFormat = format, .body = text.substr(0, length)});
    const std::string junk = CompressedBlock("exactly") + "JUNK";  // the stream goes on after its length
    // Stored raw as a format 3 body; its pieces must still join to exactly what the whole read
    // returns.
    doc.nodes.push_back({.title = "trailing", .contentFormat = 3, .rawBodyBlock = junk});
    WLayout layout;
    const std::string path = dir.File("pieces.qbx");
    WriteFile(path, BuildDocument(doc, &layout));
    const auto document = QbxDocument::OpenFile(path, 0);
    for (size_t n = 0; n < doc.nodes.size(); ++n) {
        const NodeRecord record = document->ReadNode(layout.nodePos[n]);
        const Bytes whole = document->ReadBody(record);
        // Pieces of 1, 4, 1000 and 1 MiB; the largest reads most bodies in one go.
        for (size_t piece : {size_t{1}, size_t{4}, size_t{1000}, size_t{1} << 20}) {
            SCOPED_TRACE("node " + std::to_string(n) + ", pieces of " + std::to_string(piece));
            BodyStream stream(*document, record);
            EXPECT_EQ(stream.Size(), static_cast<int64_t>(whole.size()));
            Bytes joined;
            int pieces = 0;
            while (!stream.AtEnd()) {
                const Bytes next = stream.Next(piece);
                ASSERT_FALSE(next.empty());
                // A piece may be as large as the request or 4 bytes, whichever is more, so asking
                // for 1 byte can give back up to 4.
                ASSERT_LE(next.size(), std::max<size_t>(piece, 4));
                joined.insert(joined.end(), next.begin(), next.end());
                ++pieces;
            }
            // Once at the end, Next returns an empty piece instead of failing.
            EXPECT_TRUE(stream.Next(piece).empty());
            EXPECT_EQ(joined, whole);
            if (piece == 1000 && whole.size() > 100000) {
                EXPECT_GT(pieces, 100);  // really in pieces
            }
        }
    }
}

TEST_F(DocumentTest, DamageInAStreamedBodyRaisesWhereTheWholeReadDoes) {
    // The text is 200004 bytes. Its block is damaged three ways: cut in half, one byte XORed with
    // 0x55, and a short block claiming 100 bytes; "ab" has no room for a length.
    std::string compressed = CompressedBlock(std::string(200000, 'z') + "tail");
    std::string cut = compressed.substr(0, compressed.size() / 2);
    std::string invalid = compressed;
    invalid[20] = static_cast<char>(invalid[20] ^ 0x55);
    std::string overlong = CompressedBlock("short");
    overlong[0] = 100;  // declares 100 bytes, inflates to 5
    const struct {
        const char* name;
        std::string block;
    } cases[] = {{"broken off", cut}, {"invalid", invalid}, {"ends early", overlong}, {"no length", "ab"}};
    WDocument doc;
    for (const auto& c : cases) doc.nodes.push_back({.title = c.name, .contentFormat = 4, .rawBodyBlock = c.block});
    WLayout layout;
    const std::string path = dir.File("damaged-bodies.qbx");
    WriteFile(path, BuildDocument(doc, &layout));
    const auto document = QbxDocument::OpenFile(path, 0);
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        const NodeRecord record = document->ReadNode(layout.nodePos[n]);
        // Both reads must fail, and with the very same message; the stream reads 4096 bytes at a
        // time until the end or the error.
        std::string wholeError, streamError;
        try {
            document->ReadBody(record);
        } catch (const QbxError& e) {
            wholeError = e.what();
        }
        try {
            BodyStream stream(*document, record);
            while (!stream.AtEnd()) stream.Next(4096);
        } catch (const QbxError& e) {
            streamError = e.what();
        }
        EXPECT_FALSE(wholeError.empty());
        EXPECT_EQ(streamError, wholeError);
    }
}

}  // namespace
}  // namespace qbx
