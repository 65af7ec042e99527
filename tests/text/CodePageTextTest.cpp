#include "text/CodePageText.h"

#include <gtest/gtest.h>

namespace qbx {
namespace {

TEST(CodePageTextTest, DecodesEachCodePageAndReplacesBadBytes) {
    const struct {
        int codePage;
        std::string bytes;
        const char* text;
    } cases[] = {
        {936, "\xD6\xD0\xCE\xC4", "中文"},
        {936, "\x80", "€"},
        {936,
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {936, "\xD6", "\xEF\xBF\xBD"},
        {936, "\x95\x32\x82\x36", "\xF0\xA0\x80\x80"},  // GB18030's four bytes: a rare name's character
        {936, "x\x80y\x81\x80", "x€y\xE4\xBA\x90"},     // a lone 0x80, and 0x80 inside a pair
        {1252, "caf\xE9", "café"},
        {932, "\x82\xA0", "あ"},
        {950, "\xA4\xA4", "中"},
        {1251, "\xC0", "А"},
        {12345, "caf\xE9", "café"},
        {437, "\xB0\x81", "░ü"},  // DOS
        {850, "\x82", "é"},
        {10000, "caf\x8E", "café"},                                 // Mac Roman
        {10001, "\x82\xA0", "あ"},                                  // Mac Japanese reads as Shift_JIS
        {10002, "\xA4\xA4", "中"},                                  // Mac traditional Chinese as Big5
        {10003, "\xB0\xA1", "가"},                                  // Mac Korean as 949
        {10008, "\xD6\xD0\x95\x32\x82\x36", "中\xF0\xA0\x80\x80"},  // Mac simplified Chinese as GB18030
        {10029, "\x8E", "é"},                                       // Mac Central European
        {1361, "\x88\x61", "가"},                                   // Johab
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeCodePage(c.codePage, c.bytes), QString::fromUtf8(c.text)) << c.codePage << " " << c.text;
}

TEST(CodePageTextTest, EncodesToCp936AndReportsMissingCharacters) {
    bool lossy = true;
    EXPECT_EQ(UnicodeToCp936(u"中文 ok", &lossy), QByteArray("\xD6\xD0\xCE\xC4 ok"));
    EXPECT_FALSE(lossy);
    EXPECT_EQ(UnicodeToCp936(QString::fromUtf8("a😀b"), &lossy), QByteArray("a?b"));  // one "?" for the pair
    EXPECT_TRUE(lossy);
    EXPECT_EQ(UnicodeToCp936(QString(QChar(0xD800)) + "x", &lossy), QByteArray("?x"));  // a lone surrogate
    EXPECT_TRUE(lossy);
}

// What a title search and a typed password compare with a document's bytes,
// and how those bytes read back, in each encoding a document may have.
TEST(CodePageTextTest, DocumentTextEncodesAsDocumentsStoreIt) {
    const struct {
        TextEncoding encoding;
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {TextEncoding::Gb18030, "中文 ok", "\xD6\xD0\xCE\xC4 ok"},
        {TextEncoding::Gb18030, "€5", "\x80" "5"},  // code page 936's euro sign
        {TextEncoding::Gb18030, "𠀀", "\x95\x32\x82\x36"},  // four bytes, not "?"
        {TextEncoding::Gb18030, "a€𠀀€", "a\x80\x95\x32\x82\x36\x80"},
        {TextEncoding::Gb18030, "", ""},
        {TextEncoding::Big5, "中文 許", "\xA4\xA4\xA4\xE5 \xB3\x5C"},
        {TextEncoding::Big5, "學習", "\xBE\xC7\xB2\xDF"},
        {TextEncoding::Utf8, "中文", "\xE4\xB8\xAD\xE6\x96\x87"},
        {TextEncoding::ShiftJis, "日本", "\x93\xFA\x96\x7B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDocumentText(c.encoding, QString::fromUtf8(c.text)), c.bytes) << c.text;
        EXPECT_EQ(DecodeDocumentText(c.encoding, {c.bytes.data(), size_t(c.bytes.size())}), QString::fromUtf8(c.text))
            << c.text;
    }
    // A character the encoding lacks is "?", and bytes it cannot read are U+FFFD.
    EXPECT_EQ(EncodeDocumentText(TextEncoding::Big5, u"学"), "?");
    EXPECT_EQ(DecodeDocumentText(TextEncoding::Utf8, "\xFFok"), u"\uFFFDok");
}

TEST(CodePageTextTest, CharsetsMapToCodePages) {
    const std::pair<int, int> cases[] = {{0, 1252},   {1, 936},    {128, 932},  {129, 949},  {134, 936},  {136, 950},
                                         {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                         {222, 874},  {238, 1250}, {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008},
                                         {81, 10002}, {130, 1361}, {163, 1258}, {255, 437},  {76, -1}};
    for (const auto& [charset, codePage] : cases) EXPECT_EQ(CodePageOfCharset(charset), codePage) << charset;
}

}  // namespace
}  // namespace qbx
