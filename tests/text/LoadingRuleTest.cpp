/*
 * Checks how LoadBody chooses between RTF and plain text. It checks what each body shows, that a
 * later load replaces earlier content, and how the document is saved back as plain bytes.
 */
#include <gtest/gtest.h>

#include "TextDescription.h"
#include "text/BodyText.h"
#include "text/ContentLoader.h"

namespace qbx {
namespace {

// A body is RTF only when "{\rtf" opens it. Anything else is plain text decoded with the given
// encoding, where CR LF, a lone CR and a lone LF each make one line break.
TEST(LoadingRuleTest, RtfOrElsePlainText) {
    const struct {
        const char* name;
        std::string body;
        BodyKind kind;
        const char* text;
    } cases[] = {
        {"rtf", "{\\rtf1 \\b x\\b0\\par y}", BodyKind::Rtf, "x\ny"},
        {"plain CR LF", "a\r\nb\r\n", BodyKind::Plain, "a\nb\n"},
        {"lone CR and lone LF", "a\rb\nc\r\n\rd", BodyKind::Plain, "a\nb\nc\n\nd"},
        {"plain code page 936", "\xD6\xD0\xCE\xC4\r\n", BodyKind::Plain, "中文\n"},
        {"undecodable bytes", "a\xFF", BodyKind::Plain, "a\xEF\xBF\xBD"},
        {"rtf that shows nothing is an empty page", "{\\rtf1 {\\info {\\title t}}{\\*\\x y}}", BodyKind::Rtf, ""},
        {"rtf must start the body", " {\\rtf1 x}", BodyKind::Plain, " {\\rtf1 x}"},
        {"empty", "", BodyKind::Plain, ""},
    };
    // Each case is checked three ways: the kind returned, the loaded document's text, and
    // BodyDisplayedText, which needs no document.
    for (const auto& c : cases) {
        QTextDocument doc;
        EXPECT_EQ(LoadBody(doc, c.body, TextEncoding::Gb18030), c.kind) << c.name;
        EXPECT_EQ(DisplayedText(doc), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(BodyDisplayedText(c.body), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(LoadingRuleTest, LoadingDetectsLinksAndReplacesThePreviousContent) {
    QTextDocument doc;
    LoadBody(doc, "{\\rtf1 {\\b old}}", TextEncoding::Gb18030);
    LoadBody(doc, "go to http://a.cn\r\n", TextEncoding::Gb18030);
    // The old bold RTF text is gone. The trailing CR LF leaves an empty last block, shown as the
    // final "{}".
    EXPECT_EQ(testing::Describe(doc), "{}[go to ][http://a.cn|u fg#0000ff href=http://a.cn]{}");
}

TEST(LoadingRuleTest, PlainTextSavingIsCp936WithCrLf) {
    QTextDocument doc;
    LoadBody(doc, "{\\rtf1 \\'d6\\'d0\\par x\\line y\\u-10179?\\u-8704?}", TextEncoding::Gb18030);
    bool lossy = false;
    // \par and \line both become CR LF. The pair has no 936 bytes here, so one "?" stands for it
    // and lossy is set.
    EXPECT_EQ(PlainTextForSaving(doc, &lossy), QByteArray("\xD6\xD0\r\nx\r\ny?"));
    EXPECT_TRUE(lossy);
}

}  // namespace
}  // namespace qbx
