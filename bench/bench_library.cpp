// The library index beside the linear full-text search over the same
// documents: a query (its candidates read from the documents), the indexing
// run, and the index's size beside the text it covers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "BenchCorpus.h"
#include "RatioReporter.h"
#include "document/DocumentSession.h"
#include "library/LibraryIndex.h"
#include "text/TextSearch.h"

using namespace qbx;
using namespace qbx::testing;
using namespace qbx::bench;

namespace {

// Chinese as code page 936 bytes, built like real text: words of one to four
// characters from a vocabulary of 30,000, the common words far more often
// (Zipf's law), made of GB 2312's 3,755 first-level characters (the common
// characters more often), with punctuation and a few English words.
const std::vector<std::string>& Vocabulary() {
    static const std::vector<std::string> words = [] {
        std::mt19937 rng(2026);
        std::geometric_distribution<int> rank(0.004);
        std::vector<std::string> v;
        for (int w = 0; w < 30000; ++w) {
            const uint32_t r = rng() % 10;
            const int length = r < 2 ? 1 : r < 8 ? 2 : r < 9 ? 3 : 4;
            std::string word;
            for (int c = 0; c < length; ++c) {
                const int k = std::min(rank(rng), 3754);
                word += char(0xB0 + k / 94);
                word += char(0xA1 + k % 94);
            }
            v.push_back(word);
        }
        return v;
    }();
    return words;
}

// QBX_LIBRARY_TEXT=random: characters drawn at random instead, no word
// repeating, nearly every pair of an article new: the index's worst case.
bool RandomCharacters() { return qEnvironmentVariable("QBX_LIBRARY_TEXT") == QLatin1String("random"); }

std::string VariedProse(size_t bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    if (RandomCharacters()) {
        std::string s;
        s.reserve(bytes + 2);
        while (s.size() < bytes) {
            const uint32_t k = rng() % 3755;
            s += char(0xB0 + k / 94);
            s += char(0xA1 + k % 94);
        }
        return s;
    }
    static const char* const english[] = {"the ", "reader ", "document ", "2004 ", "Library "};
    const std::vector<std::string>& words = Vocabulary();
    std::string s;
    s.reserve(bytes + 16);
    while (s.size() < bytes) {
        const uint32_t r = rng() % 100;
        if (r < 8) {
            s += Gbk(r < 6 ? "，" : "。");
        } else if (r < 10) {
            s += english[rng() % 5];
        } else {
            // Zipf: the word of rank k about 1/k as often as the first.
            const double u = std::uniform_real_distribution<double>(0, 1)(rng);
            const size_t k = size_t(std::pow(double(words.size()), u)) - 1;
            s += words[std::min(k, words.size() - 1)];
        }
    }
    return s;
}

// The first character boundary of code page 936 `text` at or after `at`.
size_t Boundary(const std::string& text, size_t at) {
    size_t i = 0;
    while (i < at && i < text.size()) i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    return std::min(i, text.size());
}

// The word the queries look for: in one article of every 200.
const char* kRareWord = "鼗鼙";

struct LibraryCorpus {
    std::string folder = TempPath("library");
    size_t textBytes = 0;
    std::vector<std::string> documents;
    LibraryCorpus() {
        const int megabytes =
            qEnvironmentVariableIntValue("QBX_LIBRARY_MB") > 0 ? qEnvironmentVariableIntValue("QBX_LIBRARY_MB") : 500;
        std::filesystem::create_directories(folder);
        const int count = (megabytes + 24) / 25;
        for (int d = 0; d < count; ++d) {
            const WDocument doc = Document(d);
            for (const WNode& n : doc.nodes) textBytes += n.body->size();
            documents.push_back(folder + "/book" + std::to_string(d) + ".qbx");
            WriteFile(documents.back(), BuildDocument(doc));
        }
    }
    // Document `d` of the library; `extra` goes into its fourth article.
    static WDocument Document(int d, const std::string& extra = {}) {
        const int articlesPerDocument = 250;  // of 100 KB: 25 MB a document
        WDocument doc;
        for (int i = 0; i < articlesPerDocument; ++i) {
            const uint32_t seed = uint32_t(d * 1000 + i);
            std::string text = VariedProse(100 * 1024, seed);
            if ((d * articlesPerDocument + i) % 200 == 7) text.insert(Boundary(text, text.size() / 2), Gbk(kRareWord));
            if (i == 3) text.insert(Boundary(text, text.size() / 3), extra);
            WNode n{.title = Gbk("文章") + std::to_string(i)};
            n.contentFormat = i % 2 ? 4 : 0;  // compressed or scrambled plain text
            n.body = std::move(text);
            doc.nodes.push_back(std::move(n));
        }
        return doc;
    }
    ~LibraryCorpus() { std::filesystem::remove_all(folder); }
};

LibraryCorpus& Corpus() {
    static LibraryCorpus c;
    return c;
}

QString IndexPath() { return QString::fromStdString(TempPath("library.sqlite")); }

qint64 IndexBytes() {
    qint64 bytes = 0;
    for (const char* suffix : {"", "-wal"}) bytes += QFileInfo(IndexPath() + QLatin1String(suffix)).size();
    return bytes;
}

qint64 freshIndexBytes = 0;  // as indexing the library left it

void LinearSearchOfTheLibrary(benchmark::State& state) {
    const QString word = QString::fromUtf8(kRareWord);
    for (auto _ : state) {
        size_t hits = 0;
        for (const std::string& path : Corpus().documents) {
            auto opening = DocumentSession::Open(path, 0);
            hits += RunSearch(opening.session->Document(), opening.session->Catalog(),
                              {.kind = SearchKind::FullText, .text = word})
                        .size();
        }
        if (hits == 0) state.SkipWithError("the word was not found");
    }
}

void IndexTheLibrary(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(IndexPath() + QLatin1String(suffix));
        state.ResumeTiming();
        LibraryIndex index(IndexPath());
        index.Update({QString::fromStdString(Corpus().folder)});
        freshIndexBytes = IndexBytes();
    }
}

