/*
 * Turns an article body into XHTML. An RTF body is read by the shared RTF reader into XhtmlSink,
 * which builds markup from the reader's events; any other body becomes one paragraph per line.
 * XhtmlSink tracks the open table, row, cell, paragraph and link with flags and closes them
 * innermost first, so the output nests even when the events do not. XmlEscaped is applied to text
 * and attribute values, and XhtmlPage wraps a body in a full page that links the stylesheet.
 */
#include "XhtmlWriter.h"

#include <QStringList>

#include "SafeHtml.h"
#include "text/BodyText.h"
#include "text/RtfReader.h"
#include "text/WmfPicture.h"

namespace qbx {

namespace {

// True for characters that XmlEscaped must replace or drop; tab counts, because it is below 0x20.
bool NeedsEscape(char16_t c) {
    return c == u'&' || c == u'<' || c == u'>' || c == u'"' || (c < 0x20 && c != u'\n') || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

// The first pass stops at the first such character, and only then is a copy built. For "a\tb\r"
// the result is "a", four no-break spaces, then "b", with the carriage return dropped.
QString XmlEscaped(const QString& text) {
    // Most text needs nothing: it is returned as it is, without a copy.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype clean = 0;
    while (clean < text.size() && !NeedsEscape(p[clean])) ++clean;
    if (clean == text.size()) return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\t':
            out += QLatin1String("&#160;&#160;&#160;&#160;");
            break;
        default:
            // Characters XML does not allow (controls, lone surrogates are kept
            // as pairs by QString) are left out.
            if (c.unicode() < 0x20 && c != u'\n') break;
            if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) break;
            out += c;
        }
    }
    return out;
}

// The language goes in unescaped, title and stylesheet are escaped, and body is inserted as it is,
// so it must already be XHTML. %1 appears twice, so lang and xml:lang both get the language. The
// multi-argument arg substitutes everything in one pass, so a "%2" inside the title is not
// replaced again.
QString XhtmlPage(const QString& language, const QString& title, const QString& stylesheet, const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
               "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
               "lang=\"%1\" xml:lang=\"%1\">\n<head>\n"
               "<meta charset=\"UTF-8\"/>\n<title>%2</title>\n<link rel=\"stylesheet\" type=\"text/css\" "
               "href=\"%3\"/>\n</head>\n<body>\n%4\n</body>\n</html>\n")
        .arg(language, XmlEscaped(title), XmlEscaped(stylesheet), body);
}

const char* const kBookStyle =
    "body{font-family:sans-serif;line-height:1.6}\n"
    "div.site{max-width:48em;margin:1em auto;padding:0 1em}\n"
    ".meta{color:#666;font-size:small}\n"
    ".notice{color:#a00}\n"
    "nav.steps{margin:2em 0;display:flex;justify-content:space-between}\n"
    "table{border-collapse:collapse}td{border:1px solid #bbb;padding:.2em .5em;vertical-align:top}\n"
    // An article's body spaces its paragraphs as the document does: RTF
    // gives each paragraph its own spacing, and an empty one is a blank line.
    "div.body{line-height:1.4}div.body p{margin:0}\n"
    "ul.tree{list-style:none;padding-left:1.2em}summary{cursor:pointer}\n";

namespace {

// Keeps the low 24 bits as six lowercase hex digits, zero-padded: 0xFF gives "#0000ff".
QString Rgb(uint32_t c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }
// RTF measures in twips, twenty to the point: 360 twips gives "18.0pt".
QString Points(int twips) { return QString::number(twips / 20.0, 'f', 1) + QLatin1String("pt"); }

// Receives the RTF reader's events and appends XHTML to out_, which BodyToXhtml returns once the
// reader has finished.
class XhtmlSink : public RtfSink {
public:
    XhtmlSink(ChineseScript script, const PictureStore& store) : script_(script), store_(store) {}

