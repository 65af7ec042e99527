// A web page attachment as a page of a book: parsed by libxml2's HTML parser
// (whatever state the page is in), and written again as well-formed XHTML
// that keeps only text structure: no scripts, styles, frames, objects, forms
// or event attributes, links only to the web or to the node's own files,
// and elements only where XHTML allows them (a block inside a paragraph is
// opened up, a list item outside a list becomes a paragraph, ...).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace qbx {

struct SafePage {
    QString title;
    QString body;  // XHTML to go inside <body>
};

// `encoding` is the iconv name to read a page in that names no charset.
// `link(href, picture)` maps a relative address (of a picture, or of a link)
// to the book's copy of that file, or to nothing (the link goes, a picture
// leaves its alt text).
using PageLinks = std::function<QString(const QString& href, bool picture)>;
SafePage SanitizeWebPage(const QByteArray& html, const char* encoding, const PageLinks& link);

// `url` (trimmed) when it leads to the web or to mail (http, https, ftp,
// mailto), otherwise nothing: javascript:, file: and the like never reach a book.
QString WebLinkOf(const QString& url);

}  // namespace qbx
