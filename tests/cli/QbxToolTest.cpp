// Runs the real qbxtool on generated documents and checks its output and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "document/DocumentSession.h"
#include "support/QbxWriter.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace qbx {
namespace {

using namespace testing;

using Result = ToolResult;

// Each test gets a fresh TempDir: Save writes a generated document into it and Run starts the
// built qbxtool on it. The tests only read what the tool prints to standard output and standard
// error, and the status it ends with.
class QbxToolTest : public ::testing::Test {
protected:
    // `locale`, when given, is the one the tool runs in.
    // `seconds`, when given, is how long the tool may take: a hang then fails
    // the test (status 137) instead of stopping the run.
    Result Run(const std::vector<std::string>& args, const std::string& locale = "", int seconds = 0) {
        // The empty locale and zero seconds are the "not given" defaults from the comments above.
        // Every run in a test passes the same stderr.txt path inside the test's directory.
        return RunTool(QBXTOOL_PATH, args, dir.File("stderr.txt"), locale, seconds);
    }
    // The name defaults to doc.qbx. A test that needs two documents side by side passes a second
    // name, as ExitStatuses does with locked.qbx.
    std::string Save(const WDocument& doc, const std::string& name = "doc.qbx") {
        const std::string path = dir.File(name);
        WriteFile(path, BuildDocument(doc));
        return path;
    }
    // Four top-level or child nodes that later tests address by index: 0 is a folder (icon 1) with
    // no body, 1 an RTF child with two attachments, 2 a child guarded by node password "np", and 3
    // a recycle bin (icon 71). Dates are day counts: 36526.5 comes out as 2000-01-01T12:00:00 in
    // InfoJson.
    static WDocument Fixture() {
        WDocument doc;
        doc.author = Gbk("作者");
        doc.buildDate = 36526.5;
        // 36527 is 2000-01-02 and 1.4/86400 of a day is 1.4 seconds. InfoJson expects 00:00:01, so
        // the fraction of a second is dropped.
        doc.editDate = 36527.0 + 1.4 / 86400;  // rounds down to the second
        // Only slots 0 and 9 are set. InfoJson expects the other eight bookmark slots to print as
        // -1.
        doc.bookmarks[0] = 1;
        doc.bookmarks[9] = 7;
        WNode a{.title = Gbk("目录"), .icon = 1, .keyword = "Alpha Key"};
        // The body is built with an explicit length of 13 because it holds a NUL as its twelfth
        // byte, followed by "z". A plain literal would end at the NUL, and
        // BodyBytesAreWrittenUnchanged checks that both bytes come out.
        WNode b{.title = "Text \"one\"",
                .depth = 1,
                .contentFormat = 2,
                .body = std::string("{\\rtf1 x}\r\n\0z", 13),
                .author = "me",
                .pubDate = 36530.25};
        // 0x80000001 is printed unsigned as 2147483649 in both the JSON and the text listing. The
        // 2560-byte attachment is the one that gets extracted and compared byte for byte.
        b.attachments = {{.name = "a.txt", .content = "AAA", .saveTime = 36531.0, .key = 0x80000001},
                         {.name = "b", .content = std::string(2560, 'b'), .saveTime = 36531.5}};
        // The attachment s.txt belongs to a protected node, so it is expected to stay out of every
        // listing made without "np".
        WNode c{.title = "Locked", .depth = 1, .contentFormat = 3, .body = "secret text\r\n", .password = "np"};
        c.attachments = {{.name = "s.txt", .content = "hidden"}};
        // The recycle bin carries a password too, yet its body is read with none given (see
        // BodyBytesAreWrittenUnchanged).
        WNode bin{.title = "Trash", .icon = 71, .password = "ignored"};
        bin.body = "in the bin";
        doc.nodes = {a, b, c, bin};
        return doc;
    }
    TempDir dir;
};

// The exact prefix stops at catalog_pos because that value depends on the writer's layout and is
// not pinned. The rest is checked from "nodes" on, as a substring.
TEST_F(QbxToolTest, InfoJson) {
    const std::string path = Save(Fixture());
    const Result r = Run({"--json", "info", path});
    EXPECT_EQ(r.status, 0) << r.err;
    // The author is written with Gbk(), yet it appears as UTF-8 "作者". This shows that info decodes
    // from the document's encoding, which is reported as gb18030 in the tail.
    const std::string prefix =
        "{\"author\":\"作者\",\"has_password\":false,\"build_date\":\"2000-01-01T12:00:00\","
        "\"edit_date\":\"2000-01-02T00:00:01\",\"catalog_pos\":";
    ASSERT_EQ(r.out.substr(0, prefix.size()), prefix);
    EXPECT_NE(
        r.out.find(
            ",\"nodes\":4,\"bookmarks\":[1,-1,-1,-1,-1,-1,-1,-1,-1,7],\"base_offset\":0,\"encoding\":\"gb18030\"}\n"),
        std::string::npos)
        << r.out;
}

// TreeJson pins only the fields that matter, in order. Positions and other values between the
// parts may be anything.
TEST_F(QbxToolTest, TreeJson) {
    const Result r = Run({"--json", "tree", Save(Fixture())});
    ASSERT_EQ(r.status, 0) << r.err;
    // The locked node's part runs straight from its title to recycle_bin and has_password and then
    // closes the object. No author, keyword, dates or attachment count may sit in its row.
    const char* expected[] = {
        R"({"index":0,"depth":0,"parent":-1,"title":"目录","icon":1,"pos":)",
        R"("recycle_bin":false,"content_flag":0,"content_format":0,"author":"","keyword":"Alpha Key","has_password":false,"pub_date":"2023-03-15T06:00:00",)",
        R"({"index":1,"depth":1,"parent":0,"title":"Text \"one\"","icon":2,)",
        R"("content_flag":1,"content_format":2,"author":"me","keyword":"","has_password":false,"pub_date":"2000-01-05T06:00:00",)",
        R"("attachments":2})",
        R"({"index":2,"depth":1,"parent":0,"title":"Locked",)",
        R"("recycle_bin":false,"has_password":true})",  // nothing of its record without its password
        R"({"index":3,"depth":0,"parent":-1,"title":"Trash","icon":71,)",
        R"("recycle_bin":true,"content_flag":1,)",
    };
    // Each part is searched from where the previous one was found. A part out of order therefore
    // fails even though it occurs somewhere in the output.
    size_t at = 0;
    for (const char* part : expected) {
        const size_t found = r.out.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << part << "\n" << r.out;
        at = found;
    }
    // Together with the last check, this makes sure the output is one JSON array ending in a
    // newline.
    EXPECT_EQ(r.out.front(), '[');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "]\n");
}

