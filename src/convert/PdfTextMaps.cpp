#include "PdfTextMaps.h"

#include <malloc.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BookWriter.h"
#include "ConversionError.h"
#include "RadicalTable.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "text/TextShaping.h"

namespace qbx {

namespace {

// A map entry's text (UTF-16 in hex) with its radicals and strokes unified;
// `changed` tells whether any was.
QByteArray Unified(const QByteArray& hex, const TextOfGlyph& resolve, bool* changed) {
    if (hex.isEmpty() || hex.size() % 4) return hex;
    QString text;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const uint unit = hex.mid(i, 4).toUInt(&ok, 16);
        if (!ok) return hex;
        text += QChar(char16_t(unit));
    }
    QString unified;
    bool any = false;
    for (const char32_t code : text.toUcs4()) {
        // A Latin ligature (the shaper draws "fi" as one glyph) stands for its letters.
        if (code >= 0xFB00 && code <= 0xFB06) {
            unified += QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KC);
            any = true;
            continue;
        }
        char32_t shown = resolve ? resolve(code) : 0;
        if (!shown) shown = UnifiedIdeograph(code);
        if (!shown) shown = code;
        any = any || shown != code;
        unified += QString::fromUcs4(&shown, 1);
    }
    if (!any) return hex;
    *changed = true;
    QByteArray out;
    for (const QChar unit : unified) out += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The hex strings of a map line, in order.
QList<QByteArray> HexCodes(const QByteArray& line) {
    QList<QByteArray> codes;
    for (qsizetype open = line.indexOf('<'); open >= 0; open = line.indexOf('<', open + 1)) {
        const qsizetype close = line.indexOf('>', open);
        if (close < 0) break;
        codes << line.mid(open + 1, close - open - 1);
        open = close;
    }
    return codes;
}

QByteArray Joined(const QList<QByteArray>& codes) {
    QByteArray out;
    for (const QByteArray& code : codes) out += (out.isEmpty() ? "<" : " <") + code + '>';
    return out;
}

// Each line of a ToUnicode map with whether it is a mapping of a bfrange
// section (`range`), a mapping of a bfchar section, or neither (`mapping`
// false: section keywords, headers and the like).
void ForEachMapLine(const QByteArray& cmap,
                    const std::function<void(const QByteArray& line, bool mapping, bool range)>& visit) {
    bool ranges = false, chars = false;
    for (const QByteArray& line : cmap.split('\n')) {
        if (line.contains("beginbfrange")) ranges = true;
        if (line.contains("endbfrange")) ranges = false;
        if (line.contains("beginbfchar")) chars = true;
        if (line.contains("endbfchar")) chars = false;
        visit(line, (ranges || chars) && line.startsWith('<'), ranges);
    }
}

// One line of a bfchar ("<glyph> <text>") or bfrange section ("<first>
// <last> <text>" for text that counts up with the glyph, or "<first> <last>
// [<text> ...]"), its text unified; the line as it was when nothing changed.
QByteArray UnifiedLine(const QByteArray& line, bool range, const TextOfGlyph& resolve) {
    QList<QByteArray> codes = HexCodes(line);
    bool changed = false;
    if (!range) {
        if (codes.size() != 2) return line;
        codes[1] = Unified(codes[1], resolve, &changed);
        return changed ? Joined(codes) : line;
    }
    if (codes.size() < 3) return line;
    const QList<QByteArray> glyphs = codes.mid(0, 2);
    QList<QByteArray> texts = codes.mid(2);
    if (!line.contains('[')) {
        // Counting text becomes a list once any code in it is a radical.
        bool ok = false, okFirst = false, okLast = false;
        const uint first = glyphs[0].toUInt(&okFirst, 16), last = glyphs[1].toUInt(&okLast, 16);
        const uint start = texts[0].toUInt(&ok, 16);
        if (texts.size() != 1 || texts[0].size() != 4 || !ok || !okFirst || !okLast || last < first ||
            last - first > 0xFF)
            return line;
        texts.clear();
        for (uint code = start; code <= start + (last - first); ++code)
            texts << QByteArray::number(code, 16).rightJustified(4, '0').toUpper();
    }
    for (QByteArray& text : texts) text = Unified(text, resolve, &changed);
    return changed ? Joined(glyphs) + " [" + Joined(texts) + ']' : line;
}

}  // namespace

