// The rescue's figures: documents written by the test writer, damaged in
// known ways, rescued. Every article whose record and body (or attachment
// table and data) came through intact must be found (at least 99% per kind of
// damage), nothing found may be an article that was not there, and a cut
// compressed body must read as its text up to the damage. The figures are
// printed per kind of damage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "document/RescueRead.h"
#include "document/RescuedParts.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Appends randomly chosen words, CRLF and multi-byte ones among them, until there are at least
// size bytes, then cuts to exactly size.
std::string Words(std::mt19937& rng, size_t size) {
    static const char* words[] = {"the ", "reader ", "opens ", "a ",      "document ", "of ",  "many ",   "articles ",
                                  "and ", "shows ",  "their ", "bodies ", "\r\n",      "书 ",  "文章 ",   "检索 ",
                                  "old ", "disk ",   "cut ",   "zlib ",   "record ",   "key ", "sector ", "bits "};
    std::string s;
    while (s.size() < size) s += words[rng() % std::size(words)];
    s.resize(size);
    return s;
}

// The original bytes, the positions the writer chose and the nodes, which together judge what the
// damage spared.
struct Sample {
    std::string bytes;
    WLayout layout;
    std::vector<WNode> nodes;
};

// Makes 6 to 15 nodes. Each is a folder, a plain, rich-text or compressed body (compressed drawn
// twice as often), or a page with two attachments. A folder deepens the nodes after it, up to
// depth 3; bodies run 100 to 12099 bytes.
Sample MakeDocument(std::mt19937& rng) {
    WDocument doc;
    const int count = 6 + static_cast<int>(rng() % 10);
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        WNode n;
        n.title = "Node " + std::to_string(i);
        n.depth = depth;
        n.key = rng();
        const size_t size = 100 + rng() % 12000;
        switch (rng() % 6) {
        case 0:
            n.icon = kFolderIcon;
            depth = std::min(depth + 1, 3);
            break;
        case 1:
            n.contentFormat = 0;
            n.body = "Plain " + Words(rng, size);
            break;
        case 2:
            n.contentFormat = 2;
            n.body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Rich " + Words(rng, size) + "\\par}";
            break;
        case 3:
        case 4:
            n.contentFormat = 3;
            n.body = "Zipped " + Words(rng, size);
            break;
        default:
            n.icon = kPageIcon;
            n.attachments = {
                {.name = "index.htm",
                 .content = "<html><title>Page " + std::to_string(i) + "</title>" + Words(rng, size),
                 .key = static_cast<uint32_t>(rng())},
                {.name = "notes.txt", .content = Words(rng, size / 2), .key = static_cast<uint32_t>(rng())}};
        }
        // rng is drawn for every node, but only nodes with a body get a password; one draw in five
        // steps depth back, never below 0.
        if (rng() % 8 == 0 && n.body) n.password = "pw";
        if (rng() % 5 == 0) depth = std::max(depth - 1, 0);
        doc.nodes.push_back(std::move(n));
    }
    Sample s;
    s.nodes = doc.nodes;
    s.bytes = BuildDocument(doc, &s.layout);
    return s;
}

// Reads an int32 at any offset in host byte order; memcpy avoids unaligned access.
int32_t At32(const std::string& b, int64_t pos) {
    int32_t v;
    std::memcpy(&v, b.data() + pos, 4);
    return v;
}

// The bytes [pos, pos + len) came through the damage unchanged.
bool Intact(const std::string& before, const std::string& after, int64_t pos, int64_t len) {
    // Also false when the range runs past the end of the damaged copy, as after a cut.
    return pos + len <= static_cast<int64_t>(after.size()) &&
           std::memcmp(before.data() + pos, after.data() + pos, static_cast<size_t>(len)) == 0;
}

