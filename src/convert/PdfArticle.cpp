#include "PdfArticle.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "BookFaces.h"
#include "BookText.h"
#include "FormatRuns.h"
#include "SafeHtml.h"
#include "document/BodyStream.h"
#include "document/QbxError.h"
#include "text/BodyText.h"
#include "text/CodePageText.h"
#include "text/ContentLoader.h"
#include "text/LinkDetection.h"
#include "text/LongWords.h"
#include "text/TextEncoding.h"
#include "text/TextShaping.h"

namespace qbx {

namespace {

// The body's text in the book's script, each run keeping its format; changed
// from the end, so the places found stay right.
void ConvertRuns(QTextDocument& doc, ChineseScript script) {
    if (script == ChineseScript::Stored) return;
    struct Run {
        int position, length;
        QTextCharFormat format;
        QString shown;
    };
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) continue;
            const QString shown = ConvertScript(script, f.text());
            if (shown != f.text()) runs.push_back({f.position(), f.length(), f.charFormat(), shown});
        }
    QTextCursor c(&doc);
    c.beginEditBlock();  // the layout hears of the change once, not once a run
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        c.setPosition(r->position);
        c.setPosition(r->position + r->length, QTextCursor::KeepAnchor);
        c.insertText(r->shown, r->format);
    }
    c.endEditBlock();
}

// Tables drawn with one line between cells, as a page shows them, not
// Qt's default of a frame around every cell.
void CollapseTableBorders(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
        CollapseTableBorders(child);
    }
}

// Runs of more than `keep` empty paragraphs (outside tables) shortened to
// `keep`: a few kilobytes of a document can hold a million empty lines,
// which would make a book of blank pages.
void CollapseBlankRuns(QTextDocument& doc, int keep) {
    std::vector<std::pair<int, int>> cuts;  // from the end of the run's last kept paragraph to its last
    int run = 0, keptEnd = -1, last = -1;
    auto close = [&] {
        if (run > keep) cuts.push_back({keptEnd, last});
        run = 0;
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.length() != 1 || QTextCursor(b).currentFrame() != doc.rootFrame()) {
            close();
            continue;
        }
        if (++run == keep) keptEnd = b.position();
        last = b.position();
    }
    close();
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        c.setPosition(cut->first);
        c.setPosition(cut->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
}

// Cuts every run of more than `keep` + 1 line ends in `text` to that many,
// in place, before the document makes a paragraph of each line:
// CollapseBlankRuns then has a few paragraphs to look at instead of, for a
// 4 KB body, a million (seconds of work each time). `run` is the line ends
// the text before it ended with, and is left as this text ends.
void CollapseLineEnds(QString& text, int keep, int& run) {
    qsizetype out = 0;
    QChar* d = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        run = d[i] == u'\n' ? run + 1 : 0;
        if (run <= keep + 1) d[out++] = d[i];
    }
    text.truncate(out);
}

// The body as the reader loads it; a plain one with its long runs of empty
// lines cut first.
void LoadBookBody(QTextDocument& doc, std::string_view body, TextEncoding encoding, int keep) {
    if (LooksLikeRtf(body)) {
        LoadBody(doc, body, encoding);
        return;
    }
    QString text = PlainBodyText(body, encoding);
    int run = 0;
    CollapseLineEnds(text, keep, run);
    doc.setPlainText(LongWordBreaker().Apply(text));
    DetectLinks(doc);
}

// A paragraph under a picture (its caption) keeps a little space from it.
void SpaceCaptions(QTextDocument& doc, qreal space) {
    bool afterPicture = false;
    QTextCursor c(&doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        bool picture = false, text = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                picture = true;
            else if (!it.fragment().text().trimmed().isEmpty())
                text = true;
        }
        if (afterPicture && text && !picture && b.blockFormat().topMargin() < space) {
            QTextBlockFormat format = b.blockFormat();
            format.setTopMargin(space);
            c.setPosition(b.position());
            c.setBlockFormat(format);
        }
        afterPicture = picture && !text;
    }
}