// The four nodes cover RTF bytes with a NUL, a password-guarded body, a folder and the recycle
// bin. Each is compared with its stored bytes exactly.
TEST_F(QbxToolTest, BodyBytesAreWrittenUnchanged) {
    const std::string path = Save(Fixture());
    EXPECT_EQ(Run({"body", path, "1"}).out, std::string("{\\rtf1 x}\r\n\0z", 13));
    EXPECT_EQ(Run({"--node-password", "np", "body", path, "2"}).out, "secret text\r\n");
    EXPECT_EQ(Run({"body", path, "0"}).out, "");            // a folder has no body
    EXPECT_EQ(Run({"body", path, "3"}).out, "in the bin");  // the recycle bin never asks
}

// Attachment indexes count from 0 within the node; node 1 has two.
TEST_F(QbxToolTest, AttachmentsAndExtract) {
    const std::string path = Save(Fixture());
    const Result r = Run({"--json", "attachments", path, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            R"({"index":0,"name":"a.txt","size":3,"size_text":"3 Bytes","save_time":"2000-01-06T00:00:00","key":2147483649,"data_pos":)"),
        std::string::npos)
        << r.out;
    // 2560 bytes is 2.5 KB and is listed as "2 KB". No key was given for this attachment, and the
    // listed value is whatever the written document holds.
    EXPECT_NE(
        r.out.find(
            R"({"index":1,"name":"b","size":2560,"size_text":"2 KB","save_time":"2000-01-06T12:00:00","key":305441741,)"),
        std::string::npos)
        << r.out;
    // Both extractions write to the same target. The second one must leave exactly "AAA", so the
    // longer file from the first run is replaced, not overwritten in place.
    const std::string target = dir.File("out.bin");
    EXPECT_EQ(Run({"extract", path, "1", "1", target}).status, 0);
    EXPECT_EQ(ReadFileBytes(target), std::string(2560, 'b'));
    EXPECT_EQ(Run({"extract", path, "1", "0", target}).status, 0);
    EXPECT_EQ(ReadFileBytes(target), "AAA");
    // Node 0 is a folder with no attachments: an empty array, not an error.
    EXPECT_EQ(Run({"--json", "attachments", path, "0"}).out, "[]\n");
}

// "TEXT" finds "Text \"one\"", so title search ignores case. Quotes in the title come back escaped
// in the JSON.
TEST_F(QbxToolTest, SearchJson) {
    const std::string path = Save(Fixture());
    EXPECT_EQ(Run({"--json", "search", path, "title", "TEXT"}).out,
              "[\n{\"index\":1,\"title\":\"Text \\\"one\\\"\"}\n]\n");
    // A title search with a single Chinese character matches within the decoded title "目录".
    EXPECT_EQ(Run({"--json", "search", path, "title", "目"}).out, "[\n{\"index\":0,\"title\":\"目录\"}\n]\n");
    EXPECT_EQ(Run({"--json", "search", path, "keyword", "alpha"}).out, "[\n{\"index\":0,\"title\":\"目录\"}\n]\n");
    // Keyword search looks only at keywords: "Text", which is in a title, finds nothing.
    EXPECT_EQ(Run({"--json", "search", path, "keyword", "Text"}).out, "[]\n");
}

// The recycle bin is found by the name the window shows in the locale's
// language, not by its stored title; the tree still prints the stored one.
TEST_F(QbxToolTest, TitleSearchFindsTheRecycleBinByItsShownName) {
    const std::string path = Save(Fixture());
    // Each case runs the same title search in a different locale. A hit is printed as index, TAB,
    // the stored title.
    const struct {
        const char* locale;
        const char* text;
        const char* hits;
    } cases[] = {
        {"en_US.UTF-8", "recycle", "3\tTrash\n"},
        {"en_US.UTF-8", "Trash", ""},
        {"zh_CN.UTF-8", "回收", "3\tTrash\n"},
        {"zh_CN.UTF-8", "recycle", ""},
    };
    for (const auto& c : cases) {
        // The fixture's recycle bin is stored as "Trash". It is found by "recycle" in English and
        // "回收" in Chinese, but not by its own title or by the other language's word.
        const Result r = Run({"search", path, "title", c.text}, c.locale);
        EXPECT_EQ(r.status, 0) << c.locale << " " << c.text << ": " << r.err;
        EXPECT_EQ(r.out, c.hits) << c.locale << " " << c.text;
    }
    // The tree still prints the stored title "Trash".
    EXPECT_NE(Run({"tree", path}, "en_US.UTF-8").out.find("Trash"), std::string::npos);
}