    void Text(const QString& text, const RtfCharFormat& chr, const RtfParaFormat& para) override {
        // Remembered so that a later empty paragraph or cell takes the size of the last run.
        lastSize_ = SizeOf(chr);
        Open(para, lastSize_);
        const QString style = CharStyle(chr);
        const QString escaped = XmlEscaped(ConvertScript(script_, text));
        out_ += style.isEmpty() ? escaped : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
    }
    void LineBreak(const RtfCharFormat& chr, const RtfParaFormat& para) override {
        Open(para, SizeOf(chr));
        out_ += QLatin1String("<br/>");
    }
    void ParagraphEnd(const RtfParaFormat& para) override {
        // A paragraph with no text was never opened, so it is opened here with a no-break space to
        // keep its line height.
        if (!paraOpen_) {
            Open(para, lastSize_);
            out_ += QLatin1String("&#160;");  // an empty paragraph keeps its line
        }
        CloseParagraph();
    }
    void CellEnd(const RtfParaFormat& para) override {
        // The cell's paragraph is treated as in a table whatever its format says, so an empty cell
        // still gets its td (and row and table) before it is closed.
        RtfParaFormat inCell = para;
        inCell.inTable = true;
        if (!cellOpen_) Open(inCell, lastSize_);
        CloseParagraph();
        out_ += QLatin1String("</td>");
        cellOpen_ = false;
    }
    void RowEnd(int) override {
        // A row end with no open row, such as a second one in succession, writes nothing.
        if (!rowOpen_) return;
        CloseParagraph();
        if (cellOpen_) out_ += QLatin1String("</td>");
        out_ += QLatin1String("</tr>");
        rowOpen_ = cellOpen_ = false;
    }
    void Picture(const RtfPicture& picture, const RtfCharFormat& chr, const RtfParaFormat& para) override {
        Open(para, SizeOf(chr));
        // Twips to pixels at 96 per inch: 1440 twips, one inch, gives 96.
        const int w = picture.widthTwips / 15, h = picture.heightTwips / 15;
        QByteArray bytes;
        QString extension;
        if (picture.kind == RtfPicture::Png || picture.kind == RtfPicture::Jpeg) {
            bytes = picture.data;
            extension = picture.kind == RtfPicture::Png ? QStringLiteral("png") : QStringLiteral("jpg");
        } else if (picture.kind == RtfPicture::Wmf) {
            bytes = WmfToPng(picture.data, w, h);
            extension = QStringLiteral("png");
        }
        // Any other kind, a failed WMF conversion or a missing store leaves a visible placeholder
        // instead of an image.
        if (bytes.isEmpty() || !store_) {
            out_ += QLatin1String("<span class=\"picture\">[picture]</span>");
            return;
        }
        QString size;
        // Size attributes are written only when both are positive.
        if (w > 0 && h > 0) size = QStringLiteral(" width=\"%1\" height=\"%2\"").arg(w).arg(h);
        out_ += QStringLiteral("<img src=\"%1\" alt=\"\"%2/>").arg(XmlEscaped(store_(bytes, extension)), size);
    }
    void LinkStart(const QString& url) override {
        // Kept so that a link spanning several paragraphs is reopened at the start of each one and
        // closed at its end, which keeps every <a> inside a <p>.
        link_ = url;
        if (paraOpen_) OpenLink();
    }
    void LinkEnd() override {
        if (linkOpen_) out_ += QLatin1String("</a>");
        linkOpen_ = false;
        link_.clear();
    }
    void Finish(const RtfParaFormat&) override {
        // Closes whatever is still open, the paragraph before the table.
        CloseParagraph();
        CloseTable();
    }
    QString out_;

private:
    // A run's size in half-points: one with no size set has RTF's 12 points.
    static int SizeOf(const RtfCharFormat& chr) { return chr.fontSize > 0 ? chr.fontSize : 24; }