// An attachment's bytes when they are few enough to lay out; empty when
// damaged, too large or unreadable.
QByteArray SmallAttachment(const BookContext& context, const AttachmentEntry& a, int64_t limit) {
    if (!context.session || !a.Damage.empty() || a.Size <= 0 || a.Size > limit) return {};
    try {
        // The size its data block declares is the one inflated: the table's may lie.
        if (BodyStream(context.session->Document(), a).Size() > limit) return {};
        const Bytes data = context.session->Document().ReadAttachmentData(a);
        return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    } catch (const QbxError&) {
        return {};
    }
}

}  // namespace

namespace {

// The first page: the book's title, and under it its author and dates.
void TitlePage(QTextDocument& doc, const BookInfo& info, const PdfPageGeometry& page) {
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(page.text.height() / 4);
    QTextCharFormat title;
    title.setFontPointSize(26);
    title.setFontWeight(QFont::Bold);
    c.setBlockFormat(centred);
    c.insertText(info.title, title);
    centred.setTopMargin(page.Points(18));
    QTextCharFormat small;
    small.setFontPointSize(12);
    small.setForeground(QColor(0x55, 0x55, 0x55));
    const QString dates = info.built.isEmpty() || info.edited.isEmpty() || info.built == info.edited
                              ? (info.edited.isEmpty() ? info.built : info.edited)
                              : info.built + QStringLiteral(" – ") + info.edited;
    for (const QString& line : {info.author, dates}) {
        if (line.isEmpty()) continue;
        c.insertBlock(centred);
        c.insertText(line, small);
    }
}

constexpr int kMostPictureUses = 100;

// The node's web page as text with its pictures, then the list of its files.
void AddAttachments(QTextDocument& doc, const PdfArticle& article, const BookInfo& info, const BookContext& context,
                    const PdfPageGeometry& page) {
    const ArticleContent& content = *article.content;
    std::vector<QString> names;
    for (const AttachmentEntry& a : content.attachments) names.push_back(DecodeDocumentText(info.encoding, a.Name));
    QTextCharFormat small;
    small.setFontPointSize(9);
    small.setForeground(QColor(0x66, 0x66, 0x66));
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    if (const int web = WebPageAttachment(names); web >= 0) {
        const QByteArray html = SmallAttachment(context, content.attachments[size_t(web)], int64_t{8} << 20);
        if (!html.isEmpty()) {
            // Each picture is read once, however often the page shows it, and
            // a page showing pictures past a hundred times shows the rest's alt text.
            std::map<int, QString> pictures;
            int shown = 0;
            const SafePage safe =
                SanitizeWebPage(html, IconvNameOf(info.encoding), [&](const QString& href, bool picture) {
                    const int i = LinkedAttachment(href, names);
                    if (!picture || i < 0 || i == web || ++shown > kMostPictureUses) return QString();
                    if (const auto known = pictures.find(i); known != pictures.end()) return known->second;
                    QString& name = pictures[i];
                    QByteArray bytes = SmallAttachment(context, content.attachments[size_t(i)], int64_t{16} << 20);
                    QBuffer buffer(&bytes);
                    QImageReader reader(&buffer);
                    QImage image = reader.read();
                    if (image.isNull()) return QString();
                    // Never wider than the text: the page's own size, else the column.
                    const qreal scale = page.resolution / 96.0;
                    if (image.width() * scale > page.text.width())
                        image = image.scaledToWidth(int(page.text.width() / scale), Qt::SmoothTransformation);
                    name = QStringLiteral("page-picture-%1-%2").arg(article.node.node).arg(i);
                    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
                    return name;
                });
            QTextCharFormat title;
            title.setFontWeight(QFont::Bold);
            title.setFontPointSize(12);
            QTextBlockFormat spaced;
            spaced.setTopMargin(page.Points(12));
            end.insertBlock(spaced);
            end.insertText(Word(info, BookWord::WebPage) + (safe.title.isEmpty() ? names[size_t(web)] : safe.title),
                           title);
            end.insertBlock(QTextBlockFormat(), QTextCharFormat());
            end.insertHtml(safe.body);
        }
    }
    for (size_t i = 0; i < content.attachments.size(); ++i) {
        end.insertBlock(QTextBlockFormat());
        end.insertText(Word(info, BookWord::Attachments) + QStringLiteral("：") + names[i], small);
    }
}

// The headings go first, each keeping its own place on the line: the
// body's first paragraph moves down with its format.
void PlaceHeadings(QTextDocument& doc, const std::vector<PdfHeading>& headings, const PdfPageGeometry& page) {
    QTextCursor top(&doc);
    top.movePosition(QTextCursor::Start);
    top.insertBlock(top.blockFormat(), top.charFormat());
    top.movePosition(QTextCursor::Start);
    bool first = true;
    for (const PdfHeading& h : headings) {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignLeft);
        block.setTopMargin(first ? 0 : page.Points(14));
        block.setBottomMargin(page.Points(4));
        QTextCharFormat title;
        title.setFontWeight(QFont::Bold);
        title.setFontPointSize(h.depth == 0 ? 18 : h.depth == 1 ? 15 : 13);
        if (first)
            top.setBlockFormat(block);
        else
            top.insertBlock(block);
        top.insertText(h.text, title);
        first = false;
        if (h.under.isEmpty()) continue;
        QTextBlockFormat under;
        under.setAlignment(Qt::AlignLeft);
        under.setBottomMargin(page.Points(6));
        QTextCharFormat small;
        small.setFontPointSize(9);
        small.setForeground(h.damaged ? QColor(0xAA, 0, 0) : QColor(0x66, 0x66, 0x66));
        top.insertBlock(under);
        top.insertText(h.under, small);
    }
}

}  // namespace

