// Document reader benchmarks, each beside a baseline measured in the same run.
// At the end the ratios are printed next to their targets.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string_view>

#include "RatioReporter.h"
#include "document/DocumentSession.h"
#include "document/QbxCatalog.h"
#include "support/QbxWriter.h"

using namespace qbx;
using namespace qbx::testing;

namespace {

// One million catalog nodes. OpenDocument fails an iteration whose NodeCount differs from this,
// and the split-lines baseline uses it to size the 8-bytes-per-node tail that it leaves out.
constexpr int kNodes = 1000000;
// 50u << 20 is 52,428,800 bytes. Both extraction benchmarks check their output against this size
// and scale bytes processed by it.
constexpr size_t kAttachmentBytes = 50u << 20;

// The process id in the name keeps two runs that share the temp folder from writing over each
// other's files.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("qbxbench-" + std::to_string(getpid()) + "-" + name)).string();
}

// Writes the million-node document once. It keeps the writer's layout so the baselines know where
// the catalog and each node record start in the file.
struct BigDocument {
    std::string path = TempPath("nodes.qbx");
    WLayout layout;
    BigDocument() {
        WDocument doc;
        // NOT key = 0: the stored text equals the plain text, so the baseline
        // can split the very bytes on disk while the reader still does its XOR.
        doc.catalogKey = 0xFFFFFFFF;
        doc.nodes.reserve(kNodes);
        for (int i = 0; i < kNodes; ++i)
            doc.nodes.push_back({.title = "Node number " + std::to_string(i), .depth = i % 4});
        // BuildDocument fills `layout` while it lays out the bytes. The split baseline reads
        // catalogPos from it, and the record benchmarks read nodePos.
        WriteFile(path, BuildDocument(doc, &layout));
    }
    ~BigDocument() { std::filesystem::remove(path); }
};

// Text-like content: words drawn from a small vocabulary compress about 3:1.
std::string TextContent(size_t size) {
    // The words mix ASCII, CRLF and multibyte text. The fixed seed 42 gives the same content every
    // run, so the compressed size and the inflate time repeat from run to run.
    static const char* words[] = {"the ",      "reader ", "opens ", "a ",     "document ", "of ",       "many ",
                                  "articles ", "and ",    "shows ", "their ", "bodies ",   "attached ", "files ",
                                  "quickly ",  "\r\n",    "书 ",    "文章 ",  "附件 ",     "检索 "};
    std::mt19937 rng(42);
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) s += words[rng() % std::size(words)];
    // The last word can overshoot `size`. resize trims it so the content is exactly
    // kAttachmentBytes, which the extraction benchmarks check.
    s.resize(size);
    return s;
}

// A single node with a single 50 MB attachment. Member initialisers run in declaration order, so
// `content` is filled before the constructor body writes it into the document.
struct AttachmentDocument {
    std::string path = TempPath("attachment.qbx");
    std::string content = TextContent(kAttachmentBytes);
    std::string zlibStream;  // the same stream the document holds, for the baseline
    WLayout layout;
    AttachmentDocument() {
        WDocument doc;
        WNode n{.title = "big"};
        n.attachments = {{.name = "big.txt", .content = content}};
        doc.nodes.push_back(n);
        WriteFile(path, BuildDocument(doc, &layout));
        // Dropping CompressedBlock's first 4 bytes leaves a stream that zlib's uncompress takes as
        // it is.
        zlibStream = CompressedBlock(content).substr(4);
    }
    ~AttachmentDocument() { std::filesystem::remove(path); }
};

// A function-local static builds each document on the first call and only once. main calls both
// accessors before any timing, so writing them is never measured.
BigDocument& Big() {
    static BigDocument d;
    return d;
}
AttachmentDocument& Attachment() {
    static AttachmentDocument d;
    return d;
}

// Each iteration opens the document, reads its catalog into Nodes and drops the session. A wrong
// count marks the run as errored but does not stop the loop.
void OpenDocument(benchmark::State& state) {
    for (auto _ : state) {
        const auto opening = DocumentSession::Open(Big().path, 0);
        benchmark::DoNotOptimize(opening.session->Catalog().Nodes.data());
        if (opening.session->NodeCount() != kNodes) state.SkipWithError("wrong node count");
    }
}

