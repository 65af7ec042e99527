// A book as PDF: each node a section starting on a new page, laid out by
// Qt's text engine (fonts embedded, text that extracts), and a PDF outline
// (bookmarks) that mirrors the tree. Qt's PDF writer makes no outline, so
// qpdf adds it to the finished pages: a maintained library that edits PDF
// structure, where Qt already lays out the pages and embeds the CJK fonts.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "BookWriter.h"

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
};

// A font's ToUnicode map with the Kangxi and CJK radicals among the text it
// maps to replaced by the ideographs they stand for: CJK fonts draw 白 and
// the radical ⽩ with one glyph, and a map that names the radical makes the
// PDF's text unsearchable for the common character.
QByteArray UnifyRadicals(const QByteArray& cmap);

// Completes the PDF at `from` into `to`: an outline of `marks` (in order,
// with their depth and 0-based page), the author and language Qt's writer
// cannot set, and text maps without radicals. Raises ConversionError.
void FinishPdf(const QString& from, const QString& to,
               const std::vector<std::pair<QString, std::pair<int, int>>>& marks, const BookInfo& info);

}  // namespace qbx
