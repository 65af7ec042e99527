// Converts arbitrary bytes, opened as a document, into an EPUB book and an
// HTML site in a fresh folder, then checks that everything written stayed in
// that folder: the two books and nothing else, no link, nothing left beside
// it. The folder sits a few levels down a private one, so a name that climbs
// out with "../" lands where the check sees it.
#include <sys/mman.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "convert/ConversionError.h"
#include "convert/Converter.h"
#include "document/DocumentSession.h"
#include "document/QbxError.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;  // private to this process; holds a/b/run while a run lasts

// Everything under `dir` as paths relative to it; a symbolic link anywhere
// or a special file is a failure.
std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> found;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status status = it->symlink_status();
        if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
            std::fprintf(stderr, "not a plain file or folder: %s\n", it->path().c_str());
            std::abort();
        }
        found.insert(fs::relative(it->path(), dir).string());
    }
    return found;
}

void Convert(const qbx::DocumentSession& session, const fs::path& target, qbx::BookFormat format) {
    qbx::ConversionRequest request;
    request.target = QString::fromStdString(target.string());
    request.format = format;
    request.options.includeRecycleBin = true;
    try {
        qbx::ConvertDocument(session, request);
    } catch (const qbx::ConversionError&) {
    } catch (const qbx::QbxError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    char pattern[] = "/tmp/fuzz_convert.XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    g_root = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(g_root, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("qbxfuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    std::unique_ptr<qbx::DocumentSession> session;
    try {
        session = qbx::DocumentSession::Open("/proc/self/fd/" + std::to_string(fd), 0).session;
    } catch (const qbx::QbxError&) {
    }
    if (!session) return 0;

    const fs::path run = g_root / "a" / "b" / "run";
    fs::create_directories(run);
    Convert(*session, run / "book.epub", qbx::BookFormat::Epub);
    Convert(*session, run / "site", qbx::BookFormat::Html);

    // The books, and nothing else anywhere under the private folder (a
    // failed book leaves nothing behind either).
    for (const std::string& entry : Entries(g_root)) {
        if (entry == "a" || entry == "a/b" || entry == "a/b/run" || entry == "a/b/run/book.epub" ||
            entry == "a/b/run/site" || entry.rfind("a/b/run/site/", 0) == 0)
            continue;
        std::fprintf(stderr, "written outside the books: %s\n", entry.c_str());
        std::abort();
    }
    fs::remove_all(run);
    return 0;
}
