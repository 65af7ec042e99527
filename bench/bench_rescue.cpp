// A rescue read of a 200 MB document beside reading the same document whole
// (every record, body, attachment list and attachment), in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "RatioReporter.h"
#include "document/DocumentSession.h"
#include "document/RescueRead.h"
#include "support/QbxWriter.h"

using namespace qbx;
using namespace qbx::testing;

namespace {

// Base body size. Bodies are 4/3 or 5/4 of it.
constexpr size_t kArticleBytes = 64 * 1024;
// RescueLargeDocument counts a run as failed unless the rescue finds exactly this many articles.
constexpr int kArticles = 3900;  // about 200 MB stored: half scrambled, half compressed

// Draws from the caller's shared rng, so each call advances it. The order of calls in
// LargeDocument therefore decides the content. The result is trimmed to exactly `size`.
std::string Text(std::mt19937& rng, size_t size) {
    static const char* words[] = {"the ",  "reader ", "opens ", "a ",      "document ", "of ",   "many ",
                                  "and ",  "shows ",  "their ", "bodies ", "\r\n",      "书 ",   "文章 ",
                                  "附件 ", "检索 ",   "disk ",  "sector ", "rescue ",   "words "};
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) s += words[rng() % std::size(words)];
    s.resize(size);
    return s;
}

struct LargeDocument {
    // cutPath is declared below this constructor, but it is still set before the body runs because
    // member initialisers run first, in declaration order. It reads `path`, which is declared
    // earlier.
    std::string path =
        (std::filesystem::temp_directory_path() / ("qbxbench-" + std::to_string(getpid()) + "-rescue.qbx")).string();
    LargeDocument() {
        std::mt19937 rng(5);
        WDocument doc;
        for (int i = 0; i < kArticles; ++i) {
            WNode n{
                .title = "Article " + std::to_string(i), .depth = i % 3 ? 1 : 0, .key = static_cast<uint32_t>(rng())};
            n.contentFormat = i % 2 ? 3 : 0;
            // Odd articles are format 3 with 81,920-byte text, and even ones are format 0 with
            // 87,381 bytes (65536 × 4 / 3). When i % 4 == 1, which only odd articles meet, the
            // body starts with "{\rtf1 ".
            n.body = (i % 4 == 1 ? "{\\rtf1 " : "") + Text(rng, i % 2 ? kArticleBytes * 5 / 4 : kArticleBytes * 4 / 3);
            // Every tenth article, always an even one, gets one attachment of 20,016 bytes.
            if (i % 10 == 0) n.attachments = {{.name = "page.htm", .content = "<title>p</title>" + Text(rng, 20000)}};
            doc.nodes.push_back(std::move(n));
        }
        const std::string bytes = BuildDocument(doc);
        WriteFile(path, bytes);
        // The division comes before the multiply. For example, 200,000,123 bytes gives 2,000,001 ×
        // 99 = 198,000,099 bytes kept.
        WriteFile(cutPath, bytes.substr(0, bytes.size() / 100 * 99));  // the catalog lost: titles guessed
    }
    ~LargeDocument() {
        std::filesystem::remove(path);
        std::filesystem::remove(cutPath);
    }
    std::string cutPath = path + ".cut";
};

LargeDocument& Large() {
    static LargeDocument d;
    return d;
}

// Copies `n` raw bytes of `value` into `s` at `at`, in host byte order. The caller keeps at + n
// within `s`.
void Put(std::string& s, size_t at, const void* value, size_t n) { std::memcpy(s.data() + at, value, n); }

// A 104-byte node record with a body, dated, its fields blank.
std::string Record(int32_t format) {
    // All bytes are zero except format at offset 0, date at 20, key at 28 and flag at 32.
    std::string r(104, '\0');
    const double date = 45000.25;
    const uint32_t key = 0xFFFFFFFF;  // descrambles to itself
    const int32_t flag = 1;
    Put(r, 0, &format, 4);
    Put(r, 20, &date, 8);
    Put(r, 28, &key, 4);
    Put(r, 32, &flag, 4);
    return r;
}