namespace {

constexpr int kKeptBlankLines = 3;

// Qt's PDF writer puts a link's address in a PDF string as it is: a
// parenthesis without its pair, or a backslash, ends or breaks the string, and
// the file with it. Percent-encoded they name the same address.
bool WritesAsPdfString(const QString& href) {
    int depth = 0;
    for (const QChar c : href) {
        if (c == u'\\') return false;
        if (c == u'(') ++depth;
        if (c == u')' && --depth < 0) return false;
    }
    return depth == 0;
}

void EscapeLinkTargets(QTextDocument& doc) {
    std::vector<FormatRun> links;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString href = f.charFormat().anchorHref();
            if (WritesAsPdfString(href)) continue;
            href.replace(u'\\', QLatin1String("%5C"))
                .replace(u'(', QLatin1String("%28"))
                .replace(u')', QLatin1String("%29"));
            QTextCharFormat format;
            format.setAnchorHref(href);
            links.push_back({f.position(), f.length(), format});
        }
    MergeFormats(doc, links);
}

// The changes every piece takes once its text is in: the web page and files
// on the last, the headings on the first.
void FinishPiece(QTextDocument& doc, const PdfArticle& article, bool first, bool last, const BookInfo& info,
                 const BookContext& context, const PdfPageGeometry& page) {
    if (last && article.content && !article.content->attachments.empty())
        AddAttachments(doc, article, info, context, page);
    CollapseBlankRuns(doc, kKeptBlankLines);
    EscapeLinkTargets(doc);
    ConvertRuns(doc, info.script);
    CollapseTableBorders(doc.rootFrame());
    SpaceCaptions(doc, page.Points(6));
    if (first) PlaceHeadings(doc, article.headings, page);
    PreferBookFaces(doc, info.language);
}

}  // namespace

