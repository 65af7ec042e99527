// Text engine benchmarks, each beside a baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include <QGuiApplication>

#include "BenchCorpus.h"
#include "RatioReporter.h"
#include "convert/Converter.h"
#include "document/DocumentSession.h"
#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "support/QbxWriter.h"
#include "text/BodyText.h"
#include "text/CodePageText.h"
#include "text/TextSearch.h"

// Passed to posix_spawn so the children get this process's environment.
extern char** environ;

using namespace qbx;
using namespace qbx::testing;
using namespace qbx::bench;

namespace {

// The same 10 MB of RTF, kept in memory for BodyDisplayedText and on disk for unrtf. `path` and
// `rtf` are both set before the constructor writes the file.
struct RtfFile {
    std::string path = TempPath("body.rtf");
    // 10u << 20 is 10,485,760. RtfBody stops once it reaches this and appends a closing of a few
    // bytes.
    std::string rtf = RtfBody(10u << 20, 1);
    RtfFile() { WriteFile(path, rtf); }
    ~RtfFile() { std::filesystem::remove(path); }
};

RtfFile& Rtf() {
    static RtfFile f;
    return f;
}

// Each iteration converts the whole body in memory. Throughput is counted from rtf.size().
void DisplayedTextOf10MBRtf(benchmark::State& state) {
    for (auto _ : state) {
        const QString text = BodyDisplayedText(Rtf().rtf);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Rtf().rtf.size()));
}

