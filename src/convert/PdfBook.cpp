#include "PdfBook.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "BookText.h"
#include "ConversionError.h"
#include "text/CodePageText.h"
#include "text/ContentLoader.h"

namespace qbx {

PdfBook::PdfBook(const QString& path) : path_(path), draft_(path + QStringLiteral(".draft")) {}

PdfBook::~PdfBook() {
    if (painter_ && painter_->isActive()) painter_->end();
    painter_.reset();
    writer_.reset();
    QFile::remove(draft_);
}

void PdfBook::Begin(const BookInfo& info, const std::vector<PlannedNode>&, const BookContext& context) {
    info_ = info;
    keepGoing_ = context.keepGoing;
    writer_ = std::make_unique<QPdfWriter>(draft_);
    writer_->setPageSize(QPageSize(QPageSize::A4));
    writer_->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer_->setResolution(300);
    writer_->setTitle(info.title);
    writer_->setCreator(QStringLiteral("Quirebox"));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get()))
        throw ConversionError::CannotWrite(path_, QStringLiteral("cannot start the PDF"));
}

void PdfBook::Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(writer_.get());
    if (content && content->hasBody && damage.isEmpty()) {
        LoadBody(doc, content->body, info_.encoding);
        if (info_.script != ChineseScript::Stored) {
            // The text in the book's script, each run keeping its format;
            // changed from the end, so the places found stay right.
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
                    const QString shown = ConvertScript(info_.script, f.text());
                    if (shown != f.text()) runs.push_back({f.position(), f.length(), f.charFormat(), shown});
                }
            for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
                QTextCursor c(&doc);
                c.setPosition(r->position);
                c.setPosition(r->position + r->length, QTextCursor::KeepAnchor);
                c.insertText(r->shown, r->format);
            }
        }
    }
    // The heading and the properties line (or the notice) go first.
    QTextCursor top(&doc);
    top.movePosition(QTextCursor::Start);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(16);
    QTextCharFormat small;
    small.setFontPointSize(9);
    small.setForeground(damage.isEmpty() ? QColor(0x66, 0x66, 0x66) : QColor(0xAA, 0, 0));
    top.insertText(node.number + u' ' + node.title, heading);
    const QString under = !damage.isEmpty() ? DamageNotice(damage) : content ? PropertiesLine(*content) : QString();
    if (!under.isEmpty()) {
        top.insertBlock();
        top.insertText(under, small);
    }
    top.insertBlock();
    top.setCharFormat(QTextCharFormat());
    if (content && damage.isEmpty() && !content->attachments.empty()) {
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        for (const AttachmentEntry& a : content->attachments) {
            end.insertBlock();
            end.insertText(Word(info_, BookWord::Attachments) + QStringLiteral("：") +
                               ConvertScript(info_.script, DecodeDocumentText(info_.encoding, a.Name)),
                           small);
        }
    }

    // Each section starts on a page of its own, laid out into pages by Qt.
    const QRectF page = writer_->pageLayout().paintRectPixels(writer_->resolution());
    doc.setPageSize(page.size());
    const int count = doc.pageCount();
    outline_.push_back({node.number + u' ' + node.title, node.depth, pages_});
    for (int p = 0; p < count; ++p) {
        // A long article is many pages: a cancel is heard between them.
        if (keepGoing_ && !keepGoing_()) return;
        if (pages_ > 0 && !writer_->newPage())
            throw ConversionError::CannotWrite(path_, QStringLiteral("cannot add a page"));
        ++pages_;
        painter_->save();
        painter_->translate(0, -p * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, p * page.height(), page.width(), page.height());
        painter_->setClipRect(context.clip);
        doc.documentLayout()->draw(painter_.get(), context);
        painter_->restore();
    }
}

void PdfBook::Finish() {
    if (pages_ == 0) ++pages_;  // an empty document is one blank page
    painter_->end();
    painter_.reset();
    writer_.reset();
    std::vector<std::pair<QString, std::pair<int, int>>> marks;
    for (const Mark& m : outline_) marks.push_back({m.title, {m.depth, m.page}});
    FinishPdf(draft_, path_, marks, info_);
    QFile::remove(draft_);
}