QByteArray UnifyRadicals(const QByteArray& cmap, const TextOfGlyph& resolve) {
    QByteArray out;
    ForEachMapLine(cmap, [&](const QByteArray& line, bool mapping, bool range) {
        out += (mapping ? UnifiedLine(line, range, resolve) : line) + '\n';
    });
    out.chop(1);
    return out;
}

namespace {

// The glyph codes a font's ToUnicode map names.
std::set<uint> MappedCodes(const QByteArray& cmap) {
    std::set<uint> mapped;
    ForEachMapLine(cmap, [&](const QByteArray& line, bool mapping, bool range) {
        const QList<QByteArray> codes = mapping ? HexCodes(line) : QList<QByteArray>();
        if (codes.size() < 2) return;
        const uint first = codes[0].toUInt(nullptr, 16), last = range ? codes[1].toUInt(nullptr, 16) : first;
        for (uint code = first; code <= last && code <= 0xFFFF; ++code) mapped.insert(code);
    });
    return mapped;
}

// The highest glyph code of a CID font: its embedded TrueType font's glyph
// count ("maxp") less one; 0 when not known.
uint HighestCode(QPDFObjectHandle font) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1) return 0;
    QPDFObjectHandle file = descendants.getArrayItem(0).getKey("/FontDescriptor").getKey("/FontFile2");
    if (!file.isStream()) return 0;
    const std::shared_ptr<Buffer> data = file.getStreamData(qpdf_dl_generalized);
    const auto* bytes = data->getBuffer();
    const size_t size = data->getSize();
    auto u16 = [&](size_t at) { return at + 2 <= size ? uint(bytes[at]) << 8 | bytes[at + 1] : 0u; };
    auto u32 = [&](size_t at) { return at + 4 <= size ? u16(at) << 16 | u16(at + 2) : 0u; };
    for (uint table = 0, tables = u16(4); table < tables; ++table) {
        const size_t record = 12 + 16 * size_t(table);
        if (record + 16 > size) break;
        if (std::memcmp(bytes + record, "maxp", 4) != 0) continue;
        const uint glyphs = u16(size_t(u32(record + 8)) + 4);
        return glyphs > 0 ? std::min(glyphs - 1, 0xFFFFu) : 0;
    }
    return 0;
}

// Text for the glyphs Qt's writer left without: it names a glyph only by a
// character of the first plane, and numbers glyphs as they are first drawn,
// so the unnamed ones stand for the characters beyond that plane the font
// draws, in the order they first appear. Only when the counts agree.
QByteArray NameUnnamed(const QByteArray& cmap, uint highest, const std::vector<char32_t>& beyond) {
    if (beyond.empty() || highest == 0) return cmap;
    const std::set<uint> mapped = MappedCodes(cmap);
    std::vector<uint> unnamed;
    for (uint code = 1; code <= highest; ++code)
        if (!mapped.count(code)) unnamed.push_back(code);
    const qsizetype end = cmap.lastIndexOf("endcmap");
    if (unnamed.size() != beyond.size() || end < 0) return cmap;
    QByteArray names = QByteArray::number(qsizetype(unnamed.size())) + " beginbfchar\n";
    for (size_t i = 0; i < unnamed.size(); ++i) {
        const QString text = QString::fromUcs4(&beyond[i], 1);
        names += '<' + QByteArray::number(unnamed[i], 16).rightJustified(4, '0').toUpper() + "> <";
        for (const QChar unit : text) names += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
        names += ">\n";
    }
    names += "endbfchar\n";
    return cmap.left(end) + names + cmap.mid(end);
}

