// `qbxtool library search` never answers from stale text: documents
// changed since `library index` are read again first (a real qbxtool on real
// files).
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <sstream>

#include "support/QbxWriter.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace qbx {
namespace {

using namespace testing;

using Result = ToolResult;

Result Tool(const std::vector<std::string>& args) {
    const TempDir errors;
    return RunTool(QBXTOOL_PATH, args, errors.File("stderr.txt"));
}

// A document changed after `library index` is read again by the search
// itself, so the answer is never from stale text; --no-refresh answers from
// the index as it is, each hit checked against the document as it is now,
// and says that the document changed. A document whose folder is gone is
// kept.
TEST(LibraryRefreshTest, SearchReadsChangedDocumentsFirst) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("books"));
    std::filesystem::create_directories(dir.File("disk"));
    const auto write = [&](const std::string& name, const std::string& body, int secondsLater) {
        WDocument doc;
        doc.nodes = {WNode{.title = "t", .body = Gbk(body)}};
        WriteFile(dir.File(name), BuildDocument(doc));
        const time_t when = time(nullptr) + secondsLater;
        const utimbuf times{when, when};
        utime(dir.File(name).c_str(), &times);
    };
    write("books/a.qbx", "ALPHA here", 0);
    write("books/b.qbx", "BRAVO here", 0);
    write("disk/e.qbx", "ECHO here", 0);
    const std::string index = dir.File("index.sqlite");
    ASSERT_EQ(Tool({"library", "index", "--index", index, dir.File("books"), dir.File("disk")}).status, 0);
    const auto documents = [&](const char* text, bool refresh = true) {
        std::vector<std::string> args = {"library", "search", "--index", index, text};
        if (!refresh) args.insert(args.begin() + 2, "--no-refresh");
        const Result r = Tool(args);
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<std::string> found;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            found.push_back(std::filesystem::path(line.substr(0, line.find('\t'))).filename());
        return found;
    };
    using Found = std::vector<std::string>;

    write("books/a.qbx", "CHANGED now", 10);
    EXPECT_EQ(documents("changed", false), Found{}) << "--no-refresh answers from the index as it is";
    EXPECT_EQ(documents("alpha", false), Found{}) << "but no hit the document no longer holds";
    const Result told = Tool({"library", "search", "--no-refresh", "--index", index, "here"});
    EXPECT_NE(told.err.find("changed since they were indexed: 1;"), std::string::npos) << told.err;
    EXPECT_EQ(documents("changed"), Found{"a.qbx"});
    EXPECT_EQ(documents("alpha"), Found{});

    std::filesystem::remove(dir.File("books/b.qbx"));
    std::filesystem::rename(dir.File("disk"), dir.File("unplugged"));
    EXPECT_EQ(documents("here"), Found{"e.qbx"}) << "the deleted one goes; the one on the unplugged disk stays";
}

// A document indexed from a rescue read is listed as rescued, not as indexed.
TEST(LibraryRefreshTest, ARescuedDocumentIsListedAsRescued) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("books"));
    WDocument doc;
    doc.nodes = {{.title = "a", .contentFormat = 3, .body = "Survivingword here"},
                 {.title = "c", .contentFormat = 0, .body = "Lostword " + std::string(500, 'x')}};
    const std::string whole = BuildDocument(doc);
    WriteFile(dir.File("books/cut.qbx"), whole.substr(0, whole.size() - 400));
    const Result r = Tool({"--json", "library", "index", "--index", dir.File("index.sqlite"), dir.File("books")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"state\":\"rescued\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qbx
