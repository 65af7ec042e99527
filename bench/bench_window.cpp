// The window's own costs, each beside the bare operation in the same run:
// opening a 1,000,000-node document until the tree is shown, and showing a
// node with a 5 MB RTF body until its first screen is drawn.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "BenchCorpus.h"
#include "RatioReporter.h"
#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "readbook/ReadBookWindow.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "support/QbxWriter.h"
#include "support/WindowParts.h"
#include "text/BodyText.h"
#include "text/TextSearch.h"

using namespace qbx;
using namespace qbx::testing;

namespace {

// Created in main before any document is written and deleted at its end; every document and each
// window's settings file live in it, so every helper below needs it set first.
QTemporaryDir* folder;

// Runs `work` in a child process and waits for it.
void InChild(const std::function<void()>& work) {
    // The child runs the work and leaves with _exit, which skips destructors and atexit handlers,
    // so it cannot tear down state the parent still uses; the large allocations of writing a
    // document stay in the child and never grow the parent's heap.
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    // Blocks until the child has finished, so the file it wrote is complete once InChild returns.
    waitpid(pid, &status, 0);
}

std::string BigDocument() {
    // The static lambda runs once per process: the first call writes the file in a child, later
    // calls return the stored path. Titles run from "Node number 0" to "Node number 999999" and
    // depths cycle 0, 1, 2, 3, so each node at depth 3 is followed by one at depth 0.
    static const std::string path = [] {
        const std::string p = folder->filePath("nodes.qbx").toStdString();
        InChild([&] {
            WDocument doc;
            doc.nodes.reserve(1000000);
            for (int i = 0; i < 1000000; ++i)
                doc.nodes.push_back({.title = "Node number " + std::to_string(i), .depth = i % 4});
            WriteFile(p, BuildDocument(doc));
        });
        return p;
    }();
    return path;
}

// The default 5u << 20 is 5,242,880 bytes. Lines are appended until the size reaches at least
// `bytes`, so the body can overshoot by less than one line before the closing brace is added.
std::string RtfBody(size_t bytes = 5u << 20) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs20 ";
    while (rtf.size() < bytes) rtf += "\\'d4\\'c2\\'b9\\'e2 moonlight on the floor {\\b bold} words\\par\r\n";
    return rtf + "}";
}

// A document of one compressed RTF body of `bytes`, written once.
std::string RtfDocumentOf(size_t bytes, const char* name) {
    const std::string p = folder->filePath(QString::fromLatin1(name)).toStdString();
    // Writing only when the file is absent lets main and the benchmarks call this for the same
    // name without rewriting it.
    if (!QFileInfo::exists(QString::fromStdString(p)))
        InChild([&] {
            WDocument doc;
            doc.nodes.push_back({.title = "rtf", .contentFormat = 3, .body = RtfBody(bytes)});
            WriteFile(p, BuildDocument(doc));
        });
    return p;
}

std::string RtfDocument() { return RtfDocumentOf(5u << 20, "rtf.qbx"); }

// The baseline for opening: read the catalog and build it with no window. DoNotOptimize on the
// node array keeps the build from being dropped as unused.
void BareOpen() {
    RawCatalog raw = QbxDocument::OpenFile(BigDocument(), 0)->ReadCatalog();
    QbxCatalog catalog = BuildCatalog(std::move(raw.Text), raw.Entries);
    benchmark::DoNotOptimize(catalog.Nodes.data());
}

void OpenInWindow(MainWindow& form) {
    form.Documents().Open(QString::fromStdString(BigDocument()), 0);
    TreeView(form)->viewport()->repaint();  // until the tree is shown
    // Closing after the repaint leaves the form empty, so each timed iteration opens the whole
    // document again.
    form.Documents().Close();
}

void OpenBare1MNodes(benchmark::State& state) {
    for (auto _ : state) BareOpen();
}

