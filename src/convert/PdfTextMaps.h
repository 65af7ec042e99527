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

// Completes the PDF at `from` into `to`: an outline of `marks` (in order,
// with their depth and 0-based page), the author and language Qt's writer
// cannot set, and text maps that name the characters of `shown` (every
// character the pages show), those beyond the first plane too. Raises
// ConversionError.
void FinishPdf(const QString& from, const QString& to,
               const std::vector<std::pair<QString, std::pair<int, int>>>& marks, const BookInfo& info,
               const ShownText& shown);

// The same fix-up for a PDF printed through QPrinter, done in place;
// `shownText` is the text printed. Raises ConversionError.
void UnifyPdfText(const QString& path, const QString& shownText);

}  // namespace qbx
