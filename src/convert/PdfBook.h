// A book as PDF: a title page, then each article starting on a new page
// (the headings of folders before it flowing into it), numbered pages laid
// out by Qt's text engine (fonts embedded, text that extracts), and a PDF
// outline (bookmarks) that mirrors the tree. Qt's PDF writer makes no outline, so
// qpdf adds it to the finished pages: a maintained library that edits PDF
// structure, where Qt already lays out the pages and embeds the CJK fonts.
#pragma once

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "BookWriter.h"
#include "PdfTextMaps.h"
#include "SharedGlyphs.h"

class QPainter;
class QPdfWriter;
class QTextDocument;

namespace qbx {

class PdfBook : public BookWriter {
public:
    explicit PdfBook(const QString& path);
    ~PdfBook() override;
    void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) override;
    void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) override;
    void Finish() override;

private:
    // A heading waiting for the article it flows into.
    struct Heading {
        QString text, under;  // "1.2 Title"; the properties line or a notice
        bool damaged = false;
        int depth = 0;
        size_t mark = 0;  // its entry in the outline
    };
    qreal Points(qreal points) const;  // in the writer's pixels
    void TitlePage();
    void AddAttachments(QTextDocument& doc, const PlannedNode& node, const ArticleContent& content);
    void PlaceHeadings(QTextDocument& doc);
    void Paint(QTextDocument& doc, bool numbered);

    QString path_, draft_;
    BookInfo info_;
    BookContext context_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    QRectF text_;    // the text's part of a page, in the writer's pixels
    int pages_ = 0;  // pages begun so far
    std::vector<Heading> pending_;
    struct Mark {
        QString title;
        int depth;
        int page;
    };
    std::vector<Mark> outline_;
    ShownText shown_;  // every character the pages show
};

}  // namespace qbx
