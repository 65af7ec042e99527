// A book as PDF: each node a section starting on a new page, laid out by
// Qt's text engine (fonts embedded, text that extracts), and a PDF outline
// (bookmarks) that mirrors the tree. Qt's PDF writer makes no outline, so
// qpdf adds it to the finished pages: a maintained library that edits PDF
// structure, where Qt already lays out the pages and embeds the CJK fonts.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "BookWriter.h"
#include "SharedGlyphs.h"

class QPainter;
class QPdfWriter;

namespace qbx {

class PdfBook : public BookWriter {
public:
    explicit PdfBook(const QString& path);
    ~PdfBook() override;
    void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) override;
    void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) override;
    void Finish() override;

private:
    QString path_, draft_;
    BookInfo info_;
    std::function<bool()> keepGoing_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    int pages_ = 0;  // pages begun so far
    struct Mark {
        QString title;
        int depth;
        int page;
    };
    std::vector<Mark> outline_;
    ShownText shown_;  // every character the pages show
};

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