// Bytes that look like records over and over, each nearly valid: a
// compressed body whose stream copies the next 64 KB of records, one whose
// stream breaks at once, and a text body whose length claims 256 MB.
struct RecordLikeFile {
    // Naming Large() here means building this file first builds the large document, whose size it
    // copies.
    std::string path = Large().path + ".records";
    RecordLikeFile() {
        // 1 << 28 is 268,435,456 bytes, far more than any file here holds.
        const int32_t claimed = 1 << 28;
        const uint32_t declared = 60000;
        const std::string length(reinterpret_cast<const char*>(&claimed), 4);
        // The declared length 60000 in 4 bytes, then two fixed bytes that begin each compressed
        // unit's stream.
        const std::string zlib = std::string(reinterpret_cast<const char*>(&declared), 4) + "\x78\x9c";
        const std::string units[3] = {
            Record(3) + length + zlib + std::string("\x00\xff\xff\x00\x00", 5),  // a stored block of 65535 bytes
            Record(3) + length + zlib + "\x07",                                  // a reserved block type
            Record(0) + length + "text",
        };
        // Sized like the large document, so its time compares with the read-whole baseline over
        // equal bytes.
        const size_t size = std::filesystem::file_size(Large().path);
        // 120 zero bytes come before the first unit.
        std::string bytes(120, '\0');
        bytes.reserve(size + 128);
        // Units repeat in the order 0, 1, 2. resize then cuts the last one at exactly the large
        // file's size.
        for (size_t i = 0; bytes.size() < size; ++i) bytes += units[i % 3];
        bytes.resize(size);
        WriteFile(path, bytes);
    }
    ~RecordLikeFile() { std::filesystem::remove(path); }
};

RecordLikeFile& RecordLike() {
    static RecordLikeFile f;
    return f;
}

// Each iteration rescues the whole file. No session, or any article count other than 3,900, is an
// error. After the loop, the MB counter records the file size in decimal megabytes.
void RescueLargeDocument(benchmark::State& state) {
    for (auto _ : state) {
        const RescueOpening r = RescueDocument(Large().path, 0);
        if (!r.session || r.report.articles != kArticles) state.SkipWithError("the rescue missed articles");
        benchmark::DoNotOptimize(r.report.articles);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(Large().path)) / 1e6;
}

// Success here means a session opened even though the catalog was not read.
void RescueCutDocument(benchmark::State& state) {
    for (auto _ : state) {
        const RescueOpening r = RescueDocument(Large().cutPath, 0);
        if (!r.session || r.report.catalogRead) state.SkipWithError("the cut document read whole");
        benchmark::DoNotOptimize(r.report.articles);
    }
}

// Only checks that a session opens. How many articles it finds is not checked.
void RescueRecordLikeBytes(benchmark::State& state) {
    for (auto _ : state) {
        const RescueOpening r = RescueDocument(RecordLike().path, 0);
        if (!r.session) state.SkipWithError("not opened");
        benchmark::DoNotOptimize(r.report.articles);
    }
}

// Reads everything a rescue could recover: each catalog node's record, its body when the flag says
// it has one, and each listed attachment's data. The byte total is kept alive.
void RescueBaseline_ReadWhole(benchmark::State& state) {
    for (auto _ : state) {
        const DocumentSession::Opening o = DocumentSession::Open(Large().path, 0);
        const QbxDocument& doc = o.session->Document();
        size_t bytes = 0;
        for (const CatalogNode& n : o.session->Catalog().Nodes) {
            const NodeRecord r = doc.ReadNode(n.NodePos);
            if (r.ContentFlag == kContentBody) bytes += doc.ReadBody(r).size();
            if (r.AttachPos)
                for (const AttachmentEntry& a : doc.ReadAttachments(r.AttachPos))
                    bytes += doc.ReadAttachmentData(a).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// A fixed three iterations, since each one goes through about 200 MB.
BENCHMARK(RescueLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RescueCutDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RescueRecordLikeBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RescueBaseline_ReadWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Building Large() first means RecordLike() can read its file size.
    Large();  // written before any timing
    RecordLike();
    RatioReporter reporter;
    RunWithRatios(reporter);
    reporter.PrintRatio("rescue a 200 MB document", "RescueLargeDocument", "RescueBaseline_ReadWhole",
                        "target <= 3x reading it whole");
    reporter.PrintRatio("rescue it cut at 99% (titles guessed)", "RescueCutDocument", "RescueBaseline_ReadWhole",
                        "target <= 3x reading it whole");
    // This target has no bound. It states the expected shape: time growing with the file's size,
    // like the normal read's.
    reporter.PrintRatio("rescue as many bytes of near-valid records", "RescueRecordLikeBytes",
                        "RescueBaseline_ReadWhole", "linear in the size: about the normal read's time");
    return 0;
}
