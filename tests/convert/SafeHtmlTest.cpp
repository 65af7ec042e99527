// Web page attachments made safe for a book: structure kept, anything that
// runs or fetches gone, and the XHTML always well-formed and allowed.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "convert/SafeHtml.h"
#include "support/QtPrinting.h"

namespace qbx {
namespace {

QString Safe(const QByteArray& html) {
    return SanitizeWebPage(html, "GB18030",
                           [](const QString& href, bool picture) {
                               return href == QLatin1String("pic.png") ||
                                              (!picture && href == QLatin1String("other.htm"))
                                          ? QStringLiteral("files/") + href
                                          : QString();
                           })
        .body;
}

TEST(SafeHtmlTest, KeepsStructureAndDropsWhatRuns) {
    // Each case pairs raw HTML with the exact markup expected. In the picture case, pic.png keeps
    // width and gains alt="" while onerror goes, and the remote and unknown images leave only
    // their alt text.
    const struct {
        const char* name;
        QByteArray html;
        const char* safe;
    } cases[] = {
        {"text structure", "<h2>T</h2><p>a <b>b</b> <i>i</i></p><ul><li>x</li></ul>",
         "<h2>T</h2><p>a <b>b</b> <i>i</i></p><ul><li>x</li></ul>"},
        {"scripts, styles and frames go with their content",
         "<script>alert(1)</script><style>p{}</style><iframe src=x>f</iframe><p>kept</p><noscript>n</noscript>",
         "<p>kept</p>"},
        {"event attributes and styles go", "<p onclick=\"evil()\" style=\"x\" class=\"c\">t</p>", "<p>t</p>"},
        {"links: the web and the page's own files only",
         "<a href=\"javascript:evil()\">j</a><a href=\"http://a.org/?q=1&amp;r=2\">w</a><a href=\"other.htm\">o</a>"
         "<a href=\"file:///etc/passwd\">f</a>",
         "j<a href=\"http://a.org/?q=1&amp;r=2\">w</a><a href=\"files/other.htm\">o</a>f"},
        {"pictures: the node's own only, else their alt text",
         "<img src=\"pic.png\" width=\"20\" onerror=\"x\"><img src=\"http://a.org/t.gif\" alt=\"remote\">"
         "<img src=\"gone.png\" alt=\"gone\">",
         "<img src=\"files/pic.png\" alt=\"\" width=\"20\"/>remotegone"},
        {"a block inside a paragraph is opened up", "<p>a<div>b</div>c</p>", "<p>a</p><div>b</div>c"},
        {"a list item outside a list becomes a paragraph", "<li>loose</li>", "<p>loose</p>"},
        {"loose text in a table goes, cells stay", "<table>junk<tr>x<td colspan=\"2\" bgcolor=red>c</td></tr></table>",
         "<table><tr><td colspan=\"2\">c</td></tr></table>"},
        {"font and center become span and div", "<center><font color=red>r</font></center>",
         "<div><span>r</span></div>"},
        {"unknown elements keep their content", "<marquee>moving</marquee><blink>b</blink>", "movingb"},
        {"markup in text stays text", "<p>&lt;script&gt;</p>", "<p>&lt;script&gt;</p>"},
        {"an embed left open keeps the page after it",
         "<p>a</p><embed src=\"m.swf\" width=\"9\"><p>after embed</p><bgsound src=\"m.mid\"><p>after sound</p>",
         "<p>a</p><p>after embed</p><p>after sound</p>"},
        {"an embed is empty, as browsers take it", "<embed src=\"m.swf\">shown</embed><p>b</p>", "shown<p>b</p>"},
        {"a link inside a link", "<a href=\"http://a.org\">x<a href=\"http://b.org\">y</a></a>",
         "<a href=\"http://a.org\">x</a><a href=\"http://b.org\">y</a>"},
    };
    // Each result is checked twice: against the expected text, and as XML, so an unclosed or
    // misnested tag fails even when the text happens to match.
    for (const auto& c : cases) {
        const QString safe = Safe(c.html);
        // simplified() trims and collapses whitespace runs, so line breaks the sanitizer puts
        // between blocks do not affect the comparison.
        EXPECT_EQ(safe.simplified(), QString::fromUtf8(c.safe).simplified()) << c.name;
        // The body can hold several top-level elements or bare text, which is not a well-formed
        // document alone, so it is wrapped in one body element before reading to the end.
        QXmlStreamReader xml(QStringLiteral("<body>") + safe + QStringLiteral("</body>"));
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << c.name << ": " << safe.toStdString();
    }
}

// A few hundred bytes of tables in tables made a layout whose time doubled
// with each level: past four levels the tables are opened up, their text kept.
TEST(SafeHtmlTest, TablesNestedPastFourLevelsAreOpenedUp) {
    QByteArray html;
    // Forty levels deep, far past four. The expected output keeps the four outermost tables and
    // unwraps the rest.
    for (int level = 0; level < 40; ++level) html += "<table><tr><td>";
    html += "deepest";
    for (int level = 0; level < 40; ++level) html += "</td></tr></table>";
    const QString safe = Safe(html);
    // Counts the literal "<table>" opening, so exactly four table elements must remain. The next
    // check shows the innermost text survived the unwrapping.
    EXPECT_EQ(safe.count(QStringLiteral("<table>")), 4) << safe.toStdString();
    EXPECT_TRUE(safe.contains("deepest"));
    QXmlStreamReader xml(QStringLiteral("<body>") + safe + QStringLiteral("</body>"));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << safe.toStdString();
}

TEST(SafeHtmlTest, ReadsThePageInItsCharsetOrTheDocuments) {
    // The page names no charset, so its bytes are read with the document's GB18030. Only the body
    // text is expected in body; the title does not appear there.
    EXPECT_EQ(
        SanitizeWebPage("<html><head><title>\xC9\xBD</title></head><body>\xCB\xAE</body></html>", "GB18030", {}).body,
        QString::fromUtf8("水"));
    // A meta charset in the page wins over the document's GB18030, so the title here is read as
    // UTF-8.
    const SafePage named = SanitizeWebPage(
        "<html><head><meta charset=\"utf-8\"><title>\xE5\xB1\xB1</title></head><body>x</body></html>", "GB18030", {});
    EXPECT_EQ(named.title, QString::fromUtf8("山"));
    // Empty input gives an empty body rather than a failure.
    EXPECT_TRUE(SanitizeWebPage("", "GB18030", {}).body.isEmpty());
}

}  // namespace
}  // namespace qbx
