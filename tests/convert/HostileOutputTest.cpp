// What a conversion leaves on disk when the document is made to fill it, the
// disk is full, or the tool is killed: a bounded book or a message naming the
// target, and never a temporary file beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <chrono>
#include <filesystem>

#include "convert/ConversionError.h"
#include "convert/Converter.h"
#include "support/DiskUsage.h"
#include "support/QbxWriter.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

QStringList Entries(const std::filesystem::path& dir) {
    return QDir(QString::fromStdString(dir.string()))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// An attachment's stored block for `size` zero bytes: a few bytes per
// kilobyte, as a document made to expand would hold it.
std::string ZerosBlock(uint64_t size, uint32_t key) {
    std::string block(4, '\0');
    for (int i = 0; i < 4; ++i) block[size_t(i)] = char((size >> (8 * i)) & 0xFF);
    z_stream z{};
    deflateInit(&z, 9);
    const std::string zeros(1 << 20, '\0');
    char out[64 * 1024];
    for (uint64_t left = size;;) {
        const size_t piece = std::min<uint64_t>(left, zeros.size());
        left -= piece;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(piece);
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
            block.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
        if (!left) break;
    }
    deflateEnd(&z);
    ScrambleBytes(key, block);
    return block;
}

// `nodes` articles, each with an attachment of `size` zero bytes.
std::string ExpandingDocument(int nodes, uint64_t size) {
    const uint32_t key = 0x1234ABCD;
    const std::string block = ZerosBlock(size, key);
    WDocument doc;
    for (int i = 0; i < nodes; ++i) {
        WNode n{.title = "n" + std::to_string(i), .body = "text"};
        n.attachments = {{.name = "zeros.bin", .content = {}, .key = key, .size = int32_t(size), .rawBlock = block}};
        doc.nodes.push_back(n);
    }
    return BuildDocument(doc);
}

class HostileOutputTest : public ::testing::Test {
protected:
    std::unique_ptr<DocumentSession> Open(const std::string& bytes, const std::string& name = "doc.qbx") {
        const std::string path = dir.File(name);
        WriteFile(path, bytes);
        auto opening = DocumentSession::Open(path, 0);
        EXPECT_TRUE(opening.session);
        return std::move(opening.session);
    }
    QString Target(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
    TempDir dir;
};

// 100 MB of zeros stored in a few hundred kilobytes: the EPUB deflates it
// again and stays small; a site, which keeps files as they are, stops at the
// bound with a message that names it, and leaves nothing.
TEST_F(HostileOutputTest, AnAttachmentThatInflatesAThousandfoldIsBounded) {
    const uint64_t inflated = 100 << 20;
    const auto session = Open(ExpandingDocument(1, inflated));
    const qint64 document = QFileInfo(QString::fromStdString(session->FileName())).size();
    ASSERT_LT(document, 1 << 20);
    struct Case {
        BookFormat format;
        const char* target;
        bool written;
    };
    for (const Case& c : {Case{BookFormat::Epub, "book.epub", true}, Case{BookFormat::Html, "site", false},
                          Case{BookFormat::Text, "book.txt", true}}) {
        SCOPED_TRACE(c.target);
        const QString target = Target(c.target);
        if (c.written) {
            ConvertDocument(*session, {.target = target, .format = c.format});
            EXPECT_LT(BytesUnder(target), 4 * document);
        } else {
            try {
                ConvertDocument(*session, {.target = target, .format = c.format});
                ADD_FAILURE() << "a site of " << BytesUnder(target) << " bytes was written";
            } catch (const ConversionError& e) {
                const QString message = QString::fromLocal8Bit(e.what());
                EXPECT_TRUE(message.startsWith("cannot write \"" + target + "\"")) << e.what();
                EXPECT_TRUE(message.contains("larger than")) << e.what();
            }
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
    EXPECT_EQ(Entries(dir.Path()), QStringList({"book.epub", "book.txt", "doc.qbx"}));
}

// A web page whose table says 100 bytes while its data block declares 600 MB
// of zeros: the PDF, which lays a web page out whole, leaves it out instead
// of taking the 600 MB into memory.
TEST_F(HostileOutputTest, APdfLeavesOutAWebPageWhoseBlockLiesAboutItsSize) {
    const uint32_t key = 0x1234ABCD;
    WDocument doc;
    WNode n{.title = "page", .body = "text"};
    n.attachments = {
        {.name = "page.htm", .content = {}, .key = key, .size = 100, .rawBlock = ZerosBlock(600 << 20, key)}};
    doc.nodes.push_back(n);
    const auto session = Open(BuildDocument(doc));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    ConvertDocument(*session, {.target = Target("book.pdf"), .format = BookFormat::Pdf});
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "KiB more at the peak";
    EXPECT_TRUE(QFileInfo::exists(Target("book.pdf")));
}

// --force lets a site replace an older site, never a folder of the user's:
// one holding other files, or the document itself, is left as it was.
TEST_F(HostileOutputTest, ASiteNeverReplacesAFolderOfTheUsers) {
    WDocument doc;
    doc.nodes = {WNode{.title = "one", .body = "text"}};
    const auto session = Open(BuildDocument(doc));
    const QString site = Target("site");
    ConvertDocument(*session, {.target = site, .format = BookFormat::Html});
    ConvertDocument(*session, {.target = site, .format = BookFormat::Html, .replace = true});  // an older site
    EXPECT_TRUE(QFileInfo::exists(site + "/index.html"));

    struct Case {
        const char* name;
        QString folder;
        QString kept;  // a file of the user's that must survive
    };
    QDir().mkpath(Target("documents/taxes"));
    WriteFile(dir.File("documents/taxes/2025.txt"), "the user's");
    WriteFile(dir.File("site/notes.txt"), "added by the user");
    const Case cases[] = {
        {"a folder of documents", Target("documents"), Target("documents/taxes/2025.txt")},
        {"a site the user added to", site, Target("site/notes.txt")},
        {"the folder holding the document", QString::fromStdString(dir.Path().string()), Target("doc.qbx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ConvertDocument(*session, {.target = c.folder, .format = BookFormat::Html, .replace = true});
            ADD_FAILURE() << "the folder was replaced";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains("holds more than a site")) << e.what();
        }
        EXPECT_TRUE(QFileInfo::exists(c.kept));
    }
}

// `nodes` articles whose attachments all point at the first article's: a
// megabyte that does not compress much, and a web page.
std::string SharedAcrossNodesDocument(int nodes) {
    std::string big;
    uint32_t seed = 3;
    while (big.size() < (1 << 20)) big += char('a' + ((seed = seed * 1103515245 + 12345) >> 16) % 26);
    WDocument doc;
    for (int i = 0; i < nodes; ++i) {
        WNode n{.title = "n" + std::to_string(i), .body = "text"};
        n.attachments = {{.name = "big.txt", .content = i ? "x" : big},
                         {.name = "page.htm", .content = i ? "x" : "<title>the page</title><p>hello</p>"}};
        doc.nodes.push_back(n);
    }
    WLayout layout;
    std::string bytes = BuildDocument(doc, &layout);
    for (int i = 1; i < nodes; ++i) {
        int64_t at = layout.attachPos[size_t(i)] + 4;
        for (size_t a = 0; a < 2; ++a) {
            const uint8_t nameLength = uint8_t(bytes[size_t(at)]);
            const int32_t data = layout.dataPos[0][a];
            for (int b = 0; b < 4; ++b) bytes[size_t(at + 1 + nameLength + 16 + b)] = char((data >> (8 * b)) & 0xFF);
            at += 25 + nameLength;
        }
    }
    return bytes;
}

// Data that many articles point at goes into the book once, and every
// article's page points at that copy: nothing is damaged, and the book is
// about the size of the data.
TEST_F(HostileOutputTest, DataSharedByManyArticlesGoesInOnce) {
    const int nodes = 50;
    const auto session = Open(SharedAcrossNodesDocument(nodes));
    const QString site = Target("site"), epub = Target("book.epub");
    for (const auto& [format, target] : {std::pair{BookFormat::Html, site}, std::pair{BookFormat::Epub, epub}}) {
        SCOPED_TRACE(target.toStdString());
        const ConversionReport report = ConvertDocument(*session, {.target = target, .format = format});
        EXPECT_TRUE(report.damaged.empty()) << report.damaged.front().second.toStdString();
        EXPECT_LT(BytesUnder(target), 3 << 19);  // 1.5 MB
    }
    for (int i = 0; i < nodes; ++i) {
        QFile page(site + QStringLiteral("/articles/%1.html").arg(i));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        EXPECT_TRUE(html.contains("href=\"0/files/big.txt\"")) << i;
        EXPECT_TRUE(html.contains("href=\"0/page.html\"")) << i;
    }
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(epub).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    int files = 0, webPages = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        files += name.contains("/files/") ? 1 : 0;
        webPages += name.endsWith("-page.xhtml") ? 1 : 0;
    }
    zip_close(zip);
    EXPECT_EQ(files, 2);
    EXPECT_EQ(webPages, 1);
}

// A full disk is told of the book asked for, whichever temporary file filled
// it, and the disk is left as it was.
TEST_F(HostileOutputTest, AFullDiskNamesTheTargetAndLeavesNothing) {
    SmallDisk disk("256k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    // Bytes that do not compress, in a body and an attachment.
    std::string noise;
    uint32_t seed = 7;
    while (noise.size() < 400 * 1024) {
        for (int i = 0; i < 78; ++i) noise += char('a' + ((seed = seed * 1103515245 + 12345) >> 16) % 26);
        noise += "\r\n";
    }
    WDocument doc;
    WNode n{.title = "big", .body = noise.substr(0, 300 * 1024)};
    n.attachments = {{.name = "noise.txt", .content = noise}};
    doc.nodes = {n};
    const auto session = Open(BuildDocument(doc));
    const std::pair<BookFormat, const char*> formats[] = {{BookFormat::Text, "book.txt"},
                                                          {BookFormat::Html, "site"},
                                                          {BookFormat::Epub, "book.epub"},
                                                          {BookFormat::Pdf, "book.pdf"}};
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        const QString target = QString::fromStdString(disk.File(name));
        try {
            ConvertDocument(*session, {.target = target, .format = format});
            ADD_FAILURE() << "converted onto a full disk";
        } catch (const ConversionError& e) {
            const QString message = QString::fromLocal8Bit(e.what());
            EXPECT_TRUE(message.startsWith("cannot write \"" + target + "\": the disk is full")) << e.what();
        }
        EXPECT_EQ(Entries(disk.Path()), QStringList());
    }
}

#ifdef QBXTOOL_PATH
// Runs `qbxtool convert` in the background.
pid_t StartConversion(const std::string& document, const std::string& target, const char* format = "epub") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // As a shell starts it: a runner that ignores SIGINT (a background job) passes that on.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(QBXTOOL_PATH, "qbxtool", "convert", "--format", format, document.c_str(), target.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

// Its exit status, once it ends; killed when it has not within 20 seconds.
int Reap(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1000 && ::waitpid(pid, &status, WNOHANG) != pid; ++i) QThread::msleep(20);
    if (::kill(pid, 0) == 0 && ::waitpid(pid, &status, WNOHANG) != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "still running";
    }
    return status;
}

// Waits until the running conversion has written something beside its
// target; when it does not, it is stopped.
bool Converting(const std::filesystem::path& dir, pid_t pid) {
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // finished or failed before
        if (Entries(dir).size() > 1 && BytesUnder(QString::fromStdString(dir.string())) > 0) {
            QThread::msleep(300);  // well into the book
            return true;
        }
        QThread::msleep(20);
    }
    ::kill(pid, SIGKILL);
    Reap(pid);
    return false;
}

// qbxtool killed by a signal in the middle of a book removes what it wrote;
// what a killed one could not remove goes at the next conversion to the same
// target, and nothing else does: not a link named like it, nor another
// target's, nor one still in use.
TEST_F(HostileOutputTest, AKilledConversionLeavesNothingBehind) {
    // Minutes of inflating and deflating: still converting when it is stopped.
    WriteFile(dir.File("doc.qbx"), ExpandingDocument(400, 64 << 20));
    TempDir out;
    const std::string target = out.File("book.epub");
    WriteFile(out.File("doc.qbx"), ReadFileBytes(dir.File("doc.qbx")));
    // A site makes folders as it goes, one per article with files: a stopped
    // one must not make its private folder again. Thousands of small articles
    // keep it busy within the bound on its size.
    WriteFile(dir.File("many.qbx"), ExpandingDocument(60000, 8192));
    const std::tuple<std::string, std::string, const char*> books[] = {{"doc.qbx", target, "epub"},
                                                                       {"many.qbx", out.File("site"), "html"}};
    for (const auto& [document, book, format] : books)
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(book + " " + std::to_string(sig));
            const pid_t pid = StartConversion(dir.File(document), book, format);
            ASSERT_TRUE(Converting(out.Path(), pid));
            ::kill(pid, sig);
            const int status = Reap(pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(Entries(out.Path()), QStringList({"doc.qbx"}));
        }

    // What SIGKILL leaves, beside things that only look like it.
    const pid_t killed = StartConversion(out.File("doc.qbx"), target);
    ASSERT_TRUE(Converting(out.Path(), killed));
    ::kill(killed, SIGKILL);
    Reap(killed);
    QStringList left = Entries(out.Path());
    left.removeAll("doc.qbx");
    ASSERT_EQ(left.size(), 1) << "SIGKILL leaves the private folder";
    const QString stale = left.front();
    TempDir elsewhere;
    WriteFile(elsewhere.File("keep.txt"), "keep");
    const QString link = QString(stale).replace(QRegularExpression("-[0-9a-f]{32}"), "-" + QString(32, 'a'));
    ASSERT_TRUE(QFile::link(QString::fromStdString(elsewhere.Path().string()),
                            QString::fromStdString(out.File(link.toStdString()))));
    const QString held = QString(stale).replace(QRegularExpression("-[0-9a-f]{32}"), "-" + QString(32, 'b'));
    ASSERT_TRUE(QDir(QString::fromStdString(out.Path().string())).mkdir(held));
    const int lock = ::open(out.File(held.toStdString()).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // a conversion to the same target, still running
    const std::string other = ".qbx-0123456789ab-" + std::string(32, 'c') + ".partial";
    std::filesystem::create_directory(out.Path() / other);

    WDocument small;
    small.nodes = {WNode{.title = "small", .body = "text"}};
    WriteFile(out.File("small.qbx"), BuildDocument(small));
    auto opening = DocumentSession::Open(out.File("small.qbx"), 0);
    ASSERT_TRUE(opening.session);
    ConvertDocument(*opening.session, {.target = QString::fromStdString(target), .format = BookFormat::Epub});
    ::close(lock);
    QStringList expected = {"book.epub", "doc.qbx", "small.qbx", link, held, QString::fromStdString(other)};
    expected.sort();
    QStringList now = Entries(out.Path());
    now.sort();
    EXPECT_EQ(now, expected);
    EXPECT_EQ(ReadFileBytes(elsewhere.File("keep.txt")), "keep");
}
#endif

}  // namespace
}  // namespace qbx