// Text maps name the characters shown, not others their glyphs also draw.
// The fonts the pages use, each once: read through the pages' resources,
// which pages share, instead of parsing every object of a large file.
std::vector<QPDFObjectHandle> PageFonts(QPDF& pdf) {
    std::vector<QPDFObjectHandle> fonts;
    std::set<QPDFObjGen> seenResources, seenFonts;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!resources.isDictionary()) continue;
        if (resources.isIndirect() && !seenResources.insert(resources.getObjGen()).second) continue;
        QPDFObjectHandle dictionary = resources.getKey("/Font");
        if (!dictionary.isDictionary()) continue;
        for (const std::string& key : dictionary.getKeys()) {
            QPDFObjectHandle font = dictionary.getKey(key);
            if (!font.isDictionary() || (font.isIndirect() && !seenFonts.insert(font.getObjGen()).second)) continue;
            fonts.push_back(font);
        }
    }
    return fonts;
}

// The installed font's PostScript name: a subset's name starts with a tag
// ("ABCDEF+") its font does not have.
QByteArray FontName(QPDFObjectHandle font) {
    QByteArray name;
    if (font.getKey("/BaseFont").isName()) name = QByteArray::fromStdString(font.getKey("/BaseFont").getName()).mid(1);
    if (name.size() > 7 && name[6] == '+') name = name.mid(7);
    return name;
}

void UnifyTextMaps(QPDF& pdf, const ShownText& shown) {
    SharedGlyphs glyphs(shown);
    const std::vector<QPDFObjectHandle> fonts = PageFonts(pdf);
    // Han text asks for the fallback face last: it draws only what the
    // book's other fonts do not.
    std::vector<QByteArray> names;
    for (const QPDFObjectHandle& object : fonts) names.push_back(FontName(object));
    const QByteArray fallback = HanFallbackFace().toLatin1();
    for (QPDFObjectHandle object : fonts) {
        if (!object.hasKey("/ToUnicode")) continue;
        QPDFObjectHandle map = object.getKey("/ToUnicode");
        if (!map.isStream()) continue;
        const QByteArray font = FontName(object);
        const TextOfGlyph resolve = [&](char32_t code) {
            return shown.characters.count(code) ? code : glyphs.ShownTwin(font, code);
        };
        const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
        const QByteArray before(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
        QByteArray after = UnifyRadicals(before, resolve);
        if (!shown.beyondFirstPlane.empty())
            after = NameUnnamed(
                after, HighestCode(object),
                glyphs.BeyondFirstPlane(font, font.startsWith(fallback) ? names : std::vector<QByteArray>{}));
        if (after != before)
            map.replaceStreamData(after.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}

}  // namespace

namespace {

// The outline: one entry per mark, nested by depth, each leading to its page.
void AddOutline(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages, const std::vector<PdfMark>& marks,
                const std::vector<int>& firstPageOfRun) {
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
        const PdfMark& mark = marks[i];
        const int page = mark.run < firstPageOfRun.size() ? firstPageOfRun[mark.run] : int(pages.size()) - 1;
        Open& parent = open.back();
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(mark.title.toStdString()));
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
        marks.size(), [&](size_t i) { return marks[i].depth; }, add, close);
    if (open.back().count > 0) outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(open.back().count));
    pdf.getRoot().replaceKey("/Outlines", outlines);
    pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

// Each page after the title page gets its number, centred in the band at
// its foot: the lanes cannot know where their pages will fall.
void NumberPages(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages) {
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    // The page's own drawing leaves its coordinates changed: it goes inside
    // q ... Q, the q a stream all pages share (one each was a tenth of the
    // memory a long book is put together in).
    const QPDFObjectHandle save = QPDFObjectHandle::newStream(&pdf, "q\n");
    for (size_t i = 1; i < pages.size(); ++i) {
        QPDFPageObjectHelper page = pages[i];
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        const std::string number = std::to_string(i + 1);
        const double size = 9, width = 0.556 * size * double(number.size());  // Helvetica's digits
        // The band is the 24 points above the 20 mm margin at the foot.
        const double x = (box.llx + box.urx - width) / 2, y = box.lly + 20 / 25.4 * 72 + 9;
        char content[160];
        std::snprintf(content, sizeof content, "Q q BT /QbxPageNumber %g Tf 0.4 g %.2f %.2f Td (%s) Tj ET Q", size, x,
                      y, number.c_str());
        page.addPageContents(save, true);
        page.addPageContents(QPDFObjectHandle::newStream(&pdf, content), false);
        // Pages share their resources: the font goes in once, not into a copy for each page.
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) {
            fonts = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/Font", fonts);
        }
        fonts.replaceKey("/QbxPageNumber", font);
    }
}

}  // namespace