// Several nodes may carry a recycle-bin icon: all of them are named and found
// as the recycle bin, but only the last one is it and skips its password.
TEST_F(QbxToolTest, OnlyTheLastRecycleBinIconSkipsItsPassword) {
    // Both icons 70 and 71 count as recycle-bin icons. The node with icon 71 comes last, so only
    // it is the bin and skips its password.
    WDocument doc;
    WNode early{.title = "Old bin", .icon = 70, .body = "early secret", .password = "pw"};
    WNode last{.title = "Trash", .icon = 71, .body = "in the bin", .password = "ignored"};
    doc.nodes = {early, last};
    const std::string path = Save(doc);
    // Status 3 is the password status; the message names the option that would supply it.
    const Result refused = Run({"body", path, "0"});
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find("--node-password"), std::string::npos) << refused.err;
    EXPECT_EQ(Run({"--node-password", "pw", "body", path, "0"}).out, "early secret");
    EXPECT_EQ(Run({"body", path, "1"}).out, "in the bin");
    // Both nodes are found by the bin's shown name, in document order.
    EXPECT_EQ(Run({"search", path, "title", "recycle"}, "en_US.UTF-8").out, "0\tOld bin\n1\tTrash\n");
    const std::string tree = Run({"tree", path}).out;
    // The tree marks only the last node as the recycle bin.
    EXPECT_EQ(tree.find("Old bin  [0] (recycle bin)"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Trash  [1] (recycle bin)"), std::string::npos) << tree;
}

// The statuses seen here: 1 for usage errors, 2 for a file that cannot be read or is damaged, 3
// for a missing or wrong password, 0 for success. Each case also names a phrase its standard error
// must hold.
TEST_F(QbxToolTest, ExitStatuses) {
    WDocument locked = Fixture();
    locked.password = Gbk("密码");
    const std::string plain = Save(Fixture()), withPw = Save(locked, "locked.qbx");
    std::string damagedBytes = BuildDocument(Fixture());
    // Cutting the last 5 bytes is enough for the tree command to report the catalog entry array as
    // damaged.
    damagedBytes.resize(damagedBytes.size() - 5);
    const std::string damaged = dir.File("damaged.qbx");
    WriteFile(damaged, damagedBytes);
    // The last case shows that info works on a password-protected document without --password.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 1, "no command"},
        {{"frobnicate", plain}, 1, "unknown command"},
        {{"--bogus", "info", plain}, 1, "unknown option"},
        {{"body", plain}, 1, "takes DOC INDEX"},
        {{"body", plain, "x"}, 1, "INDEX must be a number"},
        {{"body", plain, "4"}, 1, "there is no node 4"},
        {{"extract", plain, "1", "5", dir.File("x")}, 1, "has no attachment 5"},
        {{"search", plain, "fuzzy", "x"}, 1, "KIND must be title, keyword, local or full"},
        {{"--offset", "-3", "info", plain}, 1, "--offset"},
        {{"info", dir.File("missing.qbx")}, 2, "No such file"},
        {{"info", dir.Path().string()}, 2, "Is a directory"},
        {{"tree", damaged}, 2, "damaged document: catalog entry array"},
        {{"--offset", "100000", "info", plain}, 2, "lies beyond the end"},
        {{"tree", withPw}, 3, "give it with --password"},
        {{"--password", "wrong", "tree", withPw}, 3, "wrong document password"},
        {{"--password", "密码", "body", withPw, "2"}, 3, "--node-password"},
        {{"--password", "密码", "--node-password", "no", "body", withPw, "2"}, 3, "wrong node password"},
        {{"--password", "密码", "--node-password", "np", "body", withPw, "2"}, 0, ""},
        {{"info", withPw}, 0, ""},
    };
    // An empty message is found in any error text, so the two successful cases are checked by
    // status alone.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
        // Searching in r.err means each message has to appear on standard error, not on standard
        // output.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
    }
}

// A document appended to a copy of the executable. Without --offset the tool finds it, and info
// reports where it starts.
TEST_F(QbxToolTest, ABookBehindTheExecutableReadsLikeThePlainFile) {
    const std::string docBytes = BuildDocument(Fixture());
    const std::string plain = dir.File("plain.qbx"), book = dir.File("book");
    WriteFile(plain, docBytes);
    const std::string exe = ReadFileBytes(QBXTOOL_PATH);
    // exe.size() is the offset at which the document starts in "book". The --offset and
    // base_offset checks below use that number.
    WriteFile(book, exe + docBytes);
    const Result a = Run({"--json", "tree", plain});
    const Result b = Run({"--json", "tree", book});
    EXPECT_EQ(a.out, b.out);
    // Given by hand, the same offset gives the same text tree as the plain file.
    EXPECT_EQ(Run({"--offset", std::to_string(exe.size()), "tree", book}).out, Run({"tree", plain}).out);
    EXPECT_NE(Run({"--json", "info", book}).out.find("\"base_offset\":" + std::to_string(exe.size())),
              std::string::npos);
}

// The text tree puts the title, two spaces and the index in brackets, then notes such as "(no
// body)" or "(password)". Child rows are indented by two spaces.
TEST_F(QbxToolTest, TextOutputIsReadable) {
    const std::string path = Save(Fixture());
    const Result tree = Run({"tree", path});
    EXPECT_EQ(tree.out.substr(0, tree.out.find('\n')), "目录  [0] (no body)");
    EXPECT_NE(tree.out.find("  Locked  [2] (password)\n"), std::string::npos) << tree.out;
    const Result list = Run({"attachments", path, "1"});
    EXPECT_NE(list.out.find("3 Bytes  2000-01-06 00:00:00  2147483649"), std::string::npos) << list.out;
}

