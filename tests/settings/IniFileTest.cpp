/*
 * Checks IniFile, the settings file reader and writer. Lookups match section and key names without
 * case and around blanks, and integers take decimal, 0x and $ hex forms. Edits keep every line
 * they do not touch. Save writes UTF-8, while reading falls back to code page 936. FromText builds
 * a file in memory, the path constructor reads one from disk, and Save writes it back. Saving is
 * also tried on a full small tmpfs, on a symbolic link or FIFO in the file's place, and with keys
 * or values that could break their line.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "SmallDisk.h"
#include "settings/Settings.h"

namespace qbx {
namespace {

// The text uses CRLF endings and holds a comment, a non-key line, an empty value, a repeated key
// and a repeated section, so each lookup below meets one of these cases.
TEST(IniFileTest, ReadingMatchesNamesWithoutCaseAndTrimsValues) {
    const IniFile ini = IniFile::FromText(
        "; a comment\r\n"
        "[ Main ]\r\n"
        "  Key One  =  spaced value  \r\n"
        "key one=second occurrence\r\n"
        ";Hidden=1\r\n"
        "not a key line\r\n"
        "Empty=\r\n"
        "[main]\r\n"
        "Other=in a second section of the same name\r\n"
        "[Next]\r\n"
        "Long=" +
        QString(3000, u'x') + "\r\n");
    // Names are trimmed and compared without case, so "main" and "KEY ONE" find "[ Main ]" and "
    // Key One  ". The value loses its outer blanks, and the later "key one=second occurrence" is
    // never reached.
    EXPECT_EQ(ini.ReadString("main", "KEY ONE", "d"), "spaced value");
    EXPECT_EQ(ini.ReadString(" MAIN ", " key one ", "d"), "spaced value");
    EXPECT_EQ(ini.ReadString("Main", "Hidden", "d"), "d");
    // An empty value comes back empty; it is not replaced by the default.
    EXPECT_EQ(ini.ReadString("Main", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("Main", "Other", "d"), "d");  // the first section of a name counts
    EXPECT_EQ(ini.ReadString("Missing", "Key One", "d"), "d");
    // The 3000-character value comes back cut to kMaxIniValueLength.
    EXPECT_EQ(ini.ReadString("Next", "Long", "d").size(), kMaxIniValueLength);
}

TEST(IniFileTest, Integers) {
    const struct {
        const char* text;
        int32_t value;  // 77: the default
    } cases[] = {
        {"12", 12},    {" -5 ", -5},        {"0x1F", 31},       {"0X1f", 31},
        {"$ff", 255},  {"$FFFFFFFF", -1},   {"4294967295", -1}, {"-2147483643", kClWindow},
        {"12abc", 77}, {"abc", 77},         {"", 77},           {"0x", 77},
        {"1.5", 77},   {"99999999999", 77}, {"$-1", 77},
    };
    // Each text is read as the value of k. Values up to 2^32-1 wrap into int32, so $FFFFFFFF and
    // 4294967295 both give -1. A trailing suffix, a fraction, a bare 0x, a sign after $ or
    // 99999999999 gives the default 77.
    for (const auto& c : cases) {
        const IniFile ini = IniFile::FromText(QStringLiteral("[s]\nk=%1\n").arg(c.text));
        EXPECT_EQ(ini.ReadInteger("s", "k", 77), c.value) << c.text;
    }
    // A boolean is read as an integer, and any nonzero value is true, so t=2 is true.
    const IniFile ini = IniFile::FromText("[s]\nt=2\nf=0\ng=yes\n");
    EXPECT_TRUE(ini.ReadBool("s", "t", false));
    EXPECT_FALSE(ini.ReadBool("s", "f", true));
    // A value that is not a number returns whichever default is passed, which is why g is read
    // with both defaults.
    EXPECT_TRUE(ini.ReadBool("s", "g", true));  // not a number: the default
    EXPECT_FALSE(ini.ReadBool("s", "g", false));
}

TEST(IniFileTest, WritingKeepsEveryOtherLine) {
    IniFile ini = IniFile::FromText("; settings\r\n[A]\r\nx=1\r\n; note\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // "a" finds [A], and y is rewritten in place under the new spelling "Y". The new key w goes
    // after the last key of [A], ahead of the blank line. [C] does not exist yet, so it is
    // appended at the end. Every new line reuses the file's CRLF ending.
    ini.WriteString("a", "Y", "changed");
    ini.WriteInteger("A", "w", -7);
    ini.WriteBool("C", "flag", true);
    ini.WriteString("b", "z", "three");
    EXPECT_EQ(ini.Text(),
              "; settings\r\n[A]\r\nx=1\r\n; note\r\nY=changed\r\nw=-7\r\n\r\n[B]\r\nz=three\r\n[C]\r\nflag=1\r\n");
}

TEST(IniFileTest, SavingWritesUtf8AndReportsFailure) {
    QTemporaryDir dir;
    // The sub folder does not exist yet; Save has to create it.
    IniFile ini(dir.filePath("sub/qbx.ini"));
    ini.WriteString("File", "NearFile", QString::fromUtf8("/home/用户/文档.qbx"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(IniFile(dir.filePath("sub/qbx.ini")).ReadString("File", "NearFile", ""),
              QString::fromUtf8("/home/用户/文档.qbx"));

    // A plain file named "file" stands where the folder should be, so the folder cannot be made
    // and Save returns false.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniFile unwritable(dir.filePath("file/qbx.ini"));  // its folder is a file
    unwritable.WriteString("a", "b", "c");
    EXPECT_FALSE(unwritable.Save());
}

TEST(IniFileTest, FilesAreUtf8OrElseCodePage936) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return dir.filePath(name);
    };
    // Both files hold the same text, one written as UTF-8 and one in code page 936. The second is
    // not valid UTF-8, so its bytes must be decoded as code page 936.
    const QString utf8 = write("u.ini", "[s]\nk=\xE4\xB8\xAD\xE6\x96\x87\n");
    const QString gbk = write("g.ini", "[s]\nk=\xD6\xD0\xCE\xC4\n");
    EXPECT_EQ(IniFile(utf8).ReadString("s", "k", ""), QString::fromUtf8("中文"));
    EXPECT_EQ(IniFile(gbk).ReadString("s", "k", ""), QString::fromUtf8("中文"));
    // A missing file reads as empty, so the default comes back.
    EXPECT_EQ(IniFile(dir.filePath("missing.ini")).ReadString("s", "k", "d"), "d");
}

// The marker text means an unreadable file never compares equal to the expected contents.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A save that runs out of space (at its first write or part way through)
// keeps the old file whole and leaves no temporary file behind.
TEST(IniFileTest, AFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    SmallDisk disk(dir.filePath("disk"));
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const QByteArray old = "[s]\nk=old\n";
    Put(disk.File("qbx.ini"), old);
    // With room 0 the save fails at its first write. With 8192 bytes free, part of the
    // 100000-character value fits, so the save breaks off part way.
    for (const int room : {0, 8192}) {
        // Fill the disk, then give back `room` bytes.
        QFile filler(disk.File("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // The filler keeps writing until a short write or a failed flush shows that the disk is
        // full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Shrinking the filler frees `room` bytes; the max keeps the new size from going below
        // zero.
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - room)));
        IniFile ini(disk.File("qbx.ini"));
        ini.WriteString("s", "k", QString(100000, u'x'));
        EXPECT_FALSE(ini.Save()) << room;
        EXPECT_EQ(Bytes(disk.File("qbx.ini")), old) << room;
        // QDir::Hidden makes a leftover temporary file show up even if its name starts with a dot.
        EXPECT_EQ(QDir(disk.File("")).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "qbx.ini"}));
        ASSERT_TRUE(QFile::remove(disk.File("filler")));
    }
    // The filler is gone now, so the same save has room and must succeed.
    IniFile ini(disk.File("qbx.ini"));  // with room again, the save goes through
    ini.WriteString("s", "k", "new");
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(Bytes(disk.File("qbx.ini")), "[s]\nk=new\n");
}

// A symbolic link (to a file elsewhere, or to nothing) in the file's place is
// replaced by the file, never written through; a FIFO there is not waited on.
TEST(IniFileTest, SavingReplacesALinkAndReadingNeverWaitsOnAFifo) {
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere.txt"), nowhere = dir.filePath("nowhere.txt");
    Put(target, "precious");
    // The first link points at an existing file, the second at a path that does not exist.
    for (const QString& linked : {target, nowhere}) {
        const QString path = dir.filePath("qbx.ini");
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(linked, path));
        IniFile ini(path);
        ini.WriteString("s", "k", "v");
        EXPECT_TRUE(ini.Save());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(IniFile(path).ReadString("s", "k", ""), "v");
    }
    // The file the link pointed to keeps its bytes, and the dangling link's target is never
    // created.
    EXPECT_EQ(Bytes(target), "precious");
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading would block until something writes to it, so the read must return
    // at once with no keys.
    EXPECT_TRUE(IniFile(fifo).Keys("s").isEmpty());  // returns at once: nothing to read
}

// A key that would break its line, or be read as a section or a comment, is
// not written; values keep to their line.
TEST(IniFileTest, KeysAndValuesCannotBreakTheirLine) {
    IniFile ini = IniFile::FromText("[a]\nx=1\n");
    // Each key would break its line or be read wrongly: a line break, a CR, an '=', a leading '['
    // or ';', a tab or an escape. WriteString refuses all of them and returns false.
    for (const char* key : {"k\n[Library]\nFolder0", "k\r=big5", "=v", "[b]", ";c", "k=v", "tab\tkey", "esc\x1b"})
        EXPECT_FALSE(ini.WriteString("a", QString::fromLatin1(key), "v")) << key;
    // In a value, LF, CR and ESC each become a space, but the tab is kept.
    EXPECT_TRUE(ini.WriteString("a", "y", QString::fromLatin1("one\ntwo\rthree\x1b\tfour")));
    EXPECT_EQ(ini.Text(), "[a]\nx=1\ny=one two three \tfour\n");
    // ReplaceSection drops every old entry of [a], so x=1 goes. It skips the key "q\nr" and turns
    // "3\n[x]" into "3 [x]". A section that does not exist yet, such as [new], is appended at the
    // end.
    ini.ReplaceSection("a", {{"p", "1"}, {"q\nr", "2"}, {"s", "3\n[x]"}});
    ini.ReplaceSection("new", {{"n", "1"}});
    EXPECT_EQ(ini.Text(), "[a]\np=1\ns=3 [x]\n[new]\nn=1\n");
    EXPECT_EQ(ini.SectionEntries("a"), (IniFile::Entries{{"p", "1"}, {"s", "3 [x]"}}));
}

}  // namespace
}  // namespace qbx