void OpenInWindow1MNodes(benchmark::State& state) {
    // The window is shown so that the repaint in OpenInWindow has a surface to draw on; its
    // settings file sits in the temporary folder.
    MainWindow form(QString::fromStdString(folder->filePath("qbx.ini").toStdString()));
    form.show();
    for (auto _ : state) OpenInWindow(form);
}

void RtfToText5MB(benchmark::State& state) {
    const std::string body = RtfBody();
    // The bare side of the RTF ratio: the same body turned into displayed text with no window,
    // built before the loop so only the conversion is timed.
    for (auto _ : state) benchmark::DoNotOptimize(BodyDisplayedText(body).size());
}

void ShowRtfNode5MB(benchmark::State& state) {
    MainWindow form(folder->filePath("qbx.ini"));
    // A fixed 800 x 600 size keeps the first screen the same from run to run.
    form.resize(800, 600);
    form.show();
    form.Documents().Open(QString::fromStdString(RtfDocument()), 0);
    for (auto _ : state) {
        form.Contents().Select(0);
        RichEdit(form)->viewport()->repaint();  // the first screen
        // Clearing the selection is left out of the timing; each iteration then starts with no
        // node selected, so Select(0) is a change every time.
        state.PauseTiming();
        TreeView(form)->selectionModel()->clear();
        state.ResumeTiming();
    }
}

// The first screen of a body: selecting its node until the view is painted.
void ShowFirstScreen(benchmark::State& state, const std::string& document) {
    // Same steps as ShowRtfNode5MB with the document passed in, so the two sizes below run
    // identical code.
    MainWindow form(folder->filePath("qbx.ini"));
    form.resize(800, 600);
    form.show();
    form.Documents().Open(QString::fromStdString(document), 0);
    for (auto _ : state) {
        form.Contents().Select(0);
        RichEdit(form)->viewport()->repaint();
        state.PauseTiming();
        TreeView(form)->selectionModel()->clear();
        state.ResumeTiming();
    }
}

// 50u << 10 is 51,200 bytes and 50u << 20 is 52,428,800, a factor of 1024 in body size against a
// target of at most 3x in time.
void FirstScreenOf50KBRtf(benchmark::State& state) { ShowFirstScreen(state, RtfDocumentOf(50u << 10, "rtf50k.qbx")); }
void FirstScreenOf50MBRtf(benchmark::State& state) { ShowFirstScreen(state, RtfDocumentOf(50u << 20, "rtf50m.qbx")); }