    // Everything between the start of a paragraph (or cell) and its end
    // stays inside one <p>, so the XML nests whatever the RTF did. The
    // paragraph takes the size of the run it starts with, so its line
    // height and margins are its own; other runs in it state theirs.
    void Open(const RtfParaFormat& para, int size) {
        // Once a paragraph is open, later runs join it and do not change its size.
        if (paraOpen_) return;
        if (para.inTable) {
            if (!tableOpen_) out_ += QLatin1String("<table>");
            tableOpen_ = true;
            if (!rowOpen_) out_ += QLatin1String("<tr>");
            rowOpen_ = true;
            if (!cellOpen_) out_ += QLatin1String("<td>");
            cellOpen_ = true;
        } else {
            // Leaving a table for an ordinary paragraph closes the table first.
            CloseTable();
        }
        paraSize_ = size;
        QString style = ParaStyle(para);
        // 24 half-points (12pt) is the default and gets no size rule; a size of 21 gives
        // font-size:10.5pt.
        if (size != 24)
            style += QLatin1String(style.isEmpty() ? "" : ";") + QStringLiteral("font-size:%1pt").arg(size / 2.0);
        out_ += style.isEmpty() ? QStringLiteral("<p>") : QStringLiteral("<p style=\"%1\">").arg(style);
        paraOpen_ = true;
        if (!link_.isEmpty()) OpenLink();
    }
    void OpenLink() {
        out_ += QStringLiteral("<a href=\"%1\">").arg(XmlEscaped(SafeLink(link_)));
        linkOpen_ = true;
    }
    void CloseParagraph() {
        if (!paraOpen_) return;
        if (linkOpen_) out_ += QLatin1String("</a>");
        linkOpen_ = false;
        out_ += QLatin1String("</p>");
        paraOpen_ = false;
    }
    void CloseTable() {
        if (!tableOpen_) return;
        if (cellOpen_) out_ += QLatin1String("</td>");
        if (rowOpen_) out_ += QLatin1String("</tr>");
        out_ += QLatin1String("</table>");
        tableOpen_ = rowOpen_ = cellOpen_ = false;
    }
    // Only web and mail links go out (an RTF link often leaves out the
    // "http://" of "www."); anything else is no link.
    static QString SafeLink(const QString& url) {
        if (url.trimmed().startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            return QStringLiteral("http://") + url.trimmed();
        const QString web = WebLinkOf(url);
        return web.isEmpty() ? QStringLiteral("#") : web;
    }
    QString CharStyle(const RtfCharFormat& chr) const {
        QStringList s;
        if (chr.bold) s << QStringLiteral("font-weight:bold");
        if (chr.italic) s << QStringLiteral("font-style:italic");
        // Underline and strike share one text-decoration rule, joined by a space when both are
        // set.
        if (chr.underline || chr.strike)
            s << QStringLiteral("text-decoration:%1%2%3")
                     .arg(chr.underline ? QStringLiteral("underline") : QString(),
                          chr.underline && chr.strike ? QStringLiteral(" ") : QString(),
                          chr.strike ? QStringLiteral("line-through") : QString());
        if (chr.vertical == 1) s << QStringLiteral("vertical-align:super;font-size:smaller");
        if (chr.vertical == 2) s << QStringLiteral("vertical-align:sub;font-size:smaller");
        // Runs in their paragraph's size say nothing.
        if (const int size = SizeOf(chr); size != paraSize_) s << QStringLiteral("font-size:%1pt").arg(size / 2.0);
        if (tables_) {
            if (const auto c = tables_->Color(chr.foreground)) s << QStringLiteral("color:") + Rgb(*c);
            if (const auto c = tables_->Color(chr.background)) s << QStringLiteral("background-color:") + Rgb(*c);
        }
        return s.join(u';');
    }
    static QString ParaStyle(const RtfParaFormat& para) {
        QStringList s;
        static const char* align[] = {nullptr, "center", "right", "justify"};
        // The table is indexed by the alignment value; Left gets no rule.
        if (para.align != RtfParaFormat::Left) s << QStringLiteral("text-align:") + QLatin1String(align[para.align]);
        if (para.leftIndent) s << QStringLiteral("margin-left:") + Points(para.leftIndent);
        if (para.rightIndent) s << QStringLiteral("margin-right:") + Points(para.rightIndent);
        if (para.firstIndent) s << QStringLiteral("text-indent:") + Points(para.firstIndent);
        if (para.spaceBefore) s << QStringLiteral("margin-top:") + Points(para.spaceBefore);
        if (para.spaceAfter) s << QStringLiteral("margin-bottom:") + Points(para.spaceAfter);
        return s.join(u';');
    }

    ChineseScript script_;
    const PictureStore& store_;
    QString link_;
    bool paraOpen_ = false, linkOpen_ = false;
    bool tableOpen_ = false, rowOpen_ = false, cellOpen_ = false;
    int paraSize_ = 24, lastSize_ = 24;  // half-points
};

}  // namespace

QString BodyToXhtml(std::string_view body, TextEncoding encoding, ChineseScript script, const PictureStore& store) {
    // An RTF body keeps its formatting; any other body is decoded as plain text.
    if (LooksLikeRtf(body)) {
        XhtmlSink sink(script, store);
        ReadRtf(body, sink, CodePageOf(encoding));
        return sink.out_;
    }
    QString out;
    const QStringList lines = ConvertScript(script, PlainBodyText(body, encoding)).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Splitting "a\n\nb\n" gives "a", "", "b", "". The middle empty line becomes a
        // no-break-space paragraph and the final empty one is dropped.
        if (i + 1 == lines.size() && lines[i].isEmpty()) break;  // the last line end ends no paragraph
        out += lines[i].isEmpty() ? QStringLiteral("<p>&#160;</p>")
                                  : QStringLiteral("<p>%1</p>").arg(XmlEscaped(lines[i]));
    }
    return out;
}

}  // namespace qbx