// A tree whose bodies hold "moon" in RTF, compressed RTF and plain text, and
// one title with it that must not count for the text searches.
WDocument MoonFixture() {
    // Indexes 0 to 6 in order. Node 0 has "moon" only in its title and node 5 only in its keyword,
    // so text searches skip both. The RTF in node 2 splits "MOON" across a group, and node 3
    // spells a character as escaped bytes.
    WDocument doc;
    doc.nodes = {
        {.title = "moon in title only", .contentFormat = 0, .body = "nothing here"},
        {.title = "poems", .icon = 1},
        {.title = "rtf", .depth = 1, .contentFormat = 2, .body = "{\\rtf1 bright {\\b MO}ON\\par}"},
        {.title = "zipped rtf", .depth = 1, .contentFormat = 3, .body = "{\\rtf1 \\'d4\\'c2 moon}"},
        {.title = "deeper", .depth = 2, .contentFormat = 4, .body = "plain\r\nMoonlight\r\n"},
        {.title = "no body but keyword", .depth = 1, .keyword = "moon"},
        {.title = "outside", .contentFormat = 0, .body = "the moon again"},
    };
    return doc;
}

// Node 1 is the "poems" folder. Its branch is written as a folder of that name holding a file for
// each child.
TEST_F(QbxToolTest, ExportWritesTheBranch) {
    const std::string path = Save(MoonFixture());
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    const Result r = Run({"export", path, "1", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(out + "/poems/rtf.rtf"), "{\\rtf1 bright {\\b MO}ON\\par}");
    // Only the contentFormat 2 node ends in .rtf. The contentFormat 3 node is written as .txt, yet
    // holds the RTF text as stored.
    EXPECT_EQ(ReadFileBytes(out + "/poems/zipped rtf.txt"), "{\\rtf1 \\'d4\\'c2 moon}");
    // Exporting the same branch into the same place again is refused with status 2, because its
    // folder already exists.
    const Result again = Run({"export", path, "1", out});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("The directory of exportment has already existed!"), std::string::npos);
    // Node 0 has no children, so exporting it as a branch is a usage error.
    EXPECT_EQ(Run({"export", path, "0", out}).status, 1);  // a leaf has no branch
}

// A FIFO blocks a reader until a writer comes, and /dev/zero never ends. Each run gets 10 seconds,
// so a tool that tried to read them fails the test rather than hanging it.
TEST_F(QbxToolTest, SpecialFilesAreRefusedAtOnce) {
    const std::string fifo = dir.File("f.qbx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> runs[] = {
        {"info", fifo}, {"tree", fifo}, {"--offset", "auto", "tree", fifo}, {"--json", "info", "/dev/zero"}};
    for (const auto& args : runs) {
        // Each case must end in status 2 with "not a regular file", including the --offset auto
        // run that would scan the file.
        const Result r = Run(args, "", 10);
        EXPECT_EQ(r.status, 2) << args[args.size() - 2] << " " << r.err;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
}

// A title longer than a file name may be is cut, and whatever cannot be
// written is named and ends the export with a failure status.
TEST_F(QbxToolTest, ExportShortensLongTitlesAndReportsWhatItCouldNotWrite) {
    // The long title is 120 'L', one Chinese character and 200 'l'. The node "big" holds 200 KiB,
    // which is more than the 64k disk further down can take.
    WDocument doc;
    const std::string longTitle = std::string(120, 'L') + Gbk("长") + std::string(200, 'l');
    doc.nodes = {{.title = "top", .icon = 1},
                 {.title = longTitle, .depth = 1, .contentFormat = 0, .body = "long"},
                 {.title = "big", .depth = 1, .contentFormat = 0, .body = std::string(200 * 1024, 'b')},
                 {.title = "after", .depth = 1, .contentFormat = 0, .body = "after"}};
    const std::string path = Save(doc);
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    const Result r = Run({"export", path, "0", out});
    EXPECT_EQ(r.status, 0) << r.err;
    // The kept name is 120 + 3 (UTF-8 for 长) + 128 bytes, plus ".txt": 255 bytes in all. The cut
    // falls in the ASCII tail, so the Chinese character is kept whole.
    const std::string shortened = out + "/top/" + std::string(120, 'L') + "长" + std::string(128, 'l') + ".txt";
    EXPECT_EQ(ReadFileBytes(shortened), "long");

    // Without root the first half still counts, and the disk-full half is skipped.
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const Result full = Run({"export", path, "0", disk.Path().string()});
    EXPECT_EQ(full.status, 2) << full.err;
    EXPECT_NE(full.err.find("big.txt"), std::string::npos) << full.err;
    // The file that could not be written is not left behind in part, and its name appears in the
    // error.
    EXPECT_FALSE(std::filesystem::exists(disk.File("top/big.txt")));
    EXPECT_EQ(ReadFileBytes(disk.File("top/after.txt")), "after");  // the others are written all the same
}

// "text" prints what a reader sees. RTF control words and groups are dropped and CR LF becomes LF.
TEST_F(QbxToolTest, TextShowsTheDisplayedText) {
    const std::string path = Save(MoonFixture());
    EXPECT_EQ(Run({"text", path, "2"}).out, "bright MOON\n");
    // The escaped bytes in node 3's RTF come out as 月, read in the document's encoding.
    EXPECT_EQ(Run({"text", path, "3"}).out, "月 moon");
    EXPECT_EQ(Run({"text", path, "4"}).out, "plain\nMoonlight\n");
    EXPECT_EQ(Run({"text", path, "1"}).out, "");
}

// A document made on a Traditional Chinese system: every text in Big5, told
// from its titles before the typed password is encoded.
TEST_F(QbxToolTest, Big5DocumentsReadRight) {
    // Every string is Big5, including the document password. The tool has to settle the encoding
    // before it encodes the typed "密碼" to compare it.
    WDocument doc;
    doc.password = Big5("密碼");
    doc.author = Big5("編者");
    WNode folder{.title = Big5("許多學習筆記"), .icon = 1};
    WNode plain{
        .title = Big5("關於我們的故事"), .depth = 1, .body = Big5("第一行內容\r\n第二行"), .keyword = Big5("歷史")};
    plain.attachments = {{.name = Big5("圖片.txt"), .content = "x"}};
    // RTF that names no code page is in the document's encoding too.
    WNode rtf{.title = Big5("讀書心得"), .depth = 1, .body = "{\\rtf1 \\'b3\\'5c\\'a5\\'69 ok}"};
    // The rtf node gets no contentFormat; its body still reads as RTF in the text check, coming
    // out as "許可 ok".
    doc.nodes = {folder, plain, rtf};
    const std::string path = Save(doc);
    // Every run through this helper puts --password 密碼 in front; the last check uses Run directly
    // so that no password is given.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--password", "密碼"});
        return Run(args);
    };

    const Result tree = run({"tree", path});
    EXPECT_EQ(tree.status, 0) << tree.err;
    // Titles and the attachment count are decoded from Big5 and printed in UTF-8.
    EXPECT_EQ(tree.out, "許多學習筆記  [0] (no body)\n  關於我們的故事  [1] (1 attachments)\n  讀書心得  [2]\n");
    EXPECT_NE(run({"--json", "tree", path}).out.find("\"keyword\":\"歷史\""), std::string::npos);
    EXPECT_EQ(run({"text", path, "1"}).out, "第一行內容\n第二行");
    EXPECT_EQ(run({"text", path, "2"}).out, "許可 ok");
    EXPECT_NE(run({"attachments", path, "1"}).out.find("圖片.txt"), std::string::npos);
    EXPECT_NE(run({"info", path}).out.find("Encoding:     big5"), std::string::npos);
    EXPECT_NE(run({"info", path}).out.find("Author:       編者"), std::string::npos);
    // Title searches compare Big5 bytes; 許 holds a backslash byte, which must not match "\".
    EXPECT_EQ(run({"search", path, "title", "學習"}).out, "0\t許多學習筆記\n");
    // A search for "\" must come out empty even though a Big5 title holds that byte inside a
    // character.
    EXPECT_EQ(run({"search", path, "title", "\\"}).out, "");
    EXPECT_EQ(run({"search", path, "full", "第二行"}).out, "1\t關於我們的故事\n");
    EXPECT_EQ(run({"search", path, "keyword", "歷史"}).out, "1\t關於我們的故事\n");
    // Export names are decoded before the file system's unsafe characters go.
    const std::string out = dir.File("out");
    std::filesystem::create_directory(out);
    EXPECT_EQ(run({"export", path, "0", out}).status, 0);
    // The exported body keeps its Big5 bytes as stored. Only the file and folder names are
    // decoded.
    EXPECT_EQ(ReadFileBytes(out + "/許多學習筆記/關於我們的故事.txt"), Big5("第一行內容\r\n第二行"));

    // Read as GB18030 the typed password no longer matches the stored Big5 bytes.
    EXPECT_EQ(run({"--encoding", "gb18030", "tree", path}).status, 3);
    // An encoding the tool does not accept ends with status 1, the usage status, even with no
    // password given.
    EXPECT_EQ(Run({"--encoding", "latin1", "tree", path}).status, 1);
}

