// A real `qbxtool library index` killed (SIGKILL) at random points while it
// re-indexes a document one of whose articles has gained a password: once
// the index no longer names the article for its text, no byte of what it
// held of it may be left in the index file or its journal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "support/IndexCandidates.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

extern char** environ;

namespace qbx {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The protected article: a title that the index keeps as it is, and text of
// a word of its own and pairs of a letter and a rare character that nothing
// else holds.
constexpr const char* kSecretTitle = "ZEPHYRDIARY";
constexpr const char* kSecretWord = "ZEPHYRQUOKKA";
const char* const kRare[] = {"j鼗", "v鼙", "w鼹", "x黧"};

WDocument Diary(bool locked) {
    std::string secret;
    for (int i = 0; i < 300; ++i) secret += std::string(kSecretWord) + " " + kRare[i % 4] + kRare[(i + 1) % 4] + " ";
    WNode open{.title = "open", .body = "nothing to hide"};
    WNode diary{.title = kSecretTitle, .body = Gbk(secret)};
    if (locked) diary.password = "pw";
    WDocument doc;
    doc.nodes = {open, diary};
    return doc;
}

// Other documents that keep the run busy after the diary: random Chinese
// characters, whose pairs are nearly all new words for the index.
WDocument Filler(int n) {
    std::mt19937 random(n);
    WDocument doc;
    for (int k = 0; k < 8; ++k) {
        std::string body;
        for (int i = 0; i < 3000; ++i) {
            const unsigned c = 0x4E00 + random() % 0x5000;  // all in code page 936
            body += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        }
        doc.nodes.push_back({.title = "filler " + std::to_string(k), .body = Gbk(body)});
    }
    return doc;
}

pid_t StartIndexing(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// What is on disk: the index file and any journal or log beside it.
std::string DiskBytes(const std::string& index) {
    std::string all;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (fs::exists(index + suffix)) all += ReadFileBytes(index + suffix);
    return all;
}

// Whether the index (as SQLite recovers it, in a copy) still names an
// article for the text.
bool StillFound(const std::string& index, const std::string& copyFolder) {
    fs::remove_all(copyFolder);
    fs::create_directories(copyFolder);
    const std::string copy = copyFolder + "/index.sqlite";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (fs::exists(index + suffix)) fs::copy_file(index + suffix, copy + suffix);
    return !IndexCandidates(QString::fromStdString(copy), QString::fromLatin1(kSecretWord)).empty();
}

TEST(LibraryInterruptTest, AKilledRunLeavesNoProtectedTextBehind) {
    TempDir dir;
    const std::string first = dir.File("first"), rest = dir.File("rest"), index = dir.File("index.sqlite");
    const std::string pristine = dir.File("pristine.sqlite");
    fs::create_directories(first);
    fs::create_directories(rest);
    WriteFile(first + "/diary.qbx", BuildDocument(Diary(false)));
    for (int n = 0; n < 40; ++n) WriteFile(rest + "/filler" + std::to_string(n) + ".qbx", BuildDocument(Filler(n)));
    const std::vector<std::string> run = {QBXTOOL_PATH, "library", "index", "--index", index, first, rest};
    ASSERT_EQ(Wait(StartIndexing(run)), 0);
    // The words to lose.
    ASSERT_NE(DiskBytes(index).find(kSecretTitle), std::string::npos);
    for (const char* c : kRare)
        ASSERT_FALSE(IndexCandidates(QString::fromStdString(index), QString::fromUtf8(c)).empty()) << c;
    fs::copy_file(index, pristine);

    // The diary gains a password; every trial starts from the index of before.
    WriteFile(first + "/diary.qbx", BuildDocument(Diary(true)));
    fs::last_write_time(first + "/diary.qbx", fs::last_write_time(first + "/diary.qbx") + std::chrono::seconds(10));
    const auto restore = [&] {
        for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(index + suffix);
        fs::copy_file(pristine, index, fs::copy_options::overwrite_existing);
    };
    restore();
    const auto started = Clock::now();
    ASSERT_EQ(Wait(StartIndexing(run)), 0);
    const auto whole = Clock::now() - started;
    EXPECT_EQ(DiskBytes(index).find(kSecretTitle), std::string::npos);
    for (const char* c : kRare)
        EXPECT_TRUE(IndexCandidates(QString::fromStdString(index), QString::fromUtf8(c)).empty()) << c;
    EXPECT_FALSE(StillFound(index, dir.File("copy")));

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    int removedBeforeTheKill = 0;
    // Kills spread over the run, each at a random point of its share; on a
    // busy machine a run takes longer than the one measured, so rounds go on
    // (later and later) until enough kills came after the diary was done.
    constexpr int kTrials = 12, kEnough = kTrials / 4, kRounds = 4;
    for (int trial = 0; trial < kTrials * kRounds && removedBeforeTheKill < 2 * kEnough; ++trial) {
        restore();
        const double stretch = 1.0 + trial / kTrials;
        const auto delay = std::chrono::duration_cast<Clock::duration>(
            whole * stretch * ((trial % kTrials) + std::uniform_real_distribution<double>(0, 1)(random)) / kTrials);
        const pid_t pid = StartIndexing(run);
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        Wait(pid);
        if (StillFound(index, dir.File("copy"))) continue;  // killed before it reached the diary
        ++removedBeforeTheKill;
        const std::string bytes = DiskBytes(index);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
        EXPECT_EQ(bytes.find(kSecretTitle), std::string::npos);
    }
    // Starting the program and taking the diary's text out take about half of the run.
    EXPECT_GE(removedBeforeTheKill, kEnough) << "the kills came too early to test anything";
}

}  // namespace
}  // namespace qbx