// Starts a separate unrtf --text process per iteration, so its time includes process start-up.
// Without /usr/bin/unrtf the benchmark is skipped with an error and its ratio is not printed.
void DisplayedTextBaseline_Unrtf(benchmark::State& state) {
    if (access("/usr/bin/unrtf", X_OK) != 0) return state.SkipWithError("unrtf is not installed");
    for (auto _ : state) {
        pid_t pid;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdout and stderr go to /dev/null, so the converted text stays out of the benchmark
        // table.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"unrtf", "--text", Rtf().path.c_str(), nullptr};
        if (posix_spawn(&pid, "/usr/bin/unrtf", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            return state.SkipWithError("cannot start unrtf");
        int status = 0;
        // Waiting makes each iteration cover the whole child run. Its exit status is not looked
        // at.
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Rtf().rtf.size()));
}

// 2,000 nodes × 100 KB, built on first use.
SearchDocument& Search() {
    static SearchDocument d;
    return d;
}

// A tenth of it, for the PDF book: laying out 200 MB into pages takes minutes.
SearchDocument& SmallSearch() {
    // 200 nodes, about 20 MB.
    static SearchDocument d(200);
    return d;
}

// Searches for a phrase made of characters Prose's word list never produces, so any hit marks the
// run as errored.
void FullTextSearch200MB(benchmark::State& state) {
    const auto doc = QbxDocument::OpenFile(Search().path, 0);
    const QString absent = QString::fromUtf8("不在其中的词");
    for (auto _ : state) {
        const auto hits = RunSearch(*doc, Search().catalog, {.kind = SearchKind::FullText, .text = absent});
        if (!hits.empty()) state.SkipWithError("found an absent word");
    }
}

// The small document with an ASCII word. It is the baseline for the PDF book, and its result is
// not checked.
void FullTextSearch20MB(benchmark::State& state) {
    const auto doc = QbxDocument::OpenFile(SmallSearch().path, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RunSearch(*doc, SmallSearch().catalog, {.kind = SearchKind::FullText, .text = QStringLiteral("absent")}));
}

// Each conversion replaces the same target. The file is removed after the loop.
void ConvertToPdf20MB(benchmark::State& state) {
    auto opening = DocumentSession::Open(SmallSearch().path, 0);
    const QString target = QString::fromStdString(TempPath("book.pdf"));
    for (auto _ : state)
        ConvertDocument(*opening.session, {.target = target, .format = BookFormat::Pdf, .replace = true});
    std::filesystem::remove(target.toStdString());
}

// Reads every body and decodes it to Unicode but searches nothing: the work a full-text search
// cannot avoid.
void FullTextBaseline_InflateAndDecode(benchmark::State& state) {
    const auto doc = QbxDocument::OpenFile(Search().path, 0);
    for (auto _ : state)
        for (const CatalogNode& n : Search().catalog.Nodes) {
            const Bytes body = doc->ReadBody(doc->ReadNode(n.NodePos));
            const QString text =
                Cp936ToUnicode(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            benchmark::DoNotOptimize(text.constData());
        }
}

BENCHMARK(DisplayedTextOf10MBRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DisplayedTextBaseline_Unrtf)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same document converted whole, in each format.
template <BookFormat Format>
void Convert200MB(benchmark::State& state) {
    auto opening = DocumentSession::Open(Search().path, 0);
    const char* names[] = {"book.txt", "book-site", "book.epub", "book.pdf"};
    // `names` is indexed by the enum's integer value, so its order must follow BookFormat's.
    const QString target = QString::fromStdString(TempPath(names[int(Format)]));
    for (auto _ : state) ConvertDocument(*opening.session, {.target = target, .format = Format, .replace = true});
    // remove_all also removes a target that is a folder.
    std::filesystem::remove_all(target.toStdString());
}

// Peak memory of `qbxtool convert` on the document, as GNU time reports it:
// a process spawned from this one would count this one's large heap (Linux
// keeps the highest resident size across exec).
long ConvertPeakKiB(const char* format, const std::string& document) {
    const std::string target = TempPath(std::string("peak.") + format), report = TempPath("peak.kib");
    // /usr/bin/time -f %M writes the peak resident size in KiB to the report file. The command
    // after the report path is what it runs.
    const char* argv[] = {"time",           "-f",           "%M",       "-o",   report.c_str(),
                          QBXTOOL_PATH,     "--force",      "--format", format, "convert",
                          document.c_str(), target.c_str(), nullptr};
    pid_t pid;
    // Returns -1 when time cannot be started, or when the report comes back empty.
    if (posix_spawn(&pid, "/usr/bin/time", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::filesystem::remove_all(target);
    const std::string kib = ReadFileBytes(report);
    std::filesystem::remove(report);
    // stol reads the leading number of the report.
    return kib.empty() ? -1 : std::stol(kib);
}

// Benchmarks run in registration order.
BENCHMARK(FullTextSearch200MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Convert200MB<BookFormat::Epub>)->Name("ConvertToEpub200MB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Convert200MB<BookFormat::Html>)->Name("ConvertToHtml200MB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Convert200MB<BookFormat::Text>)->Name("ConvertToText200MB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullTextSearch20MB)->Unit(benchmark::kMillisecond)->UseRealTime();
// A single iteration, since laying out pages is slow.
BENCHMARK(ConvertToPdf20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(FullTextBaseline_InflateAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The PDF book lays out text, which takes fonts: an off-screen GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // BENCH_TEXT_PDF=1 builds the 20 MB document alone and measures only its
    // PDF book: a few minutes instead of most of an hour, to compare changes.
    const bool pdfOnly = qEnvironmentVariableIntValue("BENCH_TEXT_PDF") != 0;
    // In PDF-only mode the 10 MB RTF and 200 MB document are never built.
    if (!pdfOnly) {
        Rtf();  // build the inputs before anything is timed
        Search();
    }
    SmallSearch();
    RatioReporter reporter;
    if (pdfOnly) {
        // The filter runs only these two. The other PrintRatio calls then find no times and print
        // nothing.
        benchmark::RunSpecifiedBenchmarks(&reporter, "FullTextSearch20MB|ConvertToPdf20MB");
        std::printf("\nRatios (measured / baseline, same run):\n");
    } else {
        RunWithRatios(reporter);
    }
    reporter.PrintRatio("displayed text of a 10 MB RTF body", "DisplayedTextOf10MBRtf", "DisplayedTextBaseline_Unrtf",
                        "target <= 0.1x, i.e. >= 10x unrtf's throughput");
    reporter.PrintRatio("full-text search over 200 MB of bodies", "FullTextSearch200MB",
                        "FullTextBaseline_InflateAndDecode", "target <= 2x");
    reporter.PrintRatio("convert the 200 MB document to EPUB", "ConvertToEpub200MB", "FullTextSearch200MB",
                        "target <= 4x");
    reporter.PrintRatio("... to an HTML site", "ConvertToHtml200MB", "FullTextSearch200MB", "no target");
    reporter.PrintRatio("... to text", "ConvertToText200MB", "FullTextSearch200MB", "no target");
    reporter.PrintRatio("convert a 20 MB tenth of it to PDF", "ConvertToPdf20MB", "FullTextSearch20MB",
                        "target <= 150x; two lanes, so it needs two free cores");
    // Its largest body is 100 KB: the target is 2 x that + 64 MB.
    const long limit = 2 * 100 + 64 * 1024;
    // Each format spawns a whole conversion of the 200 MB document, which is untimed, so it is
    // skipped in PDF-only mode.
    for (const char* format : {"epub", "html", "txt"})
        if (!pdfOnly)
            std::printf("%-44s %6ld KiB peak (target <= %ld KiB)\n",
                        (std::string("peak memory of qbxtool convert --format ") + format).c_str(),
                        ConvertPeakKiB(format, Search().path), limit);
    // Before the book was laid out on two threads it peaked at 74 MB.
    std::printf("%-44s %6ld KiB peak (target <= 75,000 KiB)\n", "... --format pdf, of the 20 MB tenth",
                ConvertPeakKiB("pdf", SmallSearch().path));
    benchmark::Shutdown();
    return 0;
}
