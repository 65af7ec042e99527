// Files the program writes: links at the name are replaced, never followed; a
// full disk keeps the old file; names that are too long are cut.
#include "document/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "document/QbxError.h"
#include "support/QbxWriter.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;
namespace fs = std::filesystem;

size_t EntriesIn(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(SafeFileTest, ALinkAtTheNameIsReplacedNotFollowed) {
    TempDir outside, folder;
    const std::string elsewhere = outside.File("precious.txt");
    WriteFile(elsewhere, "precious");
    fs::create_symlink(elsewhere, folder.File("readme.txt"));
    fs::create_symlink(outside.File("new.txt"), folder.File("dangling.txt"));

    WriteFileSafely(folder.File("readme.txt"), "written", 7);
    WriteFileSafely(folder.File("dangling.txt"), "written", 7);

    EXPECT_EQ(ReadFileBytes(elsewhere), "precious");
    EXPECT_FALSE(fs::exists(outside.File("new.txt")));  // nothing made outside the folder
    for (const char* name : {"readme.txt", "dangling.txt"}) {
        EXPECT_FALSE(fs::is_symlink(folder.File(name))) << name;
        EXPECT_EQ(ReadFileBytes(folder.File(name)), "written") << name;
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 2u);  // no temporary left behind
}

TEST(SafeFileTest, TheModeIsKeptAndAFolderIsNotReplaced) {
    TempDir dir;
    WriteFileSafely(dir.File("private"), "x", 1, 0600);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::create_directory(dir.File("folder"));
    EXPECT_THROW(WriteFileSafely(dir.File("folder"), "x", 1), QbxError);
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

// A device, FIFO, socket or folder at the name, or a link to one, is never
// replaced: as root a rename over /dev/null put a file in the device's place.
TEST(SafeFileTest, OnlyFilesAndLinksToFilesAreReplaced) {
    TempDir dir, outside;
    ASSERT_EQ(::mkfifo(outside.File("fifo").c_str(), 0600), 0);
    fs::create_directory(outside.File("folder"));
    WriteFile(outside.File("file"), "old");
    struct {
        const char* name;
        std::string target;  // what the link at the name leads to; empty: a FIFO at the name itself
        bool replaced;
    } cases[] = {
        {"a FIFO", "", false},
        {"a link to a FIFO", outside.File("fifo"), false},
        {"a link to a folder", outside.File("folder"), false},
        {"a link to a character device", "/dev/null", false},
        {"a link to a file", outside.File("file"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        if (c.target.empty())
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            fs::create_symlink(c.target, path);
        EXPECT_EQ(Replaceable(path), c.replaced);
        if (c.replaced) {
            WriteFileSafely(path, "new", 3);
            EXPECT_EQ(ReadFileBytes(path), "new");
        } else {
            EXPECT_THROW(WriteFileSafely(path, "new", 3), QbxError);
            EXPECT_TRUE(c.target.empty() ? fs::is_fifo(path) : fs::is_symlink(path));
        }
    }
    EXPECT_EQ(ReadFileBytes(outside.File("file")), "old");  // the link was replaced, not followed
    EXPECT_TRUE(fs::is_fifo(outside.File("fifo")));
    EXPECT_TRUE(Replaceable(dir.File("nothing there")));
    EXPECT_TRUE(Replaceable(outside.File("folder"), true));
}

TEST(SafeFileTest, AFullDiskKeepsTheOldFileAndLeavesNothingBehind) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string path = disk.File("kept.txt");
    WriteFile(path, "old content");
    const std::string big(256 * 1024, 'x');
    try {
        WriteFileSafely(path, big.data(), big.size());
        FAIL() << "a write beyond the disk succeeded";
    } catch (const QbxError& e) {
        EXPECT_EQ(e.kind(), QbxError::Kind::Io);
        EXPECT_NE(std::string(e.what()).find("kept.txt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFileBytes(path), "old content");
    EXPECT_EQ(EntriesIn(disk.Path()), 1u);
}

TEST(SafeFileTest, SpecialFilesAreNotOpenedForReading) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    EXPECT_LT(OpenRegularFile(dir.File("fifo")), 0);  // at once: nobody writes to it
    EXPECT_EQ(errno, EINVAL);
    EXPECT_LT(OpenRegularFile("/dev/null"), 0);
    EXPECT_LT(OpenRegularFile(dir.Path().string()), 0);
    WriteFile(dir.File("plain"), "abc");
    int64_t size = 0;
    const int fd = OpenRegularFile(dir.File("plain"), &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 3);
    ::close(fd);
}

TEST(SafeFileTest, LongNamesAreCutOnACharacterKeepingTheExtension) {
    const std::string chinese = "中";  // three bytes
    const struct {
        std::string name;
        size_t max;
        std::string fitted;
    } cases[] = {
        {"short.txt", 255, "short.txt"},
        {std::string(300, 'a') + ".txt", 255, std::string(251, 'a') + ".txt"},
        {std::string(300, 'a'), 255, std::string(255, 'a')},
        {"abc" + chinese + chinese + ".htm", 9, "abc.htm"},  // 中 would not fit whole
        {"ab" + chinese + "xy.htm", 10, "ab" + chinese + "x.htm"},
        {std::string(20, 'a') + "." + std::string(40, 'e'), 10, std::string(10, 'a')},  // no real extension
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitFileName(c.name, c.max), c.fitted) << c.name;
        EXPECT_LE(FitFileName(c.name, c.max).size(), c.max);
    }
}

}  // namespace
}  // namespace qbx