// Title search over a million titles: the window's search against a plain
// substring loop over the same titles lower-cased beforehand.
void TitleSearchBaseline_Memmem(benchmark::State& state) {
    // Titles are lower-cased once outside the loop, so the timed part is only the memmem scan. The
    // cast to unsigned char keeps negative char values away from std::tolower.
    RawCatalog raw = QbxDocument::OpenFile(BigDocument(), 0)->ReadCatalog();
    const QbxCatalog catalog = BuildCatalog(std::move(raw.Text), raw.Entries);
    std::vector<std::string> lowered;
    for (int i = 0; i < catalog.Count(); ++i) {
        std::string t(catalog.Title(i));
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lowered.push_back(std::move(t));
    }
    // Matches "Node number 99999" and the ten titles from 999990 to 999999: 11 hits per pass.
    const std::string needle = "number 99999";
    for (auto _ : state) {
        int hits = 0;
        for (const std::string& t : lowered)
            hits += memmem(t.data(), t.size(), needle.data(), needle.size()) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
}

void TitleSearchInWindow1MNodes(benchmark::State& state) {
    MainWindow form(folder->filePath("qbx.ini"));
    form.Documents().Open(QString::fromStdString(BigDocument()), 0);
    // The upper-case text against the baseline's lower-cased titles puts any case folding inside
    // the timed search.
    SearchTrackBar(form)->setValue(0);
    Edit1(form)->setEditText(QStringLiteral("NUMBER 99999"));
    for (auto _ : state) form.Search().Start();
    form.Documents().Close();
}

// The contents filter over the same million titles: the filter's text as the
// box hands it over after typing, until the tree is drawn, then emptied.
void FilterTree1MNodes(benchmark::State& state, const char* text) {
    MainWindow form(folder->filePath("qbx.ini"));
    form.resize(800, 600);
    form.show();
    form.Documents().Open(QString::fromStdString(BigDocument()), 0);
    for (auto _ : state) {
        // Only applying the filter and drawing the tree are timed; clearing it with an empty
        // string is paused, so each iteration starts from the unfiltered tree.
        form.Contents().ApplyFilter(QString::fromLatin1(text));
        TreeView(form)->viewport()->repaint();
        state.PauseTiming();
        form.Contents().ApplyFilter(QString());
        state.ResumeTiming();
    }
    form.Documents().Close();
}

// With the same text as the title search, this filter is set against that search by the ratio
// printed in main.
void FilterTreeInWindow1MNodes(benchmark::State& state) { FilterTree1MNodes(state, "NUMBER 99999"); }
// One title in nine matches: 111,111 nodes open their ancestors.
void FilterTreeBroad1MNodes(benchmark::State& state) { FilterTree1MNodes(state, "number 9"); }

// The full-text search of the text engine's benchmark, through the window's search.
bench::SearchDocument& Corpus() {
    // Built on first call; main calls it before the benchmarks start, so building the corpus is
    // never timed, and both full-text benchmarks share one instance.
    static bench::SearchDocument d;
    return d;
}

void FullTextSearchEngine(benchmark::State& state) {
    // The document is opened once outside the loop, and the text is the same as
    // FullTextSearchInWindow's, so both sides of the ratio run the same query.
    const auto doc = QbxDocument::OpenFile(Corpus().path, 0);
    const QString absent = QString::fromUtf8("不在其中的词");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RunSearch(*doc, Corpus().catalog, {.kind = SearchKind::FullText, .text = absent}).size());
}