// 𠀀 takes four bytes in GB18030. The title, body and a title search with it are all expected to
// round-trip to UTF-8.
TEST_F(QbxToolTest, Gb18030FourByteCharactersAndTheChosenEncoding) {
    WDocument doc;
    doc.nodes = {WNode{.title = Gbk("𠀀姓名"), .body = Gbk("罕见字𠀀")}};
    const std::string path = Save(doc);
    EXPECT_EQ(Run({"tree", path}).out, "𠀀姓名  [0]\n");
    EXPECT_EQ(Run({"text", path, "0"}).out, "罕见字𠀀");
    EXPECT_EQ(Run({"search", path, "title", "𠀀"}).out, "0\t𠀀姓名\n");
    // Chosen by hand, the same bytes read as Big5.
    EXPECT_NE(Run({"--encoding", "big5", "tree", path}).out, "𠀀姓名  [0]\n");
}

// Shown in the other Chinese script, and searched in both.
TEST_F(QbxToolTest, ChineseScripts) {
    // Node 0 is stored in simplified script and node 1 in traditional; "发" in node 0's body
    // becomes "髮" or "發" depending on the word around it.
    WDocument doc;
    doc.nodes = {WNode{.title = Gbk("学习笔记"), .body = Gbk("头发和发展"), .keyword = Gbk("历史")},
                 WNode{.title = Gbk("學習筆記"), .body = Gbk("繁體內容")}};
    const std::string path = Save(doc);
    // Each case pairs arguments with the exact standard output. "other script" marks a hit that
    // only the converted form of the text or title matched.
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"tree", path}, "学习笔记  [0]\n學習筆記  [1]\n"},
        {{"--script", "traditional", "tree", path}, "學習筆記  [0]\n學習筆記  [1]\n"},
        {{"--script", "simplified", "tree", path}, "学习笔记  [0]\n学习笔记  [1]\n"},
        {{"--script", "traditional", "text", path, "0"}, "頭髮和發展"},
        {{"--script", "stored", "text", path, "0"}, "头发和发展"},
        // Shown as stored or converted, a search finds either script and
        // marks what only the other one found.
        {{"search", path, "title", "学习"}, "0\t学习笔记\n1\t學習筆記\tother script\n"},
        {{"--script", "simplified", "search", path, "title", "学习"}, "0\t学习笔记\n1\t学习笔记\tother script\n"},
        {{"--script", "traditional", "search", path, "title", "學習"}, "0\t學習筆記\tother script\n1\t學習筆記\n"},
        {{"search", path, "full", "内容"}, "1\t學習筆記\tother script\n"},
        {{"--script", "simplified", "search", path, "full", "内容"}, "1\t学习笔记\tother script\n"},
        {{"search", path, "keyword", "歷史"}, "0\t学习笔记\tother script\n"},
        {{"--json", "search", path, "title", "學習"},
         "[\n{\"index\":0,\"title\":\"学习笔记\",\"other_script\":true},\n{\"index\":1,\"title\":\"學習筆記\"}\n]\n"},
    };
    // Each case must succeed; the failure message shows the command, the document and the last
    // argument.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1] << " " << c.args.back();
    }
    // Only the script names used above are accepted; "zh-TW" is a usage error.
    EXPECT_EQ(Run({"--script", "zh-TW", "tree", path}).status, 1);
}

