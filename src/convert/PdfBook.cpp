#include "PdfBook.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <clocale>

#include "BookText.h"
#include "ConversionError.h"
#include "SafeHtml.h"
#include "document/QbxError.h"
#include "text/CodePageText.h"
#include "text/ContentLoader.h"
#include "text/TextEncoding.h"

namespace qbx {

namespace {

// The Noto CJK face whose forms the text shaper imposes: Qt shapes all text
// in the language of the locale the program started in, and a CJK face
// turns its characters into that language's forms by glyphs no character
// maps to, whose text the PDF then lacks. None for other locales.
QString ImposedFace() {
    const QByteArray locale = QByteArray(std::setlocale(LC_CTYPE, nullptr)).toLower();
    if (locale.startsWith("zh_tw")) return QStringLiteral("Noto Sans CJK TC");
    if (locale.startsWith("zh_hk") || locale.startsWith("zh_mo")) return QStringLiteral("Noto Sans CJK HK");
    if (locale.startsWith("zh")) return QStringLiteral("Noto Sans CJK SC");
    if (locale.startsWith("ja")) return QStringLiteral("Noto Sans CJK JP");
    if (locale.startsWith("ko")) return QStringLiteral("Noto Sans CJK KR");
    return QString();
}

// Han characters take the forms of the book's language, not the fallback of
// the locale (under LANG=C a Japanese face, with other forms of 门 直 骨 令
// 写 and a centred "："): its Noto CJK face, then the other Chinese one. In a
// CJK locale the shaper's forms win, so that the text stays in the PDF. Each
// run of CJK text names them itself (after its own face, if it has one): Qt
// keeps one fallback list per first family, and a Latin face keeps Latin
// text, whose digits a CJK face shapes into glyphs no character maps to.
void PreferFaces(QTextDocument& doc, const QString& language) {
    const QString simplified = QStringLiteral("Noto Sans CJK SC"), traditional = QStringLiteral("Noto Sans CJK TC");
    QStringList faces = language == QLatin1String("zh-TW") ? QStringList{traditional, simplified}
                                                           : QStringList{simplified, traditional};
    if (const QString imposed = ImposedFace(); !imposed.isEmpty()) {
        faces.removeAll(imposed);
        faces.prepend(imposed);
    }
    QFont font = doc.defaultFont();
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans")} + faces);
    doc.setDefaultFont(font);
    struct Run {
        int position, length;
        QStringList families;
    };
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) continue;
            QStringList families = f.charFormat().fontFamilies().toStringList();
            for (const QString& face : faces)
                if (!families.contains(face)) families << face;
            const QString text = f.text();
            for (qsizetype i = 0; i < text.size();) {
                // CJK text: the radicals' block and all above it (surrogates too).
                auto cjk = [&](qsizetype at) { return text[at].unicode() >= 0x2E80; };
                if (!cjk(i)) {
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < text.size() && cjk(end)) ++end;
                runs.push_back({f.position() + int(i), int(end - i), families});
                i = end;
            }
        }
    // One edit: the layout hears of the change once, not once a run.
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const Run& r : runs) {
        c.setPosition(r.position);
        c.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamilies(r.families);
        c.mergeCharFormat(format);
    }
    c.endEditBlock();
}

}  // namespace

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
        const Bytes data = context.session->Document().ReadAttachmentData(a);
        return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    } catch (const QbxError&) {
        return {};
    }
}

}  // namespace

PdfBook::PdfBook(const QString& path) : path_(path), draft_(path + QStringLiteral(".draft")) {}

PdfBook::~PdfBook() {
    if (painter_ && painter_->isActive()) painter_->end();
    painter_.reset();
    writer_.reset();
    QFile::remove(draft_);
}

qreal PdfBook::Points(qreal points) const { return points * writer_->resolution() / 72.0; }

