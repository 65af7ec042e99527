#include "PdfTextMaps.h"

#include <malloc.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BookWriter.h"
#include "ConversionError.h"
#include "PdfAssembly.h"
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

// The fonts' text maps that change, by object: each with the characters shown.
std::map<QPDFObjGen, QByteArray> UnifiedTextMaps(QPDF& pdf, const ShownText& shown) {
    std::map<QPDFObjGen, QByteArray> unified;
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
        if (after != before) unified[map.getObjGen()] = after;
    }
    return unified;
}

}  // namespace

void FinishPdf(const std::vector<PdfLaneFile>& lanes, const std::vector<PdfRun>& runs, const QString& to,
               const std::vector<PdfMark>& marks, const BookInfo& info) {
    // The lanes' threads are gone, but their heaps keep what they freed:
    // handed back, it is not counted again on top of what follows.
    malloc_trim(0);
    // Each lane's pages and text maps, read one lane at a time: its fonts
    // are its own subsets, numbered as its pages drew them.
    std::vector<PdfLaneParts> parts;
    for (const PdfLaneFile& lane : lanes) {
        PdfLaneParts& part = parts.emplace_back();
        part.path = lane.path;
        try {
            const QByteArray name = QFile::encodeName(lane.path);
            QPDF pdf;
            pdf.processFile(name.constData());
            for (const auto& [object, map] : UnifiedTextMaps(pdf, *lane.shown)) part.streams[object.getObj()] = map;
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
                const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
                const QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
                part.pages.push_back({page.getObjectHandle().getObjectID(),
                                      resources.isIndirect() ? resources.getObjectID() : 0,
                                      QRectF(box.llx, box.lly, box.urx - box.llx, box.ury - box.lly)});
            }
        } catch (const std::exception& e) {
            throw ConversionError::CannotWrite(to, QString::fromLocal8Bit(e.what()));
        }
        malloc_trim(0);
    }
    std::vector<PdfBookPage> pages;
    std::vector<int> firstPageOfRun;
    for (const PdfRun& run : runs) {
        firstPageOfRun.push_back(int(pages.size()));
        if (run.lane < 0 || size_t(run.lane) >= parts.size()) continue;
        const int count = int(parts[size_t(run.lane)].pages.size());
        for (int p = run.first; p < run.first + run.count && p < count; ++p) pages.push_back({run.lane, p});
    }
    std::vector<PdfOutlineEntry> outline;
    for (const PdfMark& mark : marks)
        outline.push_back({mark.title, mark.depth,
                           mark.run < firstPageOfRun.size() ? firstPageOfRun[mark.run] : int(pages.size()) - 1});
    AssemblePdf(parts, pages, outline, {info.title, info.author, info.language}, to);
}

void UnifyPdfText(const QString& path, const QString& shownText) {
    std::shared_ptr<Buffer> unified;
    try {
        const QByteArray name = QFile::encodeName(path);
        QPDF pdf;
        pdf.processFile(name.constData());
        ShownText shown;
        shown.Add(shownText);
        for (const auto& [object, map] : UnifiedTextMaps(pdf, shown))
            pdf.getObjectByObjGen(object).replaceStreamData(map.toStdString(), QPDFObjectHandle::newNull(),
                                                            QPDFObjectHandle::newNull());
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