void FinishPdf(const std::vector<PdfLaneFile>& lanes, const std::vector<PdfRun>& runs, const QString& to,
               const std::vector<PdfMark>& marks, const BookInfo& info) {
    // The lanes' threads are gone, but their heaps keep what they freed:
    // handed back, it is not counted again on top of what qpdf takes.
    malloc_trim(0);
    try {
        // qpdf keeps the names it is given: they live as long as it does.
        std::vector<QByteArray> names;
        std::vector<std::unique_ptr<QPDF>> sources;
        std::vector<std::vector<QPDFPageObjectHelper>> lanePages;
        for (const PdfLaneFile& lane : lanes) {
            names.push_back(QFile::encodeName(lane.path));
            sources.push_back(std::make_unique<QPDF>());
            sources.back()->processFile(names.back().constData());
            // Each lane's fonts are its own subsets, numbered as its pages drew them.
            UnifyTextMaps(*sources.back(), *lane.shown);
            lanePages.push_back(QPDFPageDocumentHelper(*sources.back()).getAllPages());
        }
        // The first lane's file becomes the book: only the other lanes'
        // pages are copied into it, then the page tree lists all in order.
        QPDF& pdf = *sources.front();
        std::vector<QPDFObjectHandle> order;
        std::vector<int> firstPageOfRun;
        for (const PdfRun& run : runs) {
            firstPageOfRun.push_back(int(order.size()));
            if (run.lane < 0 || size_t(run.lane) >= lanePages.size()) continue;
            const auto& pages = lanePages[size_t(run.lane)];
            for (int p = run.first; p < run.first + run.count && p < int(pages.size()); ++p) {
                QPDFObjectHandle page = pages[size_t(p)].getObjectHandle();
                order.push_back(run.lane == 0 ? page : pdf.copyForeignObject(page));
            }
        }
        if (order.empty()) order.push_back(lanePages.front().front().getObjectHandle());  // at least a page
        QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
        for (QPDFObjectHandle& page : order) page.replaceKey("/Parent", tree);
        tree.replaceKey("/Kids", QPDFObjectHandle::newArray(order));
        tree.replaceKey("/Count", QPDFObjectHandle::newInteger(int64_t(order.size())));
        pdf.updateAllPagesCache();
        QPDFPageDocumentHelper book(pdf);
        const std::vector<QPDFPageObjectHelper> pages = book.getAllPages();
        NumberPages(pdf, pages);
        AddOutline(pdf, pages, marks, firstPageOfRun);
        pdf.getRoot().replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(info.language.toStdString()));
        QPDFObjectHandle about = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        pdf.getTrailer().replaceKey("/Info", about);
        about.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title.toStdString()));
        about.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Quirebox"));
        if (!info.author.isEmpty())
            about.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author.toStdString()));
        const QByteArray toName = QFile::encodeName(to);
        QPDFWriter writer(pdf, toName.constData());
        writer.write();
    } catch (const std::exception& e) {
        throw ConversionError::CannotWrite(to, QString::fromLocal8Bit(e.what()));
    }
}

void UnifyPdfText(const QString& path, const QString& shownText) {
    std::shared_ptr<Buffer> unified;
    try {
        const QByteArray name = QFile::encodeName(path);
        QPDF pdf;
        pdf.processFile(name.constData());
        ShownText shown;
        shown.Add(shownText);
        UnifyTextMaps(pdf, shown);
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        unified = writer.getBufferSharedPointer();
    } catch (const std::exception& e) {
        throw ConversionError::CannotWrite(path, QString::fromLocal8Bit(e.what()));
    }
    // In place of the file that was printed, through a link to it (the link
    // stays a link); on a full disk the print stays as it was.
    const QString printed = QFileInfo(path).canonicalFilePath();
    try {
        WriteFileSafely(QFile::encodeName(printed.isEmpty() ? path : printed).toStdString(), unified->getBuffer(),
                        unified->getSize());
    } catch (const QbxError& e) {
        throw ConversionError::CannotWrite(path, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace qbx
