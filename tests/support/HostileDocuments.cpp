/*
 * Builds small hostile documents by first writing an honest one with BuildDocument, which reports
 * in a WLayout where each record, table and block landed, and then overwriting 32-bit positions in
 * the bytes so that many catalog or attachment entries lead to one stored block. Other builders
 * hand the writer raw blocks whose declared length the stored bytes do not back. The patch offsets
 * follow the byte layout QbxWriter.cpp writes: a 20-byte catalog head before the text, 8-byte
 * catalog entries, and 25 bytes plus the name per attachment entry. A change to that layout must
 * be repeated here.
 */
#include "HostileDocuments.h"

#include <cstring>
#include <random>

#include "QbxWriter.h"

namespace qbx::testing {
namespace {

// Both helpers copy exactly four bytes in host byte order and check no bounds. Callers pass
// positions taken from the layout.
void Put32(std::string& bytes, int64_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
int32_t Get32(const std::string& bytes, int64_t at) {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Points every entry of the attachment table at `tablePos` at `dataPos`.
void PointTableAt(std::string& bytes, int32_t tablePos, int32_t dataPos) {
    // The table opens with an i32 count. Each entry holds a one-byte name length, the name, an
    // 8-byte time, then key, size and data position of 4 bytes each, and 4 trailing bytes. That is
    // 25 bytes plus the name. For "f0.txt" (6 bytes) the position lands at at+23 and the next
    // entry starts at at+31.
    const int32_t count = Get32(bytes, tablePos);
    int64_t at = tablePos + 4;
    for (int32_t i = 0; i < count; ++i) {
        // The length is read as an unsigned byte, so names of 128 to 255 bytes do not turn
        // negative.
        const uint8_t nameLength = static_cast<uint8_t>(bytes[static_cast<size_t>(at)]);
        Put32(bytes, at + 1 + nameLength + 16, dataPos);  // after the time, key and size
        at += 25 + nameLength;
    }
}

std::string RandomBytes(size_t n) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

}  // namespace

// Only the first attachment holds `content`. The others hold "x", so their stored Size still says
// 1 byte after their position is moved to the first one's block.
std::string SharedAttachmentDocument(int entries, const std::string& content) {
    WNode node{.title = "shared", .icon = 3};
    for (int i = 0; i < entries; ++i)
        node.attachments.push_back({.name = "f" + std::to_string(i) + ".txt", .content = i ? "x" : content});
    WLayout layout;
    std::string bytes = BuildDocument({.nodes = {node}}, &layout);
    PointTableAt(bytes, layout.attachPos[0], layout.dataPos[0][0]);
    return bytes;
}

// The catalog head is u32 0, key, entry count, the text length at +12 and u32 0, so the 8-byte
// entries (record position, icon) start 20 bytes plus the text after catalogPos. Every entry is
// pointed at node 0's record. The other records stay in the file but nothing reaches them.
std::string SharedBodyDocument(int nodes, const std::string& body, int contentFormat) {
    WDocument doc;
    for (int i = 0; i < nodes; ++i) {
        WNode node{.title = "n" + std::to_string(i), .contentFormat = contentFormat, .body = i ? "x" : body};
        node.attachments = {{.name = "a" + std::to_string(i) + ".txt", .content = i ? "x" : body}};
        doc.nodes.push_back(node);
    }
    WLayout layout;
    std::string bytes = BuildDocument(doc, &layout);
    const int32_t textLength = Get32(bytes, layout.catalogPos + 12);
    const int64_t entries = layout.catalogPos + 20 + textLength;
    for (int i = 0; i < nodes; ++i) Put32(bytes, entries + int64_t{i} * 8, layout.nodePos[0]);
    return bytes;
}

// Entry 0 is the folder, so entries 1 to `children` are moved to the first child's record,
// nodePos[1].
std::string SharedBodyBranchDocument(int children, const std::string& body) {
    WDocument doc;
    doc.nodes.push_back({.title = "folder", .icon = 1});
    for (int i = 0; i < children; ++i)
        doc.nodes.push_back({.title = "c" + std::to_string(i), .depth = 1, .body = i ? "x" : body});
    WLayout layout;
    std::string bytes = BuildDocument(doc, &layout);
    const int32_t textLength = Get32(bytes, layout.catalogPos + 12);
    const int64_t entries = layout.catalogPos + 20 + textLength;
    for (int i = 1; i <= children; ++i) Put32(bytes, entries + int64_t{i} * 8, layout.nodePos[1]);
    return bytes;
}

std::string LyingLengthDocument(uint32_t declared, size_t storedBytes) {
    std::string block(4, '\0');
    std::memcpy(block.data(), &declared, 4);
    // The declared length takes the u32 place that CompressedBlock fills with the true length.
    block += "\x78\x9c" + RandomBytes(storedBytes);  // a zlib header, then noise
    WNode node{.title = "liar", .contentFormat = 3, .body = "", .rawBodyBlock = block};
    // A rawBlock is stored unscrambled, while WriteAttachments scrambles every other attachment
    // block with its key. The copy is therefore scrambled here by hand.
    std::string scrambled = block;
    const uint32_t key = 0x1234ABCD;
    ScrambleBytes(key, scrambled);
    node.attachments = {{.name = "liar.bin", .content = "", .key = key, .rawBlock = scrambled}};
    return BuildDocument({.nodes = {node}});
}

std::string HugeBodyDocument(uint32_t size) {
    // `size` counts the "huge " prefix. A size under 5 wraps the unsigned subtraction. Level 1
    // keeps the spaces' compression quick, and the block stays small on disk.
    const std::string text = "huge " + std::string(size - 5, ' ');
    WNode node{.title = "huge", .contentFormat = 3, .body = "", .rawBodyBlock = CompressedBlock(text, 1)};
    return BuildDocument({.nodes = {node}});
}

}  // namespace qbx::testing
