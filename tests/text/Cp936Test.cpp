/*
 * Checks the two-way conversion between code page 936 bytes and UTF-8 held in std::string.
 * Undecodable bytes become U+FFFD when decoding. Encoding sets a lossy flag when input cannot be
 * converted. A 20000-fold text must survive a round trip.
 */
#include "text/Cp936.h"

#include <gtest/gtest.h>

namespace qbx {
namespace {

// The fields are std::string, so the "nul kept" case keeps its embedded zero byte, which a const
// char* would end at.
struct DecodeCase {
    const char* name;
    std::string cp936;
    std::string utf8;
};

TEST(Cp936Test, DecodesAndReplacesUndecodableBytes) {
    // In the cut-off four-byte case only the lead 0x95 becomes U+FFFD, and 0x32 is read again as
    // the digit "2".
    const DecodeCase cases[] = {
        {"ascii", "abc\r\n", "abc\r\n"},
        {"chinese", "\xD6\xD0\xCE\xC4", "中文"},
        {"euro at 0x80", "\x80", "€"},
        {"a lone 0x80 between letters",
         "a\x80"
         "b",
         "a€b"},
        {"0x80 as the second byte of a pair", "\x81\x80", "\xE4\xBA\x90"},
        {"a four-byte character (Unicode extension B)", "\x95\x32\x82\x36", "\xF0\xA0\x80\x80"},
        {"a four-byte character cut off", "a\x95\x32", "a\xEF\xBF\xBD\x32"},
        {"0xFF is no character",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"lead byte cut off at the end", "a\xD6", "a\xEF\xBF\xBD"},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp936ToUtf8(c.cp936), c.utf8) << c.name;
}

TEST(Cp936Test, EncodesAsDocumentsStoreText) {
    // The flag starts true, so the EXPECT_FALSE below proves that a clean conversion clears it.
    bool lossy = true;
    EXPECT_EQ(Utf8ToCp936("中文 ok", &lossy), "\xD6\xD0\xCE\xC4 ok");
    EXPECT_FALSE(lossy);
    // Every character has bytes (GB18030 covers Unicode); the euro sign is 0x80.
    EXPECT_EQ(Utf8ToCp936("a😀b€", &lossy),
              "a\x94\x39\xFC\x36"
              "b\x80");
    EXPECT_FALSE(lossy);
    // 0xFF is not valid UTF-8, so there is no character to encode: it is written as "?" and
    // reported as lossy.
    EXPECT_EQ(Utf8ToCp936("a\xFF"
                          "b",
                          &lossy),
              "a?b");
    EXPECT_TRUE(lossy);
}

TEST(Cp936Test, LargeBuffersRoundTrip) {
    std::string text;
    // Each repetition is 22 UTF-8 bytes mixing ASCII, two-byte Han, the 0x80 euro and a four-byte
    // character, so 20000 of them make 440000 bytes.
    for (int i = 0; i < 20000; ++i) text += "检索Search € 𠀀 ";
    EXPECT_EQ(Cp936ToUtf8(Utf8ToCp936(text)), text);
}

}  // namespace
}  // namespace qbx
