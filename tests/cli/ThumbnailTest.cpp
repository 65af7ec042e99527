// Runs the real `qbxtool thumbnail` on generated, damaged and hostile
// documents: a picture of the first page, or an error exit and no file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QUrl>
#include <cstdio>
#include <filesystem>

#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Wraps s in single quotes for the shell and turns each embedded quote into '\'' (close, escaped
// quote, reopen). A path such as it's.qbx becomes 'it'\''s.qbx' and reaches the tool as one
// argument, with no expansion.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The result of one run. status is the tool's exit code, or -1 when the process did not exit
// normally, for example when timeout killed it. peakKilobytes is the maximum resident size that
// time(1) recorded, and err is all of standard error.
struct ToolRun {
    int status = -1;
    long peakKilobytes = 0;
    std::string err;
};

class ThumbnailTest : public ::testing::Test {
protected:
    // The tool under a kill timer well beyond its own limits, measured by time(1).
    ToolRun Thumbnail(const std::string& doc, const std::string& out, const std::string& size = "256") {
        // Both helper files sit in the temporary folder and are removed before returning, so
        // folder listings taken by the tests see only what the tool itself left.
        const std::string timeFile = dir.File("time.txt"), errFile = dir.File("stderr.txt");
        // timeout sends SIGKILL after 60 seconds, so a hung tool ends by a signal, which WIFEXITED
        // rejects and status records as -1. Standard error goes to a file so it can be printed
        // beside a failed assertion.
        const std::string cmd = "timeout -s KILL 60 /usr/bin/time -f %M -o " + Quote(timeFile) + " " +
                                Quote(QBXTOOL_PATH) + " thumbnail " + Quote(doc) + " " + Quote(out) + " " +
                                Quote(size) + " 2>" + Quote(errFile);
        // std::system returns a wait status rather than an exit code, hence the
        // WIFEXITED/WEXITSTATUS decoding below.
        const int raw = std::system(cmd.c_str());
        ToolRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = ReadFileBytes(errFile);
        const std::string peak = ReadFileBytes(timeFile);
        // time(1) writes "Command exited with non-zero status N" before the figure.
        r.peakKilobytes = std::atol(peak.substr(peak.find_last_of('\n', peak.size() - 2) + 1).c_str());
        std::filesystem::remove(timeFile);
        std::filesystem::remove(errFile);
        return r;
    }
    // Writes the bytes BuildDocument returns for doc under name in the temporary folder, replacing
    // any earlier file of that name, and returns the path.
    std::string Save(const WDocument& doc, const std::string& name) {
        const std::string path = dir.File(name);
        WriteFile(path, BuildDocument(doc));
        return path;
    }
    // The names in the output folder: the output and nothing left behind.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
        // Sorted, so the result can be compared with an expected vector whatever order the
        // directory returns.
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
};

// Pixels clearly darker than the page within `area`.
int InkIn(const QImage& image, const QRect& area) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ink += qGray(image.pixel(x, y)) < 160;
    return ink;
}

// Counts strongly red pixels across the whole image: red above 200 with green and blue below 60.
// Grey text and its anti-aliased edges fail this test.
int RedIn(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return red;
}

// A solid red 40 by 40 PNG encoded in memory, attached so the thumbnail has a picture whose colour
// is easy to detect.
std::string RedPicture() {
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    return png.toStdString();
}

// The poem's text as Gbk returns it, ending in CRLF, used as a plain body.
const std::string kPoem = Gbk("床前明月光，疑是地上霜。举头望明月，低头思故乡。") + "\r\n";

