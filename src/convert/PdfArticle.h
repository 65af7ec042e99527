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
#include "text/LongWords.h"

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

// The article (or the title page) as documents with every change made and
// no layout yet (a document that has one lays it out again after each
// change), one after another. A long plain body comes in pieces of about
// kPieceBytes, cut at line ends where it has them: a document's layout
// takes some 40 bytes a character, so memory stays that of one piece
// beside the body's bytes, and time grows with the body's size (a whole
// 48 MB body took a minute and 2 GB). The headings go on the first piece,
// the web page and the list of files on the last.
class PdfArticleDocuments {
public:
    static constexpr size_t kPieceBytes = size_t(1) << 18;

    PdfArticleDocuments(PdfArticle article, const BookInfo& info, const BookContext& context,
                        const PdfPageGeometry& page, size_t pieceBytes = kPieceBytes);
    ~PdfArticleDocuments();
    PdfArticleDocuments(const PdfArticleDocuments&) = delete;
    PdfArticleDocuments& operator=(const PdfArticleDocuments&) = delete;

    // The next document; null after the last.
    std::unique_ptr<QTextDocument> Next();

private:
    // Where the piece from `at_` ends: after a line end, else a space,
    // else after any whole character.
    size_t PieceEnd() const;

    PdfArticle article_;
    const BookInfo& info_;
    const BookContext& context_;
    PdfPageGeometry page_;
    bool pieces_ = false, first_ = true, done_ = false;
    size_t pieceBytes_;
    size_t at_ = 0;     // where the next piece of the body starts
    int blankRun_ = 0;  // the line ends the last piece ended with
    LongWordBreaker breaker_;
};

}  // namespace qbx
