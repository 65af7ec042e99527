// A book as PDF: a title page, then each article starting on a new page
// (the headings of folders before it flowing into it), numbered pages laid
// out by Qt's text engine (fonts embedded, text that extracts) on two
// threads, and a PDF outline (bookmarks) that mirrors the tree. Qt's PDF
// writer makes no outline: the book is put together from the lanes' files
// with one (PdfAssembly), qpdf reading their fonts' text maps, where Qt
// already lays out the pages and embeds the CJK fonts.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "BookWriter.h"
#include "PdfArticle.h"
#include "PdfTextMaps.h"

namespace qbx {

class PdfLane;

class PdfBook : public BookWriter {
public:
    explicit PdfBook(const QString& path);
    ~PdfBook() override;
    void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) override;
    void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) override;
    void Finish() override;

private:
    // Hands the next run of pages to the lane with the least work, waiting
    // while that one has enough queued; false when the book was cancelled.
    bool Post(PdfArticle article);
    bool Cancelled();

    QString path_;
    BookInfo info_;
    BookContext context_;
    PdfPageGeometry page_;
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<PdfLane>> lanes_;
    size_t runs_ = 0;                  // runs of pages posted
    std::vector<PdfHeading> pending_;  // headings waiting for an article to flow into
    std::vector<PdfMark> outline_;
};

}  // namespace qbx
