#include "document/QbxSearch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/QbxWriter.h"

namespace qbx {
namespace {

QbxCatalog CatalogOf(const std::vector<std::string>& titles) {
    std::string text;
    for (const auto& t : titles) text += t + "\r\n";
    std::vector<uint8_t> entries(titles.size() * 8, 0);
    return BuildCatalog(std::vector<uint8_t>(text.begin(), text.end()), entries);
}

TEST(SearchTest, TitleSearchByteRules) {
    // 0xC4 0xE3 is a double-byte character; "\xB0\x41" (GBK) has an ASCII
    // capital as its second byte, "\x81\x30\x81\x30" is a four-byte one.
    const QbxCatalog c = CatalogOf({"Hello World", "hello", "HeLLo", testing::Gbk("中文Hello"), "\xB0\x41xyz", "other",
                                    "\x81\x30\x81\x30"
                                    "0"});
    const struct {
        std::string text;
        std::vector<int> hits;
    } cases[] = {
        {"hello", {0, 1, 2, 3}},
        {"HELLO", {0, 1, 2, 3}},
        {testing::Gbk("中文"), {3}},
        {"\xB0\x41", {4}},
        {"\xB0\x61", {}},  // another character: second bytes are not letters
        {"a", {}},         // nor does a match start inside a character
        {"A", {}},
        {"0", {6}},  // the digit after the four-byte character, not its second byte
        {"a very long text that no title holds", {}},
        {"", {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& k : cases) EXPECT_EQ(TitleSearch(c, k.text, "", TextEncoding::Gb18030), k.hits) << k.text;
}

TEST(SearchTest, EachEncodingKeepsItsCharactersWhole) {
    const struct {
        TextEncoding encoding;
        std::string haystack, needle;
        bool found;
    } cases[] = {
        {TextEncoding::Gb18030, "KeyWord", "keyw", true},
        {TextEncoding::Gb18030, "", "k", false},
        {TextEncoding::Big5, "\xB3\x5C\xA5\x69", "\\", false},  // 許可: 許 ends in a backslash byte
        {TextEncoding::Big5, "\xB3\x5C\xA5\x69", "\xA5\x69", true},
        {TextEncoding::Big5, "\xA4\x40x\\", "\\", true},
        {TextEncoding::Big5, "\xA4\x41", "a", false},
        {TextEncoding::ShiftJis, "\x83\x5C", "\\", false},  // ソ
        {TextEncoding::ShiftJis,
         "\xB1"
         "A",
         "a", true},  // a half-width kana is one byte
        {TextEncoding::Utf8,
         "\xE4\xB8\xAD"
         "Abc",
         "abc", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytePattern(c.needle, c.encoding).FoundIn(c.haystack), c.found) << c.haystack << " / " << c.needle;
}

}  // namespace
}  // namespace qbx