namespace {

// One hex code of a map's target text, with its radical unified.
QByteArray Unified(const QByteArray& hex) {
    if (hex.size() != 4) return hex;
    bool ok = false;
    const uint code = hex.toUInt(&ok, 16);
    if (!ok || code < 0x2E80 || code > 0x2FDF) return hex;
    const QString ideograph = QString(QChar(char16_t(code))).normalized(QString::NormalizationForm_KC);
    if (ideograph.size() != 1 || ideograph[0].unicode() == code) return hex;
    return QByteArray::number(ideograph[0].unicode(), 16).rightJustified(4, '0').toUpper();
}

}  // namespace

QByteArray UnifyRadicals(const QByteArray& cmap) {
    QByteArray out;
    bool ranges = false, chars = false;
    for (const QByteArray& line : cmap.split('\n')) {
        if (line.contains("beginbfrange")) ranges = true;
        if (line.contains("endbfrange")) ranges = false;
        if (line.contains("beginbfchar")) chars = true;
        if (line.contains("endbfchar")) chars = false;
        QByteArray written = line;
        if ((ranges || chars) && line.startsWith('<')) {
            // The first code (or, in a range, the first two) is the glyph; the rest is text.
            written.clear();
            int codes = 0;
            for (qsizetype i = 0; i < line.size();) {
                if (line[i] != '<') {
                    written += line[i++];
                    continue;
                }
                const qsizetype close = line.indexOf('>', i);
                if (close < 0) {
                    written += line.mid(i);
                    break;
                }
                const QByteArray hex = line.mid(i + 1, close - i - 1);
                written += '<' + (++codes > (ranges ? 2 : 1) ? Unified(hex) : hex) + '>';
                i = close + 1;
            }
        }
        out += written + '\n';
    }
    out.chop(1);
    return out;
}

void FinishPdf(const QString& from, const QString& to,
               const std::vector<std::pair<QString, std::pair<int, int>>>& marks, const BookInfo& info) {
    try {
        // qpdf keeps the names it is given: they live as long as it does.
        const QByteArray fromName = QFile::encodeName(from), toName = QFile::encodeName(to);
        QPDF pdf;
        pdf.processFile(fromName.constData());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
        // The open branches of the outline, and the last child of each.
        struct Open {
            QPDFObjectHandle item, last;
            int count = 0;
        };
        std::vector<Open> open{{outlines, QPDFObjectHandle::newNull(), 0}};
        auto close = [&] {
            Open& o = open.back();
            if (o.count > 0) o.item.replaceKey("/Count", QPDFObjectHandle::newInteger(o.count));
            open.pop_back();
        };
        auto add = [&](size_t i, bool branch) {
            const auto& [title, where] = marks[i];
            const int page = where.second;
            Open& parent = open.back();
            QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
            item.replaceKey("/Parent", parent.item);
            if (!pages.empty()) {
                const size_t p = std::min<size_t>(size_t(std::max(page, 0)), pages.size() - 1);
                item.replaceKey("/Dest", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                             pages[p].getObjectHandle(), QPDFObjectHandle::newName("/Fit")}));
            }
            if (parent.last.isNull()) {
                parent.item.replaceKey("/First", item);
            } else {
                parent.last.replaceKey("/Next", item);
                item.replaceKey("/Prev", parent.last);
            }
            parent.item.replaceKey("/Last", item);
            parent.last = item;
            ++parent.count;
            if (branch) open.push_back({item, QPDFObjectHandle::newNull(), 0});
        };
        WalkContents(
            marks.size(), [&](size_t i) { return marks[i].second.first; }, add, close);
        if (open.back().count > 0) outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(open.back().count));
        // Text maps that name radicals name their ideographs instead.
        for (QPDFObjectHandle object : pdf.getAllObjects()) {
            if (!object.isDictionary() || !object.hasKey("/ToUnicode")) continue;
            QPDFObjectHandle map = object.getKey("/ToUnicode");
            if (!map.isStream()) continue;
            const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
            const QByteArray before(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
            const QByteArray after = UnifyRadicals(before);
            if (after != before)
                map.replaceStreamData(after.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        }
        pdf.getRoot().replaceKey("/Outlines", outlines);
        pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        pdf.getRoot().replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(info.language.toStdString()));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle about = trailer.getKey("/Info");
        if (!about.isDictionary()) {
            about = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", about);
        }
        if (!info.author.isEmpty())
            about.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author.toStdString()));
        QPDFWriter writer(pdf, toName.constData());
        writer.write();
    } catch (const std::exception& e) {
        throw ConversionError::CannotWrite(to, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace qbx
