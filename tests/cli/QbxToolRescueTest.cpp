// qbxtool --rescue on damaged documents: what survives is read, the report
// goes to standard error and a loss ends with status 4.
#include <gtest/gtest.h>

#include "support/QbxWriter.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace qbx {
namespace {

using namespace testing;

using Result = ToolResult;

class QbxToolRescueTest : public ::testing::Test {
protected:
    // `locale` names the LC_ALL qbxtool runs in.
    Result Run(const std::vector<std::string>& args, const std::string& locale = "C") {
        return RunTool(QBXTOOL_PATH, args, dir.File("stderr.txt"), locale, 60);
    }
    TempDir dir;
};

// A document cut in its last article: --rescue lists what survives under the
// top node, reports the loss on standard error (stdout stays valid JSON) and
// ends with status 4; the node password still guards its article.
TEST_F(QbxToolRescueTest, RescueReadsWhatSurvivesOfACutDocument) {
    WDocument doc;
    WNode a{.title = "first", .contentFormat = 3, .body = "First article\r\ntext"};
    a.attachments = {{.name = "a.txt", .content = "AAA"}};
    WNode b{.title = "locked", .contentFormat = 0, .body = "Hidden line\r\n", .password = "np"};
    WNode c{.title = "last", .contentFormat = 0, .body = "Last words " + std::string(400, 'w')};
    doc.nodes = {a, b, c};
    const std::string whole = BuildDocument(doc);
    const std::string path = dir.File("cut.qbx");
    WriteFile(path, whole.substr(0, whole.size() - 300));

    const Result plain = Run({"tree", path});
    EXPECT_EQ(plain.status, 2) << plain.err;  // the ordinary read refuses it whole

    const Result tree = Run({"--rescue", "--json", "tree", path});
    EXPECT_EQ(tree.status, 4) << tree.err;
    EXPECT_EQ(tree.out.front(), '[');
    EXPECT_EQ(tree.out.substr(tree.out.size() - 2), "]\n");
    EXPECT_NE(tree.out.find(R"("title":"Recovered articles")"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find(R"("title":"First article")"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find(R"("title":"Last words)"), std::string::npos) << tree.out;
    EXPECT_EQ(tree.out.find("Hidden"), std::string::npos) << tree.out;
    EXPECT_NE(tree.err.find("rescue: found 3 articles and 1 attachments"), std::string::npos) << tree.err;
    EXPECT_NE(tree.err.find("bodies cut: 1;"), std::string::npos) << tree.err;

    const Result text = Run({"--rescue", "text", path, "1"});
    EXPECT_EQ(text.status, 4) << text.err;
    EXPECT_EQ(text.out, "First article\ntext");
    EXPECT_EQ(Run({"--rescue", "text", path, "2"}).status, 3);  // the node password is asked
    const Result unlocked = Run({"--rescue", "--node-password", "np", "text", path, "2"});
    EXPECT_EQ(unlocked.out, "Hidden line\n");
    const Result cut = Run({"--rescue", "text", path, "3"});
    EXPECT_EQ(cut.status, 4);
    EXPECT_EQ(cut.out.substr(0, 15), "Last words wwww");
    EXPECT_TRUE(cut.out.ends_with("w\n[the text breaks off here: the rest of it was lost]")) << cut.out;
    const Result stored = Run({"--rescue", "body", path, "3"});  // the stored bytes, without the mark
    EXPECT_EQ(stored.status, 4);
    EXPECT_TRUE(stored.out.starts_with("Last words wwww")) << stored.out;
    EXPECT_TRUE(stored.out.ends_with("ww")) << stored.out;
    // The titles the rescue makes follow the locale, as the recycle bin's name does.
    const std::string untitled = "Article at position ";
    EXPECT_NE(tree.out.find(R"("title":")" + untitled), std::string::npos) << tree.out;
    const Result chinese = Run({"--rescue", "tree", path}, "zh_CN.UTF-8");
    EXPECT_NE(chinese.out.find("恢复的文章"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("  位置 "), std::string::npos) << chinese.out;
    EXPECT_EQ(chinese.out.find(untitled), std::string::npos) << chinese.out;
    EXPECT_TRUE(Run({"--rescue", "text", path, "3"}, "zh_CN.UTF-8").out.ends_with("【正文在此截断，其余部分已丢失】"));

    EXPECT_EQ(Run({"--rescue", "extract", path, "1", "0", dir.File("a.txt")}).status, 4);
    EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "AAA");
    const Result search = Run({"--rescue", "search", path, "full", "words"});
    EXPECT_EQ(search.status, 4);
    EXPECT_EQ(search.out.substr(0, 2), "3\t");
    const Result info = Run({"--rescue", "info", path});
    EXPECT_EQ(info.status, 4);
    EXPECT_NE(info.out.find("Nodes:        4"), std::string::npos) << info.out;
    EXPECT_EQ(Run({"--rescue", "export", path, "0", dir.Path().string()}).status, 4);
    EXPECT_EQ(ReadFileBytes(dir.File("Recovered articles/First article.txt")), "First article\r\ntext");
}

// Bytes in which nothing at all is found are no document: refused as damaged,
// not opened as an empty rescue.
TEST_F(QbxToolRescueTest, NothingFoundIsADamagedDocument) {
    std::string noise(64 * 1024, '\0');
    uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const std::string path = dir.File("noise.qbx");
    WriteFile(path, noise);
    const Result r = Run({"--rescue", "tree", path});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(QbxToolRescueTest, RescueOfAnUndamagedDocumentReadsAsUsual) {
    WDocument doc;
    WNode folder{.title = "folder", .icon = 1};
    WNode rtf{.title = "one", .depth = 1, .contentFormat = 2, .body = std::string("{\\rtf1 x}\r\n\0z", 13)};
    rtf.attachments = {{.name = "a.txt", .content = "AAA"}};
    WNode locked{.title = "two", .depth = 1, .contentFormat = 3, .body = "secret text\r\n", .password = "np"};
    doc.nodes = {folder, rtf, locked};
    const std::string path = dir.File("doc.qbx");
    WriteFile(path, BuildDocument(doc));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--json", "tree", path}, {"text", path, "1"}, {"search", path, "title", "o"}}) {
        std::vector<std::string> rescued = args;
        rescued.insert(rescued.begin(), "--rescue");
        const Result a = Run(args), b = Run(rescued);
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(b.err.find("rescue: nothing lost"), std::string::npos) << b.err;
    }
}

}  // namespace
}  // namespace qbx