// Node 1 holds a body block that cannot be read. A conversion writes the rest, names what it left
// out and ends with status 4.
TEST_F(QbxToolTest, ConvertExitStatuses) {
    WDocument doc;
    doc.password = "pw";
    doc.nodes = {WNode{.title = "good", .body = "fine"},
                 WNode{.title = "broken", .contentFormat = 3, .rawBodyBlock = std::string("\x78\x9c\xff\xff", 4)}};
    const std::string path = Save(doc);
    const std::string out = dir.File("book.txt");
    // The cases run in order and depend on each other. The fourth one creates book.txt, so the
    // fifth finds it there and is refused with 2, and the sixth overwrites it with --force.
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"convert", path, out}, 3},                                       // the document's password is required
        {{"--password", "pw", "convert", path, dir.File("book.odt")}, 1},  // no format for that extension
        {{"--password", "pw", "--format", "docx", "convert", path, out}, 1},
        {{"--password", "pw", "convert", path, out}, 4},  // converted, the broken article left out
        {{"--password", "pw", "convert", path, out}, 2},  // it exists now
        {{"--password", "pw", "--force", "convert", path, out}, 4},
        {{"--password", "pw", "--format", "html", "convert", path, dir.File("site")}, 4},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        // c.args[size - 3] is the word just before the document path, usually "convert", which
        // tells the cases apart in a failure message.
        EXPECT_EQ(r.status, c.status) << c.args[c.args.size() - 3] << " " << r.err;
    }
    const Result damaged = Run({"--password", "pw", "--force", "convert", path, out});
    EXPECT_NE(damaged.err.find("node 1 (broken) left out: "), std::string::npos) << damaged.err;
    // The text book numbers articles from 1, so node 0 "good" begins as "1 good", then a blank
    // line and the body.
    EXPECT_EQ(ReadFileBytes(out).substr(0, 13), "1 good\n\nfine\n");
    EXPECT_TRUE(std::filesystem::exists(dir.File("site/index.html")));

    // A name that is not UTF-8 is refused: it came back as another name, and
    // --force wrote over the file of that name.
    WriteFile(dir.File("x\xEF\xBF\xBD.txt"), "precious");
    // "\xFF" is not UTF-8, and a lossy decode turns it into U+FFFD, whose UTF-8 bytes are the
    // "\xEF\xBF\xBD" in the existing file. Status 2 and the unchanged "precious" show that the
    // name is refused before anything is written.
    EXPECT_EQ(Run({"--password", "pw", "--force", "convert", path, dir.File("x\xFF.txt")}).status, 2);
    EXPECT_EQ(ReadFileBytes(dir.File("x\xEF\xBF\xBD.txt")), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir.File("x\xFF.txt")));
}

// A PDF book is laid out on threads of its own: what the tool prints is its
// own report, no warning from the toolkit for each article.
TEST_F(QbxToolTest, APdfBookSaysOnlyWhatItLeftOut) {
    WDocument doc;
    // Long articles: the toolkit lays out a long one part by part, with a timer.
    std::string longText;
    // 20000 lines of about 40 bytes make each of the four articles near 800 KB, long enough that
    // the toolkit lays it out part by part.
    for (int line = 0; line < 20000; ++line)
        longText += "a line of the article, number " + std::to_string(line) + "\r\n";
    for (int i = 0; i < 4; ++i) doc.nodes.push_back(WNode{.title = "article " + std::to_string(i), .body = longText});
    doc.nodes.push_back(
        WNode{.title = "broken", .contentFormat = 3, .rawBodyBlock = std::string("\x78\x9c\xff\xff", 4)});
    // The broken node is the fifth (index 4), so status 4 and its name are expected.
    const Result r = Run({"--format", "pdf", "convert", Save(doc), dir.File("book.pdf")});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("node 4 (broken) left out: "), std::string::npos) << r.err;
    // These class names would only appear in toolkit warnings, so none of them may reach standard
    // error.
    for (const char* noise : {"QBasicTimer", "QObject", "QThread"})
        EXPECT_EQ(r.err.find(noise), std::string::npos) << r.err;
}

