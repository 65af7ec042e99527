/*
 * Writes test documents. BuildDocument reserves a 120-byte header and writes each node in turn:
 * its attachment data blocks, its attachment table, then its record and body. It then writes the
 * catalog, which holds the scrambled tab-indented titles followed by one 8-byte entry per node.
 * Last, it fills in the header, which needs the catalog position. Every position is noted in a
 * WLayout as it is written, so hostile fixtures can patch the bytes later. The optional overrides
 * in WNode and WDocument replace a derived value at the point where it is written, which lets a
 * fixture store a length, flag or count that disagrees with the data.
 */
#include "QbxWriter.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "document/Descramble.h"
#include "text/Cp936.h"
#include "text/TextEncoding.h"

namespace qbx::testing {
namespace {

// A growing byte buffer. pos() is the offset where the next value will land, and values are
// appended in host byte order.
class Out {
public:
    std::string bytes;
    int32_t pos() const { return static_cast<int32_t>(bytes.size()); }
    template <typename T>
    void put(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        bytes.append(b, sizeof v);
    }
    template <typename T>
    void putAt(size_t at, T v) {
        std::memcpy(bytes.data() + at, &v, sizeof v);
    }
    void raw(const std::string& s) { bytes += s; }
    // A fixed-width field, NUL-padded (a value of the full width has no NUL).
    void field(const std::string& s, size_t width, uint32_t key, int words) {
        // Throws rather than cutting the value short, so a fixture never stores text it did not
        // state.
        if (s.size() > width) throw std::invalid_argument("field too long: " + s);
        std::string f = s;
        f.resize(width, '\0');
        // `words` counts 4-byte words, so the padding is scrambled too. Width 16 takes 4 words, 52
        // takes 13 and 12 takes 3.
        Descramble(key, reinterpret_cast<uint8_t*>(f.data()), words);
        raw(f);
    }
};

// Data blocks come first, each an i32 length and then the block. Their positions are kept so the
// table written afterwards can point back at them. dataPos gains one vector per node, empty or
// not, so its index matches the node index.
void WriteAttachments(Out& o, const WNode& n, WLayout& l) {
    std::vector<int32_t> positions;
    for (const WAttachment& a : n.attachments) {
        positions.push_back(o.pos());
        // A rawBlock is used exactly as given. Otherwise the content is compressed and then
        // scrambled with the attachment's key.
        std::string block = a.rawBlock ? *a.rawBlock : CompressedBlock(a.content);
        if (!a.rawBlock) ScrambleBytes(a.key, block);
        o.put<int32_t>(static_cast<int32_t>(block.size()));
        o.raw(block);
    }
    l.dataPos.push_back(positions);
    if (n.attachments.empty()) {
        // A node without attachments writes no table, and its record stores position 0.
        l.attachPos.push_back(0);
        return;
    }
    l.attachPos.push_back(o.pos());
    o.put<int32_t>(static_cast<int32_t>(n.attachments.size()));
    for (size_t i = 0; i < n.attachments.size(); ++i) {
        const WAttachment& a = n.attachments[i];
        if (a.name.size() > 255) throw std::invalid_argument("attachment name over 255 bytes");
        o.put<uint8_t>(static_cast<uint8_t>(a.name.size()));
        std::string name = a.name;
        ScrambleBytes(a.key, name);
        o.raw(name);
        o.put<double>(a.saveTime);
        o.put<uint32_t>(a.key);
        // The stored Size defaults to the content's length, not the block's length.
        o.put<int32_t>(a.size.value_or(static_cast<int32_t>(a.content.size())));
        o.put<int32_t>(positions[i]);
        // The closing u32 brings the entry to 25 bytes plus the name, which PointTableAt relies
        // on.
        o.put<uint32_t>(0);
    }
}

void WriteNode(Out& o, const WNode& n, WLayout& l) {
    // Attachments are written before the record, so l.attachPos.back() already holds this node's
    // table position when the record needs it.
    WriteAttachments(o, n, l);
    l.nodePos.push_back(o.pos());
    // A record is 104 bytes: format, author, date, key, flag, keyword, password and table
    // position. Then, only when there is a body, come an i32 length and the block.
    const bool hasBody = n.body.has_value() || n.rawBodyBlock.has_value();
    o.put<int32_t>(n.contentFormat);
    o.field(n.author, 16, n.key, 4);
    o.put<double>(n.pubDate);
    o.put<uint32_t>(n.key);
    o.put<int32_t>(n.contentFlag.value_or(hasBody ? 1 : 0));
    o.field(n.keyword, 52, n.key, 13);
    o.field(n.password, 12, n.key, 3);
    o.put<int32_t>(l.attachPos.back());
    if (!hasBody) return;
    std::string block;
    if (n.rawBodyBlock) {
        block = *n.rawBodyBlock;
    } else if (n.contentFormat >= 0 && n.contentFormat <= 2) {
        block = *n.body;
        ScrambleBytes(n.key, block);
    } else if (n.contentFormat == 3 || n.contentFormat == 4) {
        block = CompressedBlock(*n.body);
    } else {
        block = *n.body;
    }
    // bodyLength can make the stored length disagree with the block that follows.
    o.put<int32_t>(n.bodyLength.value_or(static_cast<int32_t>(block.size())));
    o.raw(block);
}

}  // namespace

std::string CompressedBlock(const std::string& content, int level) {
    // compressBound sizes the buffer for the worst case. compress2 then sets len to the real size,
    // and the buffer is trimmed to it.
    uLongf len = compressBound(content.size());
    std::string out(len, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(content.data()),
                  content.size(), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(len);
    std::string block(4, '\0');
    // The u32 in front is the uncompressed length.
    const uint32_t n = static_cast<uint32_t>(content.size());
    std::memcpy(block.data(), &n, 4);
    return block + out;
}

void ScrambleBytes(uint32_t key, std::string& bytes) {
    // Only whole 4-byte words are scrambled, so the last 1 to 3 bytes of a length not divisible by
    // 4 stay plain.
    Descramble(key, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size() / 4));
}

std::string BuildDocument(const WDocument& doc, WLayout* layoutOut) {
    WLayout l;
    Out o;
    // The header is written last because it holds the catalog position. The node data therefore
    // starts at offset 120.
    o.bytes.assign(120, '\0');
    for (const WNode& n : doc.nodes) WriteNode(o, n, l);

    l.catalogPos = o.pos();
    std::string text;
    if (doc.catalogText) {
        text = *doc.catalogText;
    } else {
        for (size_t i = 0; i < doc.nodes.size(); ++i) {
            // Line ends go between lines only, never after the last one.
            if (i) text += doc.lineEnd;
            text += std::string(static_cast<size_t>(doc.nodes[i].depth), '\t') + doc.nodes[i].title;
        }
    }
    // Scrambling keeps the size, so the length written next is both the plain length and the
    // scrambled one.
    ScrambleBytes(doc.catalogKey, text);
    o.put<uint32_t>(0);
    o.put<uint32_t>(doc.catalogKey);
    // An overridden count can differ from the number of entries written below.
    o.put<int32_t>(doc.entryCount.value_or(static_cast<int32_t>(doc.nodes.size())));
    o.put<int32_t>(static_cast<int32_t>(text.size()));
    o.put<uint32_t>(0);
    o.raw(text);
    for (size_t i = 0; i < doc.nodes.size(); ++i) {
        o.put<int32_t>(l.nodePos[i]);
        o.put<int32_t>(doc.nodes[i].icon);
    }

    Out h;
    h.put<uint32_t>(0);
    h.put<uint32_t>(0);
    h.put<int32_t>(l.catalogPos);
    h.put<double>(doc.editDate);
    h.put<uint32_t>(doc.headerKey);
    h.field(doc.password, 12, doc.headerKey, 3);
    h.field(doc.author, 16, doc.headerKey, 4);
    h.put<double>(doc.buildDate);
    h.put<uint32_t>(0);
    h.raw(std::string("qbxtest\0", 8));
    h.put<uint32_t>(3);
    for (int32_t b : doc.bookmarks) h.put<int32_t>(b);
    h.put<uint32_t>(0);
    // The header adds up to exactly 120 bytes, so replacing it moves no offset. A new header field
    // must keep that total.
    o.bytes.replace(0, 120, h.bytes);
    if (layoutOut) *layoutOut = std::move(l);
    return o.bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so a failed open and a failed write (a full disk,
    // say) both throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Big5(const std::string& utf8) {
    bool lossy = false;
    std::string s = Utf8ToDocumentText(TextEncoding::Big5, utf8, &lossy);
    // Throws rather than let a fixture hold silently substituted characters.
    if (lossy) throw std::invalid_argument("not representable in Big5: " + utf8);
    return s;
}

std::string Gbk(const std::string& utf8) {
    bool lossy = false;
    std::string s = Utf8ToCp936(utf8, &lossy);
    if (lossy) throw std::invalid_argument("not representable in code page 936: " + utf8);
    return s;
}

}  // namespace qbx::testing
