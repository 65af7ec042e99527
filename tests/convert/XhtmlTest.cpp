// Article bodies as XHTML: the structure a book's page gets from RTF and
// plain text, and that it is always well-formed.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "convert/XhtmlWriter.h"
#include "support/QtPrinting.h"

namespace qbx {
namespace {

// A body of several paragraphs has no single root, so the fragment is wrapped in one body element.
// It is then read to the end, and the function reports whether the XML reader met any error.
bool WellFormed(const QString& xhtml) {
    QXmlStreamReader xml(QStringLiteral("<body>") + xhtml + QStringLiteral("</body>"));
    while (!xml.atEnd()) xml.readNext();
    return !xml.hasError();
}

TEST(XhtmlTest, RtfBecomesStructuredXhtml) {
    // Picture bytes for the \bin case. \bin takes a byte count, so the case builds its RTF with
    // png.size() spliced in.
    const std::string png = QByteArray::fromHex(
                                "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c494441"
                                "5408d763f8cfc0000003010100"
                                "18dd8db00000000049454e44ae426082")
                                .toStdString();
    // The expected values follow RTF units. \fs counts half-points, so \fs36 gives 18pt. \li and
    // \fi count twips, 1/20 pt, so 720 gives 36.0pt and -360 gives -18.0pt. \cf1 takes
    // colour-table entry 1, and red 192 gives #c00000. \picwgoal150 is 7.5pt, which is 10 pixels
    // at 96 per inch.
    const struct {
        const char* name;
        std::string rtf;
        const char* xhtml;
    } cases[] = {
        {"formats and colour",
         "{\\rtf1{\\colortbl;\\red192\\green0\\blue0;}\\b b\\b0 \\i i\\i0 \\ul u\\ulnone "
         "\\strike s\\strike0 \\cf1 red\\par}",
         "<p><span style=\"font-weight:bold\">b</span><span style=\"font-style:italic\">i</span>"
         "<span style=\"text-decoration:underline\">u</span><span style=\"text-decoration:line-through\">s</span>"
         "<span style=\"color:#c00000\">red</span></p>"},
        {"a paragraph takes its first run's size, other runs say theirs",
         "{\\rtf1\\fs36 Title\\par\\fs20 ten {\\fs32 big} ten\\par\\plain twelve\\par}",
         "<p style=\"font-size:18pt\">Title</p><p style=\"font-size:10pt\">ten <span "
         "style=\"font-size:16pt\">big</span> "
         "ten</p><p>twelve</p>"},
        {"alignment and indents", "{\\rtf1\\qc\\li720\\fi-360 centred\\par}",
         "<p style=\"text-align:center;margin-left:36.0pt;text-indent:-18.0pt\">centred</p>"},
        {"Chinese in code page 936", "{\\rtf1\\ansicpg936 \\'d6\\'d0\\'ce\\'c4\\par}", "<p>中文</p>"},
        {"a table", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard after\\par}",
         "<table><tr><td><p>a</p></td><td><p>b</p></td></tr></table><p>after</p>"},
        {"a list from the list table",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 one\\par\\pard\\ls1 two\\par}",
         "<p>1.&#160;&#160;&#160;&#160;one</p><p>2.&#160;&#160;&#160;&#160;two</p>"},
        {"a link, and no script link",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.org/?x=1&y=2\"}{\\fldrslt web}} "
         "{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt js}}\\par}",
         "<p><a href=\"http://a.org/?x=1&amp;y=2\">web</a> <a href=\"#\">js</a></p>"},
        {"a picture is stored and linked",
         "{\\rtf1 {\\pict\\pngblip\\picwgoal150\\pichgoal150\\bin" + std::to_string(png.size()) + " " + png + "}\\par}",
         "<p><img src=\"stored-1.png\" alt=\"\" width=\"10\" height=\"10\"/></p>"},
        {"a picture no library draws", "{\\rtf1 {\\pict\\emfblip\\picwgoal150\\pichgoal150 0100}\\par}",
         "<p><span class=\"picture\">[picture]</span></p>"},
        {"markup characters are text", "{\\rtf1 a<b>&\\par}", "<p>a&lt;b&gt;&amp;</p>"},
        {"an empty paragraph keeps its line", "{\\rtf1 a\\par\\par b\\par}", "<p>a</p><p>&#160;</p><p>b</p>"},
        {"a link across paragraphs still nests",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.org\"}{\\fldrslt one\\par two}}\\par}",
         "<p><a href=\"http://a.org\">one</a></p><p><a href=\"http://a.org\">two</a></p>"},
    };
    // stored counts the pictures handed to the callback and restarts for each case, so the first
    // picture in a case is named stored-1 plus the extension the writer passes.
    for (const auto& c : cases) {
        int stored = 0;
        const QString xhtml = BodyToXhtml(c.rtf, TextEncoding::Gb18030, ChineseScript::Stored,
                                          [&](const QByteArray&, const QString& extension) {
                                              return QStringLiteral("stored-%1.%2").arg(++stored).arg(extension);
                                          });
        // The comparison is exact with no simplification, so the writer's output must match
        // character for character, including attribute order and style order.
        EXPECT_EQ(xhtml, QString::fromUtf8(c.xhtml)) << c.name;
        EXPECT_TRUE(WellFormed(xhtml)) << c.name;
    }
}

TEST(XhtmlTest, PlainTextAndScripts) {
    // This input has no RTF markup. CRLF splits paragraphs, the empty middle line becomes a
    // no-break-space paragraph, the trailing CRLF adds none, and < is escaped.
    EXPECT_EQ(BodyToXhtml("a\r\n\r\nb<\r\n", TextEncoding::Gb18030, ChineseScript::Stored, {}),
              "<p>a</p><p>&#160;</p><p>b&lt;</p>");
    // Big5 input with ChineseScript::Simplified comes out in simplified characters, as the
    // expected text shows.
    EXPECT_EQ(BodyToXhtml("\xBE\xC7\xB2\xDF", TextEncoding::Big5, ChineseScript::Simplified, {}),
              QString::fromUtf8("<p>学习</p>"));
    // Control characters XML cannot hold are left out.
    EXPECT_TRUE(
        WellFormed(BodyToXhtml(std::string("a\x01\x02\x1f b", 6), TextEncoding::Gb18030, ChineseScript::Stored, {})));
}

}  // namespace
}  // namespace qbx
