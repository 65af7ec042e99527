// The conversion fuzzer writes EPUB and HTML only. qpdf's headers do not
// compile with clang in C++20 (a vector of an incomplete type), so the fuzz
// build links this stand-in for the PDF writer instead of the real one.
#include <cstdlib>

#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include "convert/PdfBook.h"
#include "convert/PdfLane.h"

namespace qbx {

PdfBook::PdfBook(const QString& path) : path_(path) {}
PdfBook::~PdfBook() = default;
PdfLane::~PdfLane() = default;  // never made: the book aborts first
void PdfBook::Begin(const BookInfo&, const std::vector<PlannedNode>&, const BookContext&) { std::abort(); }
void PdfBook::Article(const PlannedNode&, const ArticleContent*, const QString&) { std::abort(); }
void PdfBook::Finish() { std::abort(); }

}  // namespace qbx
