// Puts a PDF book together from the files its lanes wrote, object by object
// as they stand: only the objects the book changes are written anew (the
// catalog, the page tree, the pages' number, the outline, the text maps).
// qpdf did this before and held every object of both files parsed at once,
// a third of the book's memory; copied here, memory stays that of one object.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <map>
#include <vector>

namespace qbx {

// A page of a lane's file: its object, and the object holding its resources
// (0 when they are in the page itself).
struct PdfLanePage {
    int object = 0;
    int resources = 0;
    QRectF box;  // the media box, in points
};

// What the book takes from one lane's file.
struct PdfLaneParts {
    QString path;
    std::vector<PdfLanePage> pages;     // in the file's order
    std::map<int, QByteArray> streams;  // streams whose data is replaced, by object
};

// A page of the book: the lane and its page there.
struct PdfBookPage {
    int lane = 0, page = 0;
};

// An outline entry, leading to page `page` of the book.
struct PdfOutlineEntry {
    QString title;
    int depth = 0;
    int page = 0;
};

struct PdfBookMeta {
    QString title, author, language;
};

// Writes the book to `to`: `pages` in order, each after the first numbered
// at its foot, with `outline` and `meta`. A lane file that is not as Qt's
// writer makes them, or a file that cannot be written, raises ConversionError.
void AssemblePdf(const std::vector<PdfLaneParts>& lanes, const std::vector<PdfBookPage>& pages,
                 const std::vector<PdfOutlineEntry>& outline, const PdfBookMeta& meta, const QString& to);

}  // namespace qbx