// The page shows the first article's text, or the first picture where no
// text comes first; what a password hides is not drawn.
TEST_F(ThumbnailTest, DrawsTheTitleAndTheFirstArticleOrPicture) {
    // The root node. The articles below take depth 1, and lockedChild takes depth 2, which places
    // it under locked.
    const WNode book{.title = Gbk("唐诗"), .icon = 1};
    WNode cover{.title = "cover", .depth = 1};
    // The text attachment comes ahead of the picture, and the picture has an upper-case extension.
    // The "picture before text" case expects red, so both must be passed over or handled.
    cover.attachments = {{.name = "notes.txt", .content = "words"}, {.name = "cover.PNG", .content = RedPicture()}};
    WNode locked{.title = "locked", .depth = 1, .contentFormat = 3, .body = kPoem + kPoem, .password = "pw"};
    // This child of the password node holds an unprotected body, yet its case expects no ink below
    // the title, so what lies under a protected node is hidden too.
    WNode lockedChild{.title = "inside", .depth = 2, .contentFormat = 3, .body = kPoem};
    // bin differs from an ordinary text node only in its icon, so its expected blank page rests on
    // that icon alone.
    WNode bin{.title = "bin", .depth = 1, .icon = 71, .contentFormat = 3, .body = kPoem};

    // Each case lists its nodes in tree order, then whether ink is expected below the title and
    // whether a red picture is expected.
    const struct {
        const char* name;
        std::vector<WNode> nodes;
        bool below, red;  // ink below the title: text or a picture
    } cases[] = {
        {"text", {book, WNode{.title = "poem", .depth = 1, .contentFormat = 3, .body = kPoem}}, true, false},
        {"scrambled rich text",
         {book, WNode{.title = "rtf", .depth = 1, .contentFormat = 2, .body = "{\\rtf1 Moon light}"}},
         true,
         false},
        {"picture before text",
         {book, cover, WNode{.title = "poem", .depth = 1, .contentFormat = 3, .body = kPoem}},
         true,
         true},
        {"title only", {book}, false, false},
        {"password and recycle bin skipped", {book, locked, lockedChild, bin}, false, false},
    };
    // Every case writes to the same doc.qbx and out.png and removes both at the end, so each later
    // case and the folder check start from a clean folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WDocument doc;
        doc.nodes = c.nodes;
        const std::string path = Save(doc, "doc.qbx"), out = dir.File("out.png");
        const ToolRun r = Thumbnail(path, out);
        ASSERT_EQ(r.status, 0) << r.err;
        QImage image(QString::fromStdString(out));
        ASSERT_FALSE(image.isNull());
        // With the default size argument of 256, the image is 256 pixels high and 192 wide.
        EXPECT_EQ(image.size(), QSize(192, 256));
        // Thumb::URI and Thumb::MTime are the PNG text keys of the freedesktop thumbnail
        // convention. The URI must be the file URL of the document's own path.
        EXPECT_EQ(image.text("Thumb::URI"), QUrl::fromLocalFile(QString::fromStdString(path)).toString());
        EXPECT_FALSE(image.text("Thumb::MTime").isEmpty());
        // Rows 8 to 47 and columns 16 to 175, where the title is drawn.
        EXPECT_GT(InkIn(image, QRect(16, 8, 160, 40)), 0);  // the title
        // Rows 70 to 239. The gap after row 47 keeps the title's ink out of this count.
        const int below = InkIn(image, QRect(16, 70, 160, 170));
        EXPECT_EQ(c.below, below > 0) << below;
        // More than 500 strongly red pixels are required, so a few reddish edge pixels cannot pass
        // for the picture.
        EXPECT_EQ(c.red, RedIn(image) > 500);
        std::filesystem::remove(out);
        // Once out.png is gone, only doc.qbx should remain, since Thumbnail already removed its
        // own time and stderr files. Any other name is something the tool left behind.
        EXPECT_TRUE(Names(dir.Path()).size() == 1) << "left behind in the folder";
        std::filesystem::remove(path);
    }
}