// What the window does once a changed document has settled (the watcher
// waits for that): the document read again, and a query for its new word.
void ChangeToFound(benchmark::State& state) {
    LibraryIndex index(IndexPath());
    const std::string& path = Corpus().documents.front();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string word = "Changed" + std::to_string(++round) + "Word";
        WriteFile(path, BuildDocument(LibraryCorpus::Document(0, word)));
        state.ResumeTiming();
        index.UpdatePaths({QString::fromStdString(path)});
        if (index.Search(QString::fromStdString(word)).size() != 1) state.SkipWithError("the new word was not found");
    }
}

void QueryTheLibrary(benchmark::State& state) {
    LibraryIndex index(IndexPath());
    const QString word = QString::fromUtf8(kRareWord);
    for (auto _ : state)
        if (index.Search(word).empty()) state.SkipWithError("the word was not found");
}

void QueryOneCharacter(benchmark::State& state) {
    LibraryIndex index(IndexPath());
    const QString word = QString::fromUtf8("鼗");
    for (auto _ : state)
        if (index.Search(word).empty()) state.SkipWithError("the character was not found");
}

BENCHMARK(LinearSearchOfTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(IndexTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(ChangeToFound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(QueryTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QueryOneCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    Corpus();  // build the documents before anything is timed
    RatioReporter reporter;
    RunWithRatios(reporter);
    reporter.PrintRatio("a query of the library index", "QueryTheLibrary", "LinearSearchOfTheLibrary",
                        "target <= 0.02x");
    reporter.PrintRatio("... of one character", "QueryOneCharacter", "LinearSearchOfTheLibrary", "target <= 0.02x");
    reporter.PrintRatio("indexing the library", "IndexTheLibrary", "LinearSearchOfTheLibrary", "target <= 20x");
    reporter.PrintRatio("a changed 25 MB document found again", "ChangeToFound", "LinearSearchOfTheLibrary",
                        "one document of the library read again");
    std::printf("%-44s %6.0f ms after the file settles; the window waits %.1f s for that\n",
                "... from the change to its new text found", reporter.Time("ChangeToFound"), 1.5);
    const double text = double(Corpus().textBytes);
    std::printf("%-44s %6.0f MB of index for %.0f MB of article text (code page 936): %.2fx (target <= 0.35x)\n",
                "index size", freshIndexBytes / 1e6, text / 1e6, freshIndexBytes / text);
    // A changed document's old words leave with it: the file stays as large.
    std::printf("%-44s %6.0f MB: %.2fx\n", "... after the changes above", IndexBytes() / 1e6, IndexBytes() / text);
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(IndexPath() + QLatin1String(suffix));
    benchmark::Shutdown();
    return 0;
}