PdfArticleDocuments::PdfArticleDocuments(PdfArticle article, const BookInfo& info, const BookContext& context,
                                         const PdfPageGeometry& page, size_t pieceBytes)
    : article_(std::move(article)),
      info_(info),
      context_(context),
      page_(page),
      pieceBytes_(std::max<size_t>(pieceBytes, 8)) {
    if (article_.titlePage || !article_.content || !article_.content->hasBody) return;
    const std::string& body = article_.content->body;
    pieces_ = body.size() > 2 * pieceBytes_ && !LooksLikeRtf(body);
}

PdfArticleDocuments::~PdfArticleDocuments() = default;

namespace {

// The bytes a character of `encoding` takes at `p` (of `left` bytes).
size_t CharacterBytes(TextEncoding encoding, const unsigned char* p, size_t left) {
    if (p[0] < 0x80 || left < 2) return 1;
    switch (encoding) {
    case TextEncoding::Utf8: {
        size_t n = 1;
        while (n < left && n < 4 && (p[n] & 0xC0) == 0x80) ++n;
        return n;
    }
    case TextEncoding::Gb18030:
        return left >= 4 && p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
    case TextEncoding::ShiftJis:
        return (p[0] >= 0x81 && p[0] <= 0x9F) || p[0] >= 0xE0 ? 2 : 1;
    case TextEncoding::Big5:
        return 2;
    }
    return 1;
}

}  // namespace

size_t PdfArticleDocuments::PieceEnd() const {
    const std::string& body = article_.content->body;
    const size_t most = at_ + pieceBytes_;
    if (most >= body.size()) return body.size();
    // A line end (LF, CR or both) or a space is never part of a longer
    // character in the encodings a document may use: after the last in the
    // window's second half, else after the last whole character.
    const size_t from = most - pieceBytes_ / 2;
    const std::string_view window = std::string_view(body).substr(from, pieceBytes_ / 2);
    for (const char* blanks : {"\r\n", " "})
        if (const size_t found = window.find_last_of(blanks); found != std::string_view::npos) {
            const size_t end = from + found + 1;
            return body[end - 1] == '\r' && end < body.size() && body[end] == '\n' ? end + 1 : end;
        }
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    size_t end = at_;
    while (end < most) end += CharacterBytes(info_.encoding, bytes + end, body.size() - end);
    if (end < body.size() && body[end - 1] == '\r' && body[end] == '\n') ++end;  // CR LF is one line end
    return std::min(end, body.size());
}

std::unique_ptr<QTextDocument> PdfArticleDocuments::Next() {
    if (done_) return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    if (article_.titlePage) {
        TitlePage(*doc, info_, page_);
        PreferBookFaces(*doc, info_.language);
        done_ = true;
        return doc;
    }
    if (!pieces_) {
        if (article_.content && article_.content->hasBody)
            LoadBookBody(*doc, article_.content->body, info_.encoding, kKeptBlankLines);
        FinishPiece(*doc, article_, true, true, info_, context_, page_);
        done_ = true;
        return doc;
    }
    const std::string& body = article_.content->body;
    QString text;
    for (;;) {
        const size_t end = PieceEnd();
        text = PlainBodyText(std::string_view(body).substr(at_, end - at_), info_.encoding);
        at_ = end;
        done_ = at_ >= body.size();
        CollapseLineEnds(text, kKeptBlankLines, blankRun_);
        // The line end a piece is cut after ends its last paragraph.
        if (!done_ && text.endsWith(u'\n')) text.chop(1);
        // A piece of nothing but the blank lines cut away makes no document.
        if (!text.isEmpty() || first_ || done_) break;
    }
    doc->setPlainText(breaker_.Apply(text));
    if (at_ > 0 && (body[at_ - 1] == '\n' || body[at_ - 1] == '\r' || body[at_ - 1] == ' '))
        breaker_.Reset();  // the next piece starts a word
    DetectLinks(*doc);
    FinishPiece(*doc, article_, first_, done_, info_, context_, page_);
    first_ = false;
    return doc;
}

}  // namespace qbx
