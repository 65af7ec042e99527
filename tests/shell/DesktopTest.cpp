#include "shell/Desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "settings/Messages.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"

namespace qbx {
namespace {

TEST(ShellTest, AttachmentNamesStayInsideTheFolder) {
    const struct {
        const char* name;
        const char* plain;
    } cases[] = {
        {"page.htm", "page.htm"},     {"../../x", "x"},     {"/etc/x", "x"},          {"a\\..\\b", "b"},
        {"", "attachment"},           {"..", "attachment"}, {".", "attachment"},      {"dir/", "attachment"},
        {"C:\\boot.ini", "boot.ini"}, {"C:evil", "evil"},   {"中文.txt", "中文.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileNameOfAttachment(QString::fromUtf8(c.name)), QString::fromUtf8(c.plain)) << c.name;
        const QString path = AttachmentPath("/tmp/folder", QString::fromUtf8(c.name));
        EXPECT_EQ(QFileInfo(path).absolutePath(), "/tmp/folder") << c.name;
    }
    EXPECT_EQ(SafeFileNameOfAttachment(QString("a") + QChar(0) + "b"), "ab");
}

unsigned Mode(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// This run's folder is named by its process, inside the user's, both closed
// to others; it goes with everything in it at exit and comes back when needed.
TEST(ShellTest, ThePrivateTempFolderIsThisRunsOwnAndClosed) {
    const QString dir = PrivateTempDir();
    ASSERT_TRUE(dir.endsWith('/'));
    const QFileInfo run(dir.chopped(1));
    EXPECT_EQ(run.fileName(), QString::number(getpid()));
    for (const QString& folder : {run.filePath(), run.path()}) {
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
    }
    EXPECT_EQ(PrivateTempDir(), dir);

    QFile left(dir + "letter.txt");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    RemovePrivateTempDir();
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(PrivateTempDir(), dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

// When the usual folder is taken by a link, the run makes a fresh folder of
// its own instead — and removes it at exit, so runs leave nothing behind.
// (In a fresh process: the usual folder is chosen once per process.)
TEST(ShellTest, AFreshFolderMadeInPlaceOfALinkGoesAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir base, elsewhere;
    const QString usual = base.filePath(QStringLiteral("quirebox-%1").arg(getuid()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), usual));
    EXPECT_EXIT(
        {
            qputenv("TMPDIR", QFile::encodeName(base.path()));
            const QString run = PrivateTempDir();
            const QString fresh = QFileInfo(run.chopped(1)).path();
            const bool madeFresh = fresh != usual && QFileInfo(fresh).fileName().startsWith("quirebox-") &&
                                   QFileInfo(fresh).isDir() && !QFileInfo(fresh).isSymLink();
            RemovePrivateTempDir();
            std::exit(madeFresh && !QFileInfo::exists(fresh) && QFileInfo(usual).isSymLink() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(QFileInfo(usual).isSymLink());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

pid_t DeadProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// At start the folders of runs that are gone are removed; a running
// process's folder stays, and so do what is not a run's folder and a link
// named like one (the folder it leads to is not ours to empty).
TEST(ShellTest, FoldersOfRunsThatAreGoneAreRemoved) {
    QTemporaryDir parent, elsewhere;
    QDir p(parent.path());
    const QString dead = QString::number(DeadProcess()), link = QString::number(DeadProcess());
    const QString running = QString::number(getppid());
    for (const QString& folder : {dead + "/document-x/page-y", running + "/document-z", QString("notes")})
        ASSERT_TRUE(p.mkpath(folder));
    QFile(parent.filePath(dead + "/document-x/page-y/letter.txt")).open(QIODevice::WriteOnly);
    QFile(elsewhere.filePath("keep.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(elsewhere.path(), parent.filePath(link)));

    RemoveStaleTempFolders(parent.path());
    EXPECT_FALSE(QFileInfo::exists(parent.filePath(dead)));
    EXPECT_TRUE(QFileInfo::exists(parent.filePath(running + "/document-z")));
    EXPECT_TRUE(QFileInfo::exists(parent.filePath("notes")));
    EXPECT_TRUE(QFileInfo(parent.filePath(link)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("keep.txt")));
}

// A folder of its own, 0700, removed with what it holds (a link inside is
// removed, not followed).
TEST(ShellTest, ATempFolderIsClosedAndGoesWithItsContents) {
    QTemporaryDir parent, elsewhere;
    QFile(elsewhere.filePath("keep.txt")).open(QIODevice::WriteOnly);
    QString path;
    {
        TempFolder folder(parent.path(), "page-");
        path = folder.Path();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.startsWith(parent.filePath("page-")));
        EXPECT_EQ(Mode(path), 0700u);
        ASSERT_TRUE(QDir(path).mkdir("inner"));
        QFile(path + "inner/a.gif").open(QIODevice::WriteOnly);
        ASSERT_TRUE(QFile::link(elsewhere.path(), path + "out"));
        TempFolder other(parent.path(), "page-");
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("keep.txt")));
    EXPECT_TRUE(QDir(parent.path()).isEmpty());
    EXPECT_TRUE(TempFolder(parent.filePath("missing"), "page-").Path().isEmpty());
}

TEST(ShellTest, FileTypeNames) {
    EXPECT_FALSE(FileTypeName(".txt").isEmpty());
    EXPECT_FALSE(FileTypeName(".htm").isEmpty());
    EXPECT_EQ(FileTypeName(""), "");
    EXPECT_EQ(FileTypeName(".zzqqxx"), "");
    EXPECT_FALSE(FileIcon(".zzqqxx").isNull() && FileIcon(".txt").isNull());
}

TEST(ShellTest, SelectDirectoryRemembersTheFolder) {
    testing::ScriptedInteraction script;
    QString last;
    script.fileNames = {"/chosen", ""};
    EXPECT_EQ(SelectDirectory(nullptr, last), "/chosen");
    EXPECT_EQ(last, "/chosen");
    EXPECT_EQ(script.asked[0].caption, Message(Msg::ChooseFolder));
    EXPECT_EQ(SelectDirectory(nullptr, last), "");  // cancelled: kept
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[1].text, "/chosen");  // the second dialog starts where the first ended
    EXPECT_EQ(last, "/chosen");
    EXPECT_EQ(SelectDirectory(nullptr, last), "");
    EXPECT_EQ(script.asked[2].text, "/chosen");
}

TEST(ShellTest, OpenInBrowserMakesWebAddresses) {
    testing::ScriptedInteraction script;
    OpenInBrowser("www.example.com/x");
    OpenInBrowser("mailto:me@example.com");
    ASSERT_EQ(script.openedUrls.size(), 2u);
    EXPECT_EQ(script.openedUrls[0].toString(), "http://www.example.com/x");
    EXPECT_EQ(script.openedUrls[1].scheme(), "mailto");
}

}  // namespace
}  // namespace qbx
