// One article of a PDF book as a text document ready to be laid out: the
// headings that flow into it, its body in the book's script and faces,
// its web page as text with its pictures, and its list of files.
#pragma once

#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "BookWriter.h"

class QTextDocument;

namespace qbx {

// A heading: "1.2 Title", and under it the properties line or a notice.
struct PdfHeading {
    QString text, under;
    bool damaged = false;
    int depth = 0;
};

// What goes on one run of pages: the title page, or the headings waiting
// for an article and the article (none when the book ends with headings).
struct PdfArticle {
    bool titlePage = false;
    std::vector<PdfHeading> headings;
    PlannedNode node;
    std::optional<ArticleContent> content;  // with a body or attachments
};

// The page's text area and the pixels its documents are laid out in.
struct PdfPageGeometry {
    QSizeF text;           // the text's part of a page, in pixels
    qreal resolution = 0;  // pixels per inch
    qreal Points(qreal points) const { return points * resolution / 72.0; }
};

// The article (or the title page) as a document with every change made and
// no layout yet: a document that has one lays it out again after each change.
std::unique_ptr<QTextDocument> ArticleDocument(const PdfArticle& article, const BookInfo& info,
                                               const BookContext& context, const PdfPageGeometry& page);

}  // namespace qbx