// Whatever cannot be pictured ends with an error status, in bounded time and
// memory, and leaves no file in the output folder.
TEST_F(ThumbnailTest, AFailureLeavesNoFile) {
    WDocument good;
    good.nodes = {WNode{.title = "a", .contentFormat = 3, .body = kPoem}};
    // These bytes are the base for the truncated, lost-catalog and good files, and good also
    // serves the cases that test bad arguments.
    const std::string goodBytes = BuildDocument(good);
    WDocument locked = good;
    locked.password = "secret";

    const std::string fifo = dir.File("fifo.qbx");
    // Opening a FIFO for reading blocks until a writer appears, so a tool that opened it would
    // hang. The 60-second kill bounds that, and the case expects status 2.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link makes it insufficient to check only the given name; its target must be checked as
    // well.
    std::filesystem::create_symlink(fifo, dir.File("link-to-fifo.qbx"));
    std::filesystem::create_directory(dir.File("folder.qbx"));
    WriteFile(dir.File("empty.qbx"), "");
    WriteFile(dir.File("truncated.qbx"), goodBytes.substr(0, 60));
    // Only the last 10 bytes are dropped, so the start of the file matches the good document.
    WriteFile(dir.File("lost-catalog.qbx"), goodBytes.substr(0, goodBytes.size() - 10));
    std::string noise(4096, '\0');
    // Deterministic bytes built from each index by multiplication and shift, identical on every
    // run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    WriteFile(dir.File("noise.qbx"), noise);
    WriteFile(dir.File("locked.qbx"), BuildDocument(locked));
    // The 300 MB peak-memory check in the loop applies to this document as well.
    WriteFile(dir.File("lying.qbx"), LyingLengthDocument(0x7FFFFFF0u, 64 * 1024));
    WriteFile(dir.File("good.qbx"), goodBytes);

    const std::string outDir = dir.File("out");
    std::filesystem::create_directory(outDir);
    // A folder occupies the output name taken.png, so writing there must fail. It is also the only
    // name the listing expects after every case.
    std::filesystem::create_directory(outDir + "/taken.png");
    // Expected statuses: 1 for a bad size argument, 2 for an unusable document or output path, and
    // 3 where a password is involved.
    const struct {
        const char* doc;
        std::string out, size;
        int status;
    } cases[] = {
        {"missing.qbx", "t.png", "256", 2},      {"fifo.qbx", "t.png", "256", 2},
        {"link-to-fifo.qbx", "t.png", "256", 2}, {"folder.qbx", "t.png", "256", 2},
        {"empty.qbx", "t.png", "256", 2},        {"truncated.qbx", "t.png", "256", 2},
        {"lost-catalog.qbx", "t.png", "256", 2}, {"noise.qbx", "t.png", "256", 3},  // its password field is not empty
        {"locked.qbx", "t.png", "256", 3},       {"lying.qbx", "t.png", "256", 2},
        {"good.qbx", "t.png", "0", 1},           {"good.qbx", "t.png", "9999", 1},
        {"good.qbx", "t.png", "12px", 1},        {"good.qbx", "no-such-folder/t.png", "256", 2},
        {"good.qbx", "taken.png", "256", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " -> " + c.out + " " + c.size);
        // Outputs go into outDir, apart from the inputs, so Names(outDir) sees only what the tool
        // left there.
        const ToolRun r = Thumbnail(dir.File(c.doc), outDir + "/" + c.out, c.size);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The limit is 300 * 1024 kilobytes, which is 300 MB.
        EXPECT_LT(r.peakKilobytes, 300 * 1024);
        EXPECT_EQ(Names(outDir), std::vector<std::string>{"taken.png"});
    }
}

// A body of 384 MB costs only its start; a link at the output's name is
// replaced, never written through; a link to a document is followed.
TEST_F(ThumbnailTest, HugeBodiesAndLinksStayBounded) {
    // 384u << 20 is 402653184 bytes, and the run must stay under the 300 MB peak.
    WriteFile(dir.File("huge.qbx"), HugeBodyDocument(384u << 20));
    const ToolRun huge = Thumbnail(dir.File("huge.qbx"), dir.File("huge.png"));
    EXPECT_EQ(huge.status, 0) << huge.err;
    EXPECT_LT(huge.peakKilobytes, 300 * 1024);

    WriteFile(dir.File("victim.txt"), "keep me");
    // link.png points at victim.txt, so writing through the link instead of replacing it would
    // change "keep me".
    std::filesystem::create_symlink(dir.File("victim.txt"), dir.File("link.png"));
    std::filesystem::create_symlink(dir.File("huge.qbx"), dir.File("link-to-doc.qbx"));
    // Both links are used in one run: the document is read through link-to-doc.qbx and the
    // thumbnail is written to link.png.
    EXPECT_EQ(Thumbnail(dir.File("link-to-doc.qbx"), dir.File("link.png")).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.File("victim.txt")), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("link.png")));
    // link.png is now a regular file that loads as an image.
    EXPECT_FALSE(QImage(QString::fromStdString(dir.File("link.png"))).isNull());
}

}  // namespace
}  // namespace qbx