// Full search looks in bodies only, in RTF, compressed RTF and plain text alike. Local search
// covers the branch under --node, which may also come before the command.
TEST_F(QbxToolTest, LocalAndFullTextSearch) {
    const std::string path = Save(MoonFixture());
    // Status 1 cases print nothing: local search with no --node, with a node that has no children
    // (2), or with one that does not exist (99).
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
    } cases[] = {
        {{"search", path, "full", "moon"}, 0, "2\trtf\n3\tzipped rtf\n4\tdeeper\n6\toutside\n"},
        {{"search", path, "full", "月"}, 0, "3\tzipped rtf\n"},
        {{"search", path, "full", "absent"}, 0, ""},
        {{"search", path, "local", "moon", "--node", "1"}, 0, "2\trtf\n3\tzipped rtf\n4\tdeeper\n"},
        {{"--node", "3", "search", path, "local", "moon"}, 0, "4\tdeeper\n"},
        {{"search", path, "local", "moon"}, 1, ""},
        {{"search", path, "local", "moon", "--node", "2"}, 1, ""},
        {{"search", path, "local", "moon", "--node", "99"}, 1, ""},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << " " << c.args[3] << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[2] << " " << c.args[3];
    }
    EXPECT_EQ(Run({"search", path, "local", "x"}).err, "qbxtool: You must select a node\n");
    EXPECT_EQ(Run({"search", path, "local", "x", "--node", "6"}).err,
              "qbxtool: Selecting node must have children nodes\n");
    EXPECT_EQ(Run({"--json", "search", path, "full", "bright"}).out, "[\n{\"index\":2,\"title\":\"rtf\"}\n]\n");
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// The library from the command line: the JSON a script reads, and the statuses.
TEST_F(QbxToolTest, LibraryIndexAndSearch) {
    // The document sits one folder below the one indexed, so indexing goes into subfolders.
    std::filesystem::create_directories(dir.File("books/sub"));
    WDocument doc;
    doc.nodes = {WNode{.title = Gbk("月夜"), .body = Gbk("床前明月光，疑是地上霜。")},
                 WNode{.title = "plain", .body = Gbk("没有")}};
    WriteFile(dir.File("books/sub/a.qbx"), BuildDocument(doc));
    const std::string index = dir.File("index.sqlite");
    const Result made = Run({"library", "index", "--index", index, dir.File("books")});
    ASSERT_EQ(made.status, 0) << made.err;

    const Result json = Run({"--json", "library", "search", "--index", index, "明月"});
    EXPECT_EQ(json.status, 0);
    // The JSON names the document by its canonical path, so the expected text is built the same
    // way.
    const std::string document = std::filesystem::canonical(dir.File("books/sub/a.qbx")).string();
    // In the snippet "床前明月光", 明月 begins at character 2 counting from 0 and is 2 characters long,
    // which gives match_start 2 and match_length 2.
    EXPECT_EQ(json.out, "[\n{\"document\":\"" + document +
                            "\",\"index\":0,\"title\":\"月夜\",\"snippet\":\"床前明月光，疑是地上霜。\","
                            "\"match_start\":2,\"match_length\":2}\n]\n");
    // Found in the other script: said, as search says it.
    EXPECT_EQ(Run({"library", "search", "--index", index, "没有"}).out, document + "\t1\tplain\t没有\n");
    // Searching the traditional form finds the simplified body; the text line gets a fifth field
    // "other script".
    EXPECT_EQ(Run({"library", "search", "--index", index, "沒有"}).out, document + "\t1\tplain\t没有\tother script\n");
    EXPECT_NE(Run({"--json", "library", "search", "--index", index, "沒有"}).out.find("\"other_script\":true"),
              std::string::npos);
    // TEXT is taken literally: query syntax is text like any other.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
    } cases[] = {
        {{"--json", "library", "search", "--index", index, "月"}, 0, nullptr},
        {{"--json", "library", "search", "--index", index, "--limit", "0", "月"}, 0, "[]\n"},
        {{"--json", "library", "search", "--index", index, "\"OR*"}, 0, "[]\n"},
        {{"library", "search", "--index", index, "PLAIN"}, 0, nullptr},
        {{"library", "search", "--index", dir.File("none.sqlite"), "月"}, 2, ""},
        {{"library", "search", "--index", index}, 1, ""},
        {{"library", "search", "--index", index, "--limit", "-1", "月"}, 1, ""},
        {{"library", "index", "--index", index, dir.File("missing")}, 2, ""},
        {{"library", "index", "--index", dir.File("books/sub/a.qbx/x"), dir.File("books")}, 2, ""},
        {{"library", "reindex"}, 1, ""},
    };
    // A case with a null output is checked by status alone; the two checks after the loop look for
    // part of its output.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << " " << r.err;
        if (c.out) EXPECT_EQ(r.out, c.out) << c.args.back();
    }
    // "月" must find node 0, whatever else the result holds.
    EXPECT_NE(Run({"--json", "library", "search", "--index", index, "月"}).out.find("\"index\":0"), std::string::npos);
    EXPECT_NE(Run({"library", "search", "--index", index, "PLAIN"}).out.find("\t1\tplain\t"), std::string::npos);
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// A node whose password is not given shows its title alone, as in the
// window; given, everything.
TEST_F(QbxToolTest, AProtectedNodeShowsItsTitleAloneUntilItsPasswordIsGiven) {
    // Every field that could tell something about the node is set to a marker, so the cases below
    // can check that none of them leaks.
    WNode locked{.title = "Diary", .body = "secret", .author = "AUTHORX", .keyword = "KEYWORDX", .password = "np"};
    locked.attachments = {{.name = "s.txt", .content = "hidden"}};
    WDocument doc;
    doc.nodes = {locked};
    const std::string path = Save(doc);
    // These words must not appear in the JSON tree while the node password is missing or wrong.
    const std::vector<std::string> record = {"AUTHORX", "KEYWORDX", "attachments", "pub_date", "content_flag"};
    // "present" must each appear and "absent" must each be missing from standard output.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> present, absent;
    } cases[] = {
        {{"tree", path}, {"Diary  [0] (password)\n"}, {"attachments"}},
        {{"--json", "tree", path}, {"\"title\":\"Diary\"", "\"has_password\":true}"}, record},
        {{"--node-password", "wrong", "--json", "tree", path}, {"\"has_password\":true}"}, record},
        {{"--node-password", "np", "tree", path}, {"Diary  [0] (password) (1 attachments)\n"}, {}},
        {{"--node-password", "np", "--json", "tree", path}, {"AUTHORX", "KEYWORDX", "\"attachments\":1"}, {}},
    };
    // Even a wrong node password leaves the tree at status 0; only the hidden fields stay out.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + "\n" + r.out);
        for (const std::string& s : c.present) EXPECT_NE(r.out.find(s), std::string::npos) << s;
        for (const std::string& s : c.absent) EXPECT_EQ(r.out.find(s), std::string::npos) << s;
    }
}

