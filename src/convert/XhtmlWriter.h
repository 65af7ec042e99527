// An article's body as XHTML for the HTML and EPUB books: RTF through the
// shared reader (bold, italic, underline, strike, colour, size, alignment,
// indents, list labels, tables, links and pictures), plain text as
// paragraphs. The result is well-formed XML, to go inside <body>.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>

#include "text/ChineseScript.h"
#include "text/TextEncoding.h"

namespace qbx {

// Stores a picture (PNG or JPEG bytes, by extension) and says how the page
// links to it.
using PictureStore = std::function<QString(const QByteArray& bytes, const QString& extension)>;

QString BodyToXhtml(std::string_view body, TextEncoding encoding, ChineseScript script, const PictureStore& store);

// Text escaped for XML content and attribute values.
QString XmlEscaped(const QString& text);

// A whole XHTML page around `body` (already XHTML), with the stylesheet at `stylesheet`.
QString XhtmlPage(const QString& language, const QString& title, const QString& stylesheet, const QString& body);

// The stylesheet the book formats share.
extern const char* const kBookStyle;

}  // namespace qbx