// What zlib makes of a stream's first `bytes` stored bytes: the text that
// lies before the damage.
std::string InflatePrefix(const std::string& stream, size_t bytes) {
    // Only the first bytes are fed in, and Z_SYNC_FLUSH makes inflate emit all the text it can
    // decode from them; total_out is that text's length. The 1 MiB buffer is larger than any body
    // MakeDocument writes.
    z_stream z{};
    inflateInit(&z);
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(std::min(bytes, stream.size()));
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_SYNC_FLUSH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// A negative result means the document has nothing this damage applies to, and the loop skips it.
struct Damage {
    const char* name;
    // Damages the document; returns where the first damaged byte is.
    std::function<int64_t(std::string&, const Sample&, std::mt19937&)> apply;
};

// Per kind: documents tried, intact articles, how many of those were found, found articles at
// positions the writer never used, cut compressed bodies checked, and how many of those read up to
// the damage.
struct Figures {
    int documents = 0, intact = 0, found = 0, strangers = 0, cut = 0, cutRead = 0;
};

TEST(RescueFiguresTest, DamagedDocumentsGiveBackEveryIntactArticle) {
    const Damage kinds[] = {
        {"cut at 1-99%",
         [](std::string& b, const Sample&, std::mt19937& rng) {
             // 1 + rng() % 99 is 1 to 99, so a 10000-byte document is cut to between 100 and 9900
             // bytes.
             const int64_t at = static_cast<int64_t>(b.size() * (1 + rng() % 99) / 100);
             b.resize(static_cast<size_t>(at));
             return at;
         }},
        {"catalog overwritten",
         [](std::string& b, const Sample& s, std::mt19937& rng) {
             for (size_t i = static_cast<size_t>(s.layout.catalogPos); i < b.size(); ++i)
                 b[i] = static_cast<char>(rng());
             return int64_t{s.layout.catalogPos};
         }},
        {"header zeroed",
         [](std::string& b, const Sample&, std::mt19937&) {
             // The damage starts at 0, before every stream, so no body is counted as cut for this
             // kind.
             std::memset(b.data(), 0, 120);
             return int64_t{0};
         }},
        {"4 KB sectors zeroed",
         [](std::string& b, const Sample&, std::mt19937& rng) {
             int64_t first = static_cast<int64_t>(b.size());
             // One to three 4096-aligned sectors are zeroed, and the memset length is clipped so a
             // last partial sector stays inside the string. The earliest sector start is returned.
             for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
                 const size_t sector = (rng() % (b.size() / 4096 + 1)) * 4096;
                 std::memset(b.data() + sector, 0, std::min<size_t>(4096, b.size() - sector));
                 first = std::min<int64_t>(first, static_cast<int64_t>(sector));
             }
             return first;
         }},
        {"a bit flipped in a compressed body",
         [](std::string& b, const Sample& s, std::mt19937& rng) {
             std::vector<int64_t> bodies;
             for (size_t i = 0; i < s.nodes.size(); ++i)
                 if (s.nodes[i].contentFormat == 3 && s.nodes[i].body) bodies.push_back(s.layout.nodePos[i]);
             if (bodies.empty()) return int64_t{-1};
             const int64_t pos = bodies[rng() % bodies.size()];
             // The int32 at pos + 104 is the body block's length. The zlib stream starts at pos +
             // 112 and is that length less 4. Flips land at stream offsets 2 to length − 5, which
             // misses zlib's 2-byte header and 4-byte Adler-32 trailer: a 500-byte stream gets its
             // flip in 2..495.
             const int64_t stream = pos + 104 + 4 + 4, length = At32(b, pos + 104) - 4;
             const int64_t at = stream + 2 + static_cast<int64_t>(rng() % static_cast<uint64_t>(length - 6));
             b[static_cast<size_t>(at)] ^= static_cast<char>(1 << (rng() % 8));
             return at;
         }},
    };
    std::mt19937 rng(20261213);
    TempDir dir;
    std::map<std::string, Figures> figures;
    for (const Damage& kind : kinds) {
        Figures& f = figures[kind.name];
        // The bit-flip kind skips documents without a compressed body, so the final check asks for
        // more than 40 tried documents per kind.
        for (int d = 0; d < 60; ++d) {
            const Sample s = MakeDocument(rng);
            std::string bytes = s.bytes;
            const int64_t damageAt = kind.apply(bytes, s, rng);
            if (damageAt < 0) continue;
            ++f.documents;
            SCOPED_TRACE(std::string(kind.name) + ", document " + std::to_string(d));
            const std::string path = dir.File("d.qbx");
            WriteFile(path, bytes);
            const RescueOpening r = RescueDocument(path, 0, std::nullopt);
            ASSERT_EQ(r.result.status, OpenResult::Status::Opened) << r.result.message;
            const DocumentSession& session = *r.session;
            const QbxDocument& doc = session.Document();

            // Every found position that the writer never used counts as a stranger.
            std::set<int32_t> real(s.layout.nodePos.begin(), s.layout.nodePos.end());
            std::set<int32_t> found;
            for (int i = 0; i < session.NodeCount(); ++i) {
                const int32_t pos = session.RecordPosition(i);
                const NodeRecord record = doc.ReadNode(pos);
                if (record.ContentFlag != kContentBody && record.AttachPos == 0) continue;  // no article
                found.insert(pos);
                if (!real.contains(pos)) ++f.strangers;
            }
            // An article is intact only if all of these match the original: its 104-byte record,
            // its whole body block (4-byte length plus that many bytes) when it has a body, each
            // attachment data block, and the 4 bytes at its attachment list. Only intact articles
            // must be found, and a miss prints the rescue report.
            for (size_t i = 0; i < s.nodes.size(); ++i) {
                const WNode& n = s.nodes[i];
                const int64_t pos = s.layout.nodePos[i];
                if (!n.body && n.attachments.empty()) continue;
                bool intact = Intact(s.bytes, bytes, pos, 104);
                if (n.body) intact = intact && Intact(s.bytes, bytes, pos + 104, 4 + At32(s.bytes, pos + 104));
                for (size_t a = 0; a < n.attachments.size(); ++a) {
                    const int64_t data = s.layout.dataPos[i][a];
                    intact = intact && Intact(s.bytes, bytes, data, 4 + At32(s.bytes, data));
                }
                if (!n.attachments.empty()) intact = intact && Intact(s.bytes, bytes, s.layout.attachPos[i], 4);
                if (!intact) continue;
                ++f.intact;
                if (found.contains(static_cast<int32_t>(pos)))
                    ++f.found;
                else
                    ADD_FAILURE() << "the intact article at " << pos << " was not found\n" << r.report.Text();
            }
            // Cut compressed bodies read as their text up to the damage.
            const RescuedParts* parts = doc.Rescued();
            // Only bodies the rescue lists as cut are checked, and only when their record and the
            // 8 bytes before the stream survived and the damage lies at or past the stream's
            // start. The expected text is what the original stream inflates to when fed up to the
            // damage offset, and the body read must begin with it.
            for (size_t i = 0; parts && i < s.nodes.size(); ++i) {
                const int32_t pos = s.layout.nodePos[i];
                if (s.nodes[i].contentFormat != 3 || !s.nodes[i].body || !parts->cutBodies.contains(pos)) continue;
                if (!Intact(s.bytes, bytes, pos, 104 + 8) || damageAt < pos + 112) continue;
                ++f.cut;
                const std::string stream = s.bytes.substr(static_cast<size_t>(pos + 112));
                const std::string before = InflatePrefix(stream, static_cast<size_t>(damageAt - pos - 112));
                const Bytes body = doc.ReadBody(doc.ReadNode(pos));
                const std::string text(body.begin(), body.end());
                if (text.size() >= before.size() && text.compare(0, before.size(), before) == 0)
                    ++f.cutRead;
                else
                    ADD_FAILURE() << "cut body at " << pos << " reads " << text.size() << " bytes, not the "
                                  << before.size() << " before the damage";
            }
        }
    }
    std::printf("\nRescue figures (found / intact articles; target >= 99%%, no strangers):\n");
    for (const auto& [name, f] : figures) {
        // With no intact articles the share counts as 100%, so a kind that spared nothing cannot
        // fail the 99% target.
        const double share = f.intact ? 100.0 * f.found / f.intact : 100.0;
        std::printf(
            "  %-36s %3d documents  %4d / %4d found (%5.1f%%)  %d strangers  %d / %d cut bodies read "
            "up to the damage\n",
            name.c_str(), f.documents, f.found, f.intact, share, f.strangers, f.cutRead, f.cut);
        EXPECT_GE(share, 99.0) << name;
        EXPECT_EQ(f.strangers, 0) << name;
        EXPECT_EQ(f.cutRead, f.cut) << name;
        EXPECT_GT(f.documents, 40) << name;
    }
}

}  // namespace
}  // namespace qbx