void PdfBook::Begin(const BookInfo& info, const std::vector<PlannedNode>&, const BookContext& context) {
    info_ = info;
    context_ = context;
    writer_ = std::make_unique<QPdfWriter>(draft_);
    writer_->setPageSize(QPageSize(QPageSize::A4));
    writer_->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer_->setResolution(300);
    writer_->setTitle(info.title);
    writer_->setCreator(QStringLiteral("Quirebox"));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get()))
        throw ConversionError::CannotWrite(path_, QStringLiteral("cannot start the PDF"));
    // The text takes the page but for a band at its foot for the page number.
    const QRectF page = writer_->pageLayout().paintRectPixels(writer_->resolution());
    text_ = QRectF(page.topLeft(), QSizeF(page.width(), page.height() - Points(24)));
    TitlePage();
}

// The first page: the book's title, and under it its author and dates.
void PdfBook::TitlePage() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(text_.height() / 4);
    QTextCharFormat title;
    title.setFontPointSize(26);
    title.setFontWeight(QFont::Bold);
    c.setBlockFormat(centred);
    c.insertText(info_.title, title);
    centred.setTopMargin(Points(18));
    QTextCharFormat small;
    small.setFontPointSize(12);
    small.setForeground(QColor(0x55, 0x55, 0x55));
    const QString dates = info_.built.isEmpty() || info_.edited.isEmpty() || info_.built == info_.edited
                              ? (info_.edited.isEmpty() ? info_.built : info_.edited)
                              : info_.built + QStringLiteral(" – ") + info_.edited;
    for (const QString& line : {info_.author, dates}) {
        if (line.isEmpty()) continue;
        c.insertBlock(centred);
        c.insertText(line, small);
    }
    PreferFaces(doc, info_.language);
    shown_.Add(doc.toPlainText());
    Paint(doc, false);
}

void PdfBook::Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    Heading heading{node.number + u' ' + node.title, QString(), false, node.depth, outline_.size()};
    if (!damage.isEmpty()) {
        heading.under = DamageNotice(damage);
        heading.damaged = true;
    } else if (!content) {
        heading.under = Word(info_, BookWord::Protected);
    } else {
        heading.under = PropertiesLine(*content);
    }
    outline_.push_back({heading.text, node.depth, -1});
    pending_.push_back(heading);
    const bool body = content && damage.isEmpty() && content->hasBody;
    const bool attachments = content && damage.isEmpty() && !content->attachments.empty();
    // A heading without an article of its own (a folder, a protected or
    // damaged node) flows into the next article instead of taking a page.
    if (!body && !attachments) return;

    QTextDocument doc;
    if (body) LoadBody(doc, content->body, info_.encoding);
    if (attachments) AddAttachments(doc, node, *content);
    CollapseBlankRuns(doc, 3);
    ConvertRuns(doc, info_.script);
    CollapseTableBorders(doc.rootFrame());
    SpaceCaptions(doc, Points(6));
    PlaceHeadings(doc);
    PreferFaces(doc, info_.language);
    shown_.Add(doc.toPlainText());
    Paint(doc, true);
}

// The node's web page as text with its pictures, then the list of its files.
void PdfBook::AddAttachments(QTextDocument& doc, const PlannedNode& node, const ArticleContent& content) {
    std::vector<QString> names;
    for (const AttachmentEntry& a : content.attachments) names.push_back(DecodeDocumentText(info_.encoding, a.Name));
    QTextCharFormat small;
    small.setFontPointSize(9);
    small.setForeground(QColor(0x66, 0x66, 0x66));
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    if (const int web = WebPageAttachment(names); web >= 0) {
        const QByteArray html = SmallAttachment(context_, content.attachments[size_t(web)], int64_t{8} << 20);
        if (!html.isEmpty()) {
            int pictures = 0;
            const SafePage page =
                SanitizeWebPage(html, IconvNameOf(info_.encoding), [&](const QString& href, bool picture) {
                    const int i = LinkedAttachment(href, names);
                    if (!picture || i < 0 || i == web) return QString();
                    QByteArray bytes = SmallAttachment(context_, content.attachments[size_t(i)], int64_t{16} << 20);
                    QBuffer buffer(&bytes);
                    QImageReader reader(&buffer);
                    QImage image = reader.read();
                    if (image.isNull()) return QString();
                    // Never wider than the text: the page's own size, else the column.
                    const qreal scale = writer_->resolution() / 96.0;
                    if (image.width() * scale > text_.width())
                        image = image.scaledToWidth(int(text_.width() / scale), Qt::SmoothTransformation);
                    const QString name = QStringLiteral("page-picture-%1-%2").arg(node.node).arg(++pictures);
                    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
                    return name;
                });
            QTextCharFormat title;
            title.setFontWeight(QFont::Bold);
            title.setFontPointSize(12);
            QTextBlockFormat spaced;
            spaced.setTopMargin(Points(12));
            end.insertBlock(spaced);
            end.insertText(Word(info_, BookWord::WebPage) + (page.title.isEmpty() ? names[size_t(web)] : page.title),
                           title);
            end.insertBlock(QTextBlockFormat(), QTextCharFormat());
            end.insertHtml(page.body);
        }
    }
    for (size_t i = 0; i < content.attachments.size(); ++i) {
        end.insertBlock(QTextBlockFormat());
        end.insertText(Word(info_, BookWord::Attachments) + QStringLiteral("：") + names[i], small);
    }
}