// Titles, names, text and messages reach a terminal with their control
// characters written out, never as the sequences they would start.
TEST_F(QbxToolTest, ControlCharactersAreWrittenOut) {
    // Escape, BEL and DEL are placed in the title, body, keyword, attachment name and author. Each
    // case below looks for them in a different command's output.
    WNode node{.title = "T\x1b]0;owned\x07", .body = "one\r\n\x1b[31mred\x7f", .keyword = "k\x1b[2J"};
    node.attachments = {{.name = "a\x1b[2J.txt", .content = "x"}};
    WDocument doc;
    doc.author = "w\x1b[5m";
    doc.nodes = {node};
    const std::string path = Save(doc);
    const struct {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"tree", path}, "T\\x1b]0;owned\\x07  [0]"},
        {{"search", path, "keyword", "k"}, "0\tT\\x1b]0;owned\\x07\n"},
        {{"attachments", path, "0"}, "a\\x1b[2J.txt\n"},
        {{"text", path, "0"}, "one\n\\x1b[31mred\\x7f"},
        {{"info", path}, "Author:       w\\x1b[5m\n"},
        {{"--json", "tree", path}, "\"title\":\"T\\u001b]0;owned\\u0007\""},
        {{"--json", "text", path, "0"}, "\\x1b[31mred"},
        {{"info", dir.File("missing\x1b[2J.qbx")}, "missing\\x1b[2J.qbx"},
        {{"\x9b\xc2\x9b\xe2\x80\xae", path}, "unknown command \"\\x9b\\u009b\\u202e\""},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        // Output and error text are checked together, since file names and unknown commands are
        // echoed in messages.
        const std::string all = r.out + r.err;
        EXPECT_NE(all.find(c.shown), std::string::npos) << c.args[0] << " " << c.args[1] << "\n" << all;
        for (const char* active : {"\x1b", "\x07", "\x7f", "\xc2\x9b", "\xe2\x80\xae"})
            EXPECT_EQ(all.find(active), std::string::npos) << c.args[0] << " " << c.args[1] << "\n" << all;
    }
}

// qbxtool's tree, branch export and conversion decide as the session does
// which node is protected and which is the recycle bin: a password hides a
// node everywhere, but the recycle bin (the last node with its icon) never
// asks for one.
TEST_F(QbxToolTest, ProtectionAndTheRecycleBinAgreeWithTheSession) {
    // Nodes 1 to 4 are children of Folder. "Old bin" has a bin icon but is not the last one, so
    // its password holds; "Bin" is the last and is read freely.
    WDocument doc;
    doc.nodes = {
        {.title = "Folder", .icon = 1},
        {.title = "Open", .depth = 1, .body = "open body"},
        {.title = "Locked", .depth = 1, .body = "locked body", .password = "pw"},
        {.title = "Old bin", .depth = 1, .icon = 70, .body = "old bin body", .password = "pw"},
        {.title = "Bin", .depth = 1, .icon = 71, .body = "recycled text", .password = "pw"},
    };
    const std::string path = Save(doc);
    // Node 0 is left out of the cases: it is the folder the others are exported under.
    const struct {
        int node;
        bool isProtected, recycleBin;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, false}, {4, false, true}};

    // The same file is opened in this process with offset 0, so the session's answers can be set
    // beside the tool's.
    const DocumentSession session(QbxDocument::OpenFile(path, 0));
    const Result tree = Run({"--json", "tree", path});
    ASSERT_EQ(tree.status, 0) << tree.err;
    // dir.File("") names the test directory itself, so the branch lands in Folder/ directly under
    // it.
    ASSERT_EQ(Run({"export", path, "0", dir.File("")}).status, 0);
    // Without --include-recycle-bin the bin's text would be left out of the book, and its presence
    // could not be compared with the session's answer.
    const Result convert = Run({"--include-recycle-bin", "convert", path, dir.File("book.txt")});
    ASSERT_EQ(convert.status, 0) << convert.err;
    const std::string book = ReadFileBytes(dir.File("book.txt"));
    for (const auto& c : cases) {
        // The writer puts the nodes in the order given, so doc.nodes[i] is node i.
        const WNode& n = doc.nodes[static_cast<size_t>(c.node)];
        SCOPED_TRACE(n.title);
        EXPECT_EQ(session.Protected(c.node), c.isProtected);
        EXPECT_EQ(session.IsRecycleBin(c.node), c.recycleBin);
        // The row runs from its "{\"index\":N," to the first closing brace after it; these rows
        // hold only flat values.
        const size_t row = tree.out.find("{\"index\":" + std::to_string(c.node) + ",");
        ASSERT_NE(row, std::string::npos) << tree.out;
        const std::string json = tree.out.substr(row, tree.out.find('}', row) - row);
        EXPECT_NE(json.find("\"has_password\":" + std::string(c.isProtected ? "true" : "false")), std::string::npos)
            << json;
        EXPECT_NE(json.find("\"recycle_bin\":" + std::string(c.recycleBin ? "true" : "false")), std::string::npos)
            << json;
        // The export file exists exactly when the node is not protected. The bin, though it has a
        // password, is written like an open node.
        EXPECT_EQ(std::filesystem::exists(dir.File("Folder/" + n.title + ".txt")), !c.isProtected);
        EXPECT_EQ(book.find(*n.body) != std::string::npos, !c.isProtected) << book;
    }
}

// The depth is the node's level in the tree, however many TABs its line
// holds beyond its parent's.
TEST_F(QbxToolTest, TreeDepthIsTheLevelInTheTree) {
    // Child is stored three levels below Top and Grandchild one below Child. The reported depths
    // are 1 and 2, and the parents are 0 and 1.
    WDocument doc;
    doc.nodes = {{.title = "Top"}, {.title = "Child", .depth = 3}, {.title = "Grandchild", .depth = 4}};
    const Result r = Run({"--json", "tree", Save(doc)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"index":1,"depth":1,"parent":0,)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"({"index":2,"depth":2,"parent":1,)"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qbx
