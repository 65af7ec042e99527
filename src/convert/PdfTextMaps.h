// What a finished PDF needs that Qt's writer cannot give it: text maps that
// name the characters shown, an outline, the author and the language.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "SharedGlyphs.h"

namespace qbx {

struct BookInfo;

// The character a glyph's text `code` stands for, or 0 when not known.
using TextOfGlyph = std::function<char32_t(char32_t code)>;

// A font's ToUnicode map naming the characters its glyphs show. Qt's writer
// names a glyph by the lowest character the font draws with it, and CJK
// fonts draw 风 and the radical ⻛, 白 and ⽩, 户 and 戶 with one glyph: a
// PDF reader's Find would miss the character on the page. Each text goes
// through `resolve` first; a CJK radical (Kangxi, Supplement) or stroke it
// leaves becomes the ideograph it looks the same as.
QByteArray UnifyRadicals(const QByteArray& cmap, const TextOfGlyph& resolve = {});

// A heading in the outline: its depth, and the run of pages it begins.
struct PdfMark {
    QString title;
    int depth = 0;
    size_t run = 0;
};
// A lane's file and every character its pages show.
struct PdfLaneFile {
    QString path;
    const ShownText* shown = nullptr;
};
// Where a run of the book's pages is: its lane, first page there and count.
struct PdfRun {
    int lane = -1;
    int first = 0, count = 0;
};

// Puts the book together at `to`: the runs' pages in order from the lanes'
// files, numbered after the first; an outline of `marks`; the title, author
// and language Qt's writer cannot set; and text maps that name the
// characters shown, those beyond the first plane too. qpdf reads each lane
// in turn; the book is copied from them object by object. Raises ConversionError.
void FinishPdf(const std::vector<PdfLaneFile>& lanes, const std::vector<PdfRun>& runs, const QString& to,
               const std::vector<PdfMark>& marks, const BookInfo& info);

// The same fix-up for a PDF printed through QPrinter, done in place;
// `shownText` is the text printed. Raises ConversionError.
void UnifyPdfText(const QString& path, const QString& shownText);

}  // namespace qbx
