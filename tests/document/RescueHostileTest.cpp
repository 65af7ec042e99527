// A rescue read of hostile files stays within the bounds of an ordinary
// read: special files are refused at once, lying lengths and shared blocks
// cost what their stored bytes justify, and repeated record bytes never make
// a crowd of articles.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "document/QbxError.h"
#include "document/RescueRead.h"
#include "document/RescueScan.h"
#include "support/DocumentFileTest.h"
#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Runs `work` in a child whose address space is capped `capMb` above what it
// uses now; whether it finished within the cap.
bool FinishesWithin(size_t capMb, const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(capMb) << 20);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        try {
            work();
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "AddressSanitizer reserves the address space a cap would measure"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

class RescueHostileTest : public DocumentFileTest {};

TEST_F(RescueHostileTest, SpecialFilesAreRefusedAndLinksRead) {
    const std::string fifo = dir.File("fifo.qbx");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(RescueDocument(fifo, 0).result.status, OpenResult::Status::CannotRead);  // never waits on a writer
    EXPECT_EQ(RescueDocument(dir.Path().string(), 0).result.status, OpenResult::Status::CannotRead);
    EXPECT_EQ(RescueDocument(dir.File("missing.qbx"), 0).result.status, OpenResult::Status::CannotRead);
    EXPECT_EQ(RescueDocument(Save("short"), 0).result.status, OpenResult::Status::CannotRead);

    WDocument doc;
    doc.nodes = {{.title = "one", .contentFormat = 3, .body = "Linked text"}};
    const std::string whole = BuildDocument(doc);
    const std::string target = Save(whole.substr(0, whole.size() - 10));
    const std::string link = dir.File("link.qbx");
    std::filesystem::create_symlink(target, link);
    const RescueOpening r = RescueDocument(link, 0);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
    EXPECT_EQ(r.report.articles, 1);
}

TEST_F(RescueHostileTest, LyingLengthsCostNoMemory) {
    SKIP_UNDER_ASAN();
    // 2 MB of noise declaring 1 GiB, as a body and as an attachment, then cut.
    std::string bytes = LyingLengthDocument(1u << 30, 2u << 20);
    bytes.resize(bytes.size() - 100);
    const std::string path = Save(bytes);
    EXPECT_TRUE(FinishesWithin(128, [&] {
        const RescueOpening r = RescueDocument(path, 0);
        if (!r.session) throw std::runtime_error("not opened");
    }));
}

// A table claiming a million entries that all point at one data block: the
// first shared entry stops it, and the rest are counted as damaged.
TEST_F(RescueHostileTest, AMillionEntryTableCostsWhatTheFileHolds) {
    SKIP_UNDER_ASAN();
    WNode node{.title = "page", .icon = 3};
    node.attachments = {{.name = "a.htm", .content = "<title>t</title>"}};
    WLayout l;
    const std::string one = BuildDocument({.nodes = {node}}, &l);
    const size_t table = static_cast<size_t>(l.attachPos[0]), record = static_cast<size_t>(l.nodePos[0]);
    const std::string entry = one.substr(table + 4, record - table - 4);
    constexpr int32_t kEntries = 1000000;
    std::string bytes = one.substr(0, table) + std::string(reinterpret_cast<const char*>(&kEntries), 4);
    for (int i = 0; i < kEntries; ++i) bytes += entry;
    bytes += one.substr(record, static_cast<size_t>(l.catalogPos) - record);  // the record; the catalog lost
    const std::string path = Save(bytes);
    EXPECT_TRUE(FinishesWithin(128, [&] {
        const RescueOpening r = RescueDocument(path, 0);
        if (!r.session || r.report.articles != 1 || r.report.badAttachments != kEntries - 1)
            throw std::runtime_error("wrong count");
    }));
}

// Thousands of catalog entries share one record and its body (the records
// they left behind are listed under the top node); hundreds of attachment
// entries share one block: each is checked once, the sharers marked damaged.
TEST_F(RescueHostileTest, SharedBlocksAreCheckedOnce) {
    SKIP_UNDER_ASAN();
    const std::string bodies = Save(SharedBodyDocument(5000, std::string(4u << 20, 'a'), 3));
    EXPECT_TRUE(FinishesWithin(256, [&] {
        const RescueOpening r = RescueDocument(bodies, 0);
        if (!r.session || r.session->NodeCount() != 5000 + 1 + 4999) throw std::runtime_error("wrong tree");
    }));
    const std::string attachments = Save(SharedAttachmentDocument(500, std::string(16u << 20, 'c')));
    EXPECT_TRUE(FinishesWithin(256, [&] {
        const RescueOpening r = RescueDocument(attachments, 0);
        if (!r.session || r.report.badAttachments != 499) throw std::runtime_error("shared blocks not marked");
    }));
}

// The record of a node repeated over megabytes: it proves itself once at most.
TEST_F(RescueHostileTest, RepeatedRecordBytesMakeNoCrowdOfArticles) {
    for (const uint32_t key : {0x5A5A1234u, 0xDFDFDFDFu}) {  // the second descrambles padding into blanks
        SCOPED_TRACE(key);
        WDocument doc;
        WNode page{.title = "page", .icon = 3, .key = key};
        page.attachments = {{.name = "a.htm", .content = "<title>t</title>"}};
        WNode text{.title = "text", .contentFormat = 0, .body = "text body", .author = "me", .key = key};
        doc.nodes = {page, text};
        WLayout l;
        const std::string whole = BuildDocument(doc, &l);
        for (int node = 0; node < 2; ++node) {
            const std::string record = whole.substr(static_cast<size_t>(l.nodePos[node]), 104);
            std::string bytes = whole.substr(0, static_cast<size_t>(l.catalogPos));
            while (bytes.size() < (8u << 20)) bytes += record;
            const RescueOpening r = RescueDocument(Save(bytes), 0);
            ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
            EXPECT_LE(r.report.articles, 2) << r.report.Text(3);
        }
    }
}

// A text-like record every kilobyte, each claiming a 2 GB body of plain
// text that runs over all the records after it: each is judged once, not
// read to the end of the file again, and the first alone counts.
TEST_F(RescueHostileTest, RecordsInsideALongTextBodyCostLinearWork) {
    WDocument doc;
    doc.nodes = {{.title = "t", .contentFormat = 0, .body = "text"}};
    const std::string header = BuildDocument(doc).substr(0, 120);
    std::string record(104, ' ');  // blank author, keyword and password: they read as text
    const int32_t format = 0, flag = 1, attach = 0, length = INT32_MAX;
    const uint32_t key = 0xFFFFFFFF;  // scrambles nothing
    const double date = 1e-300;
    std::memcpy(record.data(), &format, 4);
    std::memcpy(record.data() + 20, &date, 8);
    std::memcpy(record.data() + 28, &key, 4);
    std::memcpy(record.data() + 32, &flag, 4);
    record[88] = '\0';
    std::memcpy(record.data() + 100, &attach, 4);
    std::string filler;
    while (filler.size() < 1024 - 108) filler += "lorem ipsum dolor sit amet ";
    filler.resize(1024 - 108);
    std::string bytes = header;
    while (bytes.size() < (2u << 20)) bytes += record + std::string(reinterpret_cast<const char*>(&length), 4) + filler;
    const std::string path = Save(bytes);

    const std::shared_ptr<QbxDocument> document = QbxDocument::OpenFile(path, 0);
    ASSERT_TRUE(document);
    RescueScan scan(*document);
    scan.Run();
    EXPECT_EQ(scan.Result().articles.size(), 1u);
    // Each byte read as text a few times at most: the start of each record's
    // body, and the first body to its end.
    EXPECT_LE(scan.Result().textExamined, 4 * static_cast<int64_t>(bytes.size()));
}

// Attachment tables each claiming about two billion entries: the report's
// count of damaged attachments is the tables' claims summed without overflow.
TEST_F(RescueHostileTest, ClaimedAttachmentCountsSumWithinRange) {
    WDocument doc;
    for (const char* title : {"one", "two"}) {
        WNode node{.title = title, .contentFormat = 3, .body = std::string("body of ") + title};
        node.attachments = {{.name = "a.txt", .content = "attached"}};
        doc.nodes.push_back(node);
    }
    WLayout layout;
    std::string bytes = BuildDocument(doc, &layout);
    for (const int32_t table : layout.attachPos) {
        const int32_t claim = 0x7FFFFF00;
        std::memcpy(bytes.data() + table, &claim, sizeof claim);
    }
    const RescueOpening rescue = RescueDocument(Save(bytes), 0);
    ASSERT_TRUE(rescue.session);
    EXPECT_EQ(rescue.report.badAttachments, INT32_MAX);
}

}  // namespace
}  // namespace qbx