// The waiting headings go first, each keeping its own place on the line:
// the body's first paragraph moves down with its format.
void PdfBook::PlaceHeadings(QTextDocument& doc) {
    QTextCursor top(&doc);
    top.movePosition(QTextCursor::Start);
    top.insertBlock(top.blockFormat(), top.charFormat());
    top.movePosition(QTextCursor::Start);
    bool first = true;
    for (const Heading& h : pending_) {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignLeft);
        block.setTopMargin(first ? 0 : Points(14));
        block.setBottomMargin(Points(4));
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
        under.setBottomMargin(Points(6));
        QTextCharFormat small;
        small.setFontPointSize(9);
        small.setForeground(h.damaged ? QColor(0xAA, 0, 0) : QColor(0x66, 0x66, 0x66));
        top.insertBlock(under);
        top.insertText(h.under, small);
    }
    // The headings begin on the page the article's first page will be.
    for (const Heading& h : pending_) outline_[h.mark].page = pages_;
    pending_.clear();
}

// Lays `doc` out into pages, each with its number at the foot when `numbered`.
void PdfBook::Paint(QTextDocument& doc, bool numbered) {
    // The layout is made only now: every change to a document that has one
    // lays it out again, and an article takes many changes to put together.
    // Each line is shaped once: drawing uses what the layout shaped (a
    // block's layout otherwise drops its glyphs when laid out).
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) b.layout()->setCacheEnabled(true);
    doc.documentLayout()->setPaintDevice(writer_.get());
    doc.setPageSize(text_.size());
    const int count = doc.pageCount();
    for (int p = 0; p < count; ++p) {
        // A long article is many pages: a cancel is heard between them.
        if (context_.keepGoing && !context_.keepGoing()) return;
        if (pages_ > 0 && !writer_->newPage())
            throw ConversionError::CannotWrite(path_, QStringLiteral("cannot add a page"));
        ++pages_;
        painter_->save();
        painter_->translate(0, -p * text_.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, p * text_.height(), text_.width(), text_.height());
        painter_->setClipRect(context.clip);
        doc.documentLayout()->draw(painter_.get(), context);
        painter_->restore();
        if (numbered) {
            painter_->save();
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(9);
            painter_->setFont(font);
            painter_->setPen(QColor(0x66, 0x66, 0x66));
            const QString number = QString::number(pages_);
            painter_->drawText(QRectF(0, text_.height(), text_.width(), Points(24)), Qt::AlignCenter, number);
            shown_.Add(number);
            painter_->restore();
        }
    }
}

void PdfBook::Finish() {
    // Headings at the end, with no article after them, share a page.
    if (!pending_.empty()) {
        QTextDocument doc;
        PlaceHeadings(doc);
        PreferFaces(doc, info_.language);
        shown_.Add(doc.toPlainText());
        Paint(doc, true);
    }
    painter_->end();
    painter_.reset();
    writer_.reset();
    std::vector<std::pair<QString, std::pair<int, int>>> marks;
    for (const Mark& m : outline_) marks.push_back({m.title, {m.depth, std::max(m.page, 0)}});
    FinishPdf(draft_, path_, marks, info_, shown_);
    QFile::remove(draft_);
}

}  // namespace qbx