// Reads the same catalog bytes with one pread and splits them on CRLF, about the least work an
// open can do on those bytes.
void OpenBaseline_ReadAndSplitLines(benchmark::State& state) {
    const int64_t pos = Big().layout.catalogPos;
    // Everything from the catalog to the end of the file.
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(Big().path)) - pos;
    for (auto _ : state) {
        const int fd = open(Big().path.c_str(), O_RDONLY);
        std::vector<char> bytes(static_cast<size_t>(size));
        if (pread(fd, bytes.data(), bytes.size(), pos) != size) state.SkipWithError("short read");
        close(fd);
        std::vector<std::string_view> lines;
        // Skips a 20-byte header and the trailing 8 bytes per node. With 1,000,000 nodes that
        // leaves out 8,000,000 bytes, so only the line text is split.
        std::string_view rest(bytes.data() + 20, static_cast<size_t>(size - 20 - 8 * int64_t{kNodes}));
        while (!rest.empty()) {
            const size_t end = rest.find("\r\n");
            lines.push_back(rest.substr(0, end));
            // With no CRLF left, substr(0, npos) has already pushed the rest whole, so the loop
            // ends.
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 2);
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

// The document is opened once, outside the loop, so only ReadNode's per-record cost is timed over
// every position the writer recorded.
void ReadAllRecords(benchmark::State& state) {
    const auto doc = QbxDocument::OpenFile(Big().path, 0);
    for (auto _ : state)
        for (int32_t pos : Big().layout.nodePos) {
            const NodeRecord record = doc->ReadNode(pos);
            benchmark::DoNotOptimize(record.Keyword[0]);
        }
}

// Reads the same kNodeRecordSize raw bytes at the same positions, with no decoding.
void ReadAllRecordsBaseline_PlainReads(benchmark::State& state) {
    const int fd = open(Big().path.c_str(), O_RDONLY);
    uint8_t record[kNodeRecordSize];
    for (auto _ : state)
        for (int32_t pos : Big().layout.nodePos) {
            if (pread(fd, record, sizeof record, pos) != sizeof record) state.SkipWithError("short read");
            // Using one byte of the buffer keeps the reads from being optimised away.
            benchmark::DoNotOptimize(record[36]);
        }
    close(fd);
}

// The attachment list is read once. Each iteration inflates the whole attachment from the file
// through ReadAttachmentData.
void ExtractAttachment50MB(benchmark::State& state) {
    const auto doc = QbxDocument::OpenFile(Attachment().path, 0);
    const auto items = doc->ReadAttachments(Attachment().layout.attachPos[0]);
    for (auto _ : state) {
        std::vector<uint8_t> data = doc->ReadAttachmentData(items[0]);
        if (data.size() != kAttachmentBytes) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(data.data());
    }
    // The report shows throughput: iterations × 52,428,800 bytes over the measured time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAttachmentBytes));
}

// Inflates the same stream already in memory with one uncompress call into an exact-size buffer,
// with no file read.
void ExtractBaseline_ZlibInMemory(benchmark::State& state) {
    const std::string& z = Attachment().zlibStream;
    for (auto _ : state) {
        std::vector<uint8_t> out(kAttachmentBytes);
        // uncompress takes the buffer's capacity in len and writes the produced length back into
        // it.
        uLongf len = out.size();
        if (uncompress(out.data(), &len, reinterpret_cast<const Bytef*>(z.data()), z.size()) != Z_OK)
            state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAttachmentBytes));
}

// Every benchmark here is reported in milliseconds, and the reporter keeps each per-iteration time
// in that unit for the ratios.
BENCHMARK(OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBaseline_ReadAndSplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllRecordsBaseline_PlainReads)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractAttachment50MB)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractBaseline_ZlibInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the benchmark flags from argv. The documents are written here,
    // before RunWithRatios, so no iteration pays for them.
    Big();  // build the documents before anything is timed
    Attachment();
    RatioReporter reporter;
    RunWithRatios(reporter);
    // Each ratio is measured time over baseline time from this run. PrintRatio prints nothing when
    // either name is missing or its time is not positive.
    reporter.PrintRatio("open 1,000,000 nodes", "OpenDocument", "OpenBaseline_ReadAndSplitLines", "target <= 2x");
    reporter.PrintRatio("read 1,000,000 node records", "ReadAllRecords", "ReadAllRecordsBaseline_PlainReads",
                        "target <= 1.5x");
    // 0.67x means extraction, file read included, takes at most two thirds of the in-memory
    // inflate time.
    reporter.PrintRatio("extract a 50 MB attachment", "ExtractAttachment50MB", "ExtractBaseline_ZlibInMemory",
                        "target <= 0.67x, i.e. >= 1.5x zlib's throughput");
    benchmark::Shutdown();
    return 0;
}
