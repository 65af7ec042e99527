// Telling a document's encoding from its titles, and naming the choices.
#include "text/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qbx {
namespace {

// Titles as a catalog holds them, one after another.
std::string Titles(TextEncoding encoding, const std::vector<std::string>& utf8) {
    // Encodes each title from UTF-8 into the given encoding and ends each with CRLF, the input
    // DetectEncoding is given.
    std::string out;
    for (const std::string& t : utf8) out += Utf8ToDocumentText(encoding, t) + "\r\n";
    return out;
}

// The same eight titles appear below in traditional characters, so detection must tell Big5 from
// GB18030 on much the same text.
const std::vector<std::string> kSimplified = {"学习笔记", "第一章 总论", "读书心得与体会", "关于我们的故事",
                                              "长文",     "回收站",      "历史资料整理",   "家庭菜谱大全"};
const std::vector<std::string> kTraditional = {"學習筆記", "第一章 總論", "讀書心得與體會", "關於我們的故事",
                                               "長文",     "資源回收筒",  "歷史資料整理",   "家庭菜譜大全"};

// When the bytes do not settle the question the answer is GB18030: plain ASCII, empty input,
// invalid bytes and a lone Big5 character all give it, while one longer Big5 title is enough to
// tell.
TEST(TextEncodingTest, DetectsTheEncodingOfTheTitles) {
    const struct {
        const char* name;
        std::string titles;
        TextEncoding detected;
    } cases[] = {
        {"simplified titles in GB18030", Titles(TextEncoding::Gb18030, kSimplified), TextEncoding::Gb18030},
        {"traditional titles in GB18030", Titles(TextEncoding::Gb18030, kTraditional), TextEncoding::Gb18030},
        {"traditional titles in Big5", Titles(TextEncoding::Big5, kTraditional), TextEncoding::Big5},
        {"one Big5 title", Titles(TextEncoding::Big5, {"關於我們的故事"}), TextEncoding::Big5},
        {"UTF-8 titles", Titles(TextEncoding::Utf8, kSimplified), TextEncoding::Utf8},
        {"one short UTF-8 title", Titles(TextEncoding::Utf8, {"诗"}), TextEncoding::Utf8},
        // 诗 is CA AB in GB18030, which is also a valid UTF-8 character (ʫ).
        {"a GB18030 title that is valid UTF-8", Titles(TextEncoding::Gb18030, {"诗"}), TextEncoding::Gb18030},
        {"a single Big5 character is too little to tell", Titles(TextEncoding::Big5, {"長"}), TextEncoding::Gb18030},
        {"ASCII", "Chapter 1\r\nNotes\r\n", TextEncoding::Gb18030},
        {"nothing", "", TextEncoding::Gb18030},
        {"broken bytes", std::string("\xFF\xFE\x81", 3), TextEncoding::Gb18030},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectEncoding(c.titles), c.detected) << c.name;
    // A choice other than Auto wins over what the titles say.
    EXPECT_EQ(ResolveEncoding(EncodingChoice::ShiftJis, Titles(TextEncoding::Big5, kTraditional)),
              TextEncoding::ShiftJis);
    EXPECT_EQ(ResolveEncoding(EncodingChoice::Auto, Titles(TextEncoding::Big5, kTraditional)), TextEncoding::Big5);
}

// Names map to choices as spelled in these checks; an unknown or empty name gives nullopt. For
// every choice the name EncodingChoiceName gives must map back to that choice.
TEST(TextEncodingTest, ChoicesByName) {
    EXPECT_EQ(EncodingChoiceNamed("auto"), EncodingChoice::Auto);
    EXPECT_EQ(EncodingChoiceNamed("GB18030"), EncodingChoice::Gb18030);
    EXPECT_EQ(EncodingChoiceNamed("Big5"), EncodingChoice::Big5);
    EXPECT_EQ(EncodingChoiceNamed("utf-8"), EncodingChoice::Utf8);
    EXPECT_EQ(EncodingChoiceNamed("shift_jis"), EncodingChoice::ShiftJis);
    EXPECT_EQ(EncodingChoiceNamed("latin1"), std::nullopt);
    EXPECT_EQ(EncodingChoiceNamed(""), std::nullopt);
    for (auto c : {EncodingChoice::Auto, EncodingChoice::Gb18030, EncodingChoice::Big5, EncodingChoice::Utf8,
                   EncodingChoice::ShiftJis})
        EXPECT_EQ(EncodingChoiceNamed(EncodingChoiceName(c)), c);
}

TEST(TextEncodingTest, ConvertsBothWays) {
    // Big5's 許 ends in 0x5C, a backslash in ASCII.
    EXPECT_EQ(DocumentTextToUtf8(TextEncoding::Big5, "\xB3\x5C\xA5\x69"), "許可");
    EXPECT_EQ(Utf8ToDocumentText(TextEncoding::Big5, "許可"), "\xB3\x5C\xA5\x69");
    // A lone 0x80 byte decodes to the euro sign in GB18030.
    EXPECT_EQ(DocumentTextToUtf8(TextEncoding::Gb18030, "\x80"), "€");
    EXPECT_EQ(DocumentTextToUtf8(TextEncoding::ShiftJis, "\x93\xFA"), "日");
    // lossy is set when a character has no form in the target encoding, and that character becomes
    // a question mark.
    bool lossy = false;
    EXPECT_EQ(Utf8ToDocumentText(TextEncoding::Big5, "学", &lossy), "?");  // simplified only
    EXPECT_TRUE(lossy);
}

}  // namespace
}  // namespace qbx