void FullTextSearchInWindow(benchmark::State& state) {
    MainWindow form(folder->filePath("qbx.ini"));
    form.Documents().Open(QString::fromStdString(Corpus().path), 0);
    SearchTrackBar(form)->setValue(3);
    Edit1(form)->setEditText(QString::fromUtf8("不在其中的词"));
    for (auto _ : state) {
        form.Search().Start();
        while (form.Search().Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    form.Documents().Close();
}

// Read-book mode on a 1920 x 1080 surface: one tick against a full page redraw.
struct ReadBook {
    // form is declared before slider, so slider is destroyed first; it was built with form's
    // Preferences, so form has to outlive it.
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<ReadBookWindow> slider;
    explicit ReadBook(ColumnKind kind) {
        form = std::make_unique<MainWindow>(folder->filePath("qbx.ini"));
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << QStringLiteral("第%1行 a line of text to read in read-book mode").arg(i);
        slider =
            std::make_unique<ReadBookWindow>(lines.join('\n'), form->Preferences(), QSize(1920, 1080), nullptr, kind);
        slider->show();
        // Handles the events from showing the window before any benchmark loop starts, so the
        // first timed iteration does not pay for them.
        QCoreApplication::processEvents();
    }
};

template <ColumnKind kind>
void ReadBookFullRedraw(benchmark::State& state) {
    ReadBook r(kind);
    for (auto _ : state) {
        r.slider->DrawPage();  // what a jump does: the whole page from the state
        // Processing events after each call lets whatever painting it posts happen inside the
        // timed iteration.
        QCoreApplication::processEvents();
    }
}

template <ColumnKind kind>
void ReadBookTick(benchmark::State& state) {
    ReadBook r(kind);
    for (auto _ : state) {
        r.slider->Tick();
        QCoreApplication::processEvents();
    }
}

// Name gives the template instances the plain names main's PrintRatio looks up. UseRealTime
// measures wall-clock time, which counts event processing and painting.
BENCHMARK(ReadBookFullRedraw<ColumnKind::Windows>)
    ->Name("ReadBookFullRedraw")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(ReadBookTick<ColumnKind::Windows>)->Name("ReadBookTick")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ReadBookFullRedraw<ColumnKind::Widget>)
    ->Name("ReadBookFullRedrawWidget")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(ReadBookTick<ColumnKind::Widget>)->Name("ReadBookTickWidget")->Unit(benchmark::kMicrosecond)->UseRealTime();
// Real time for the rest too: the window benchmarks wait on events, and both sides of each ratio
// use the same clock.
BENCHMARK(FullTextSearchEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FullTextSearchInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TitleSearchBaseline_Memmem)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TitleSearchInWindow1MNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterTreeInWindow1MNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterTreeBroad1MNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenBare1MNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenInWindow1MNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RtfToText5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShowRtfNode5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstScreenOf50KBRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstScreenOf50MBRtf)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak memory of one operation, measured in a child process of its own. The
// documents are written by children too, so no child inherits a large heap.
long PeakKiB(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before any QApplication exists so windows render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Initialize takes the benchmark's own flags out of argv before QApplication is handed it.
    benchmark::Initialize(&argc, argv);
    folder = new QTemporaryDir;
    // All documents are written before any measurement, so no benchmark or peak pays for writing
    // them.
    BigDocument();
    RtfDocument();
    RtfDocumentOf(50u << 10, "rtf50k.qbx");
    RtfDocumentOf(50u << 20, "rtf50m.qbx");
    // Peak memory first, in children that start from the same small state.
    const long bare = PeakKiB([] { BareOpen(); });
    // Only this child builds a QApplication, since the parent creates its own afterwards; the bare
    // peak runs with none.
    const long window = PeakKiB([&] {
        QApplication app(argc, argv);
        MainWindow form(folder->filePath("qbx.ini"));
        form.show();
        OpenInWindow(form);
    });
    Corpus();
    QApplication app(argc, argv);
    RatioReporter reporter;
    RunWithRatios(reporter);
    reporter.PrintRatio("open 1,000,000 nodes in the window", "OpenInWindow1MNodes", "OpenBare1MNodes", "target <= 3x");
    reporter.PrintRatio("show a node with a 5 MB RTF body", "ShowRtfNode5MB", "RtfToText5MB", "target <= 3x");
    reporter.PrintRatio("first screen: 50 MB RTF body against 50 KB", "FirstScreenOf50MBRtf", "FirstScreenOf50KBRtf",
                        "target <= 3x");
    reporter.PrintRatio("a read-book tick (1920 x 1080)", "ReadBookTick", "ReadBookFullRedraw", "target <= 0.1x");
    reporter.PrintRatio("the same without child windows (Wayland)", "ReadBookTickWidget", "ReadBookFullRedrawWidget",
                        "no target: every pixel is copied");
    reporter.PrintRatio("full-text search through the window", "FullTextSearchInWindow", "FullTextSearchEngine",
                        "target <= 1.5x");
    reporter.PrintRatio("title search over 1,000,000 titles", "TitleSearchInWindow1MNodes",
                        "TitleSearchBaseline_Memmem", "target <= 1.5x");
    reporter.PrintRatio("tree filter over 1,000,000 titles", "FilterTreeInWindow1MNodes", "TitleSearchInWindow1MNodes",
                        "target <= 2x");
    reporter.PrintRatio("the same, 111,111 matches shown", "FilterTreeBroad1MNodes", "TitleSearchInWindow1MNodes",
                        "no target: each match opens its branch");
    // Ratio of the two peaks: for example 300,000 KiB against 150,000 KiB prints 2.000x.
    std::printf("%-44s %6.3fx the bare open's peak memory (%ld KiB vs %ld KiB; target <= 2x)\n",
                "peak memory of the window's open", static_cast<double>(window) / static_cast<double>(bare), window,
                bare);
    // Deleting the QTemporaryDir removes it with every document written into it.
    delete folder;
    benchmark::Shutdown();
    return 0;
}
