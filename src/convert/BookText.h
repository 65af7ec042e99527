// Texts every format shares: an article's shown text, its properties line
// and the notice that stands for a damaged article.
#pragma once

#include <QString>

#include <optional>

#include "BookWriter.h"
#include "DeflatedPart.h"

namespace qbx {

// The body's displayed text, decoded and in the book's script.
QString ShownBodyText(const ArticleContent& content, const BookInfo& info);

// "Author · 2004-01-02 · keyword", with what is set.
QString PropertiesLine(const ArticleContent& content);

QString DamageNotice(const QString& why);

// The few words a book says itself, in its language (fonts may lack symbols).
enum class BookWord { Attachments, WebPage, Contents, Protected };
QString Word(const BookInfo& info, BookWord word);

// The node's web page among its attachments: the first .htm or .html; -1 when none.
int WebPageAttachment(const std::vector<QString>& names);
// The attachment a page's relative link names (by its file name, any case); -1 when none.
int LinkedAttachment(const QString& href, const std::vector<QString>& names);

// A name a browser opens an attachment under as text, when it would run
// or show it as a page (HTML, SVG, XML, scripts): "page.htm" becomes
// "page.htm.txt". Other names stay as they are.
QString InertFileName(const QString& name);

// Writes attachment `a` of `node` to `path`, counting it against the book's
// bound. With `deflated`, data that compresses is written raw-deflated and
// `deflated` says so; other data is written as it is. When its data is
// damaged, nothing is written, the damage is reported and the result says
// why (empty on success); a file that cannot be read or written, or a book
// past its bound, raises ConversionError.
QString ExtractForBook(const BookContext& context, const PlannedNode& node, const AttachmentEntry& a,
                       const QString& path, std::optional<DeflatedPart>* deflated = nullptr);
// A list entry for an attachment that could not be read.
QString DamagedAttachmentItem(const QString& name, const QString& why);

// An article page's start in XHTML: its heading, then the damage notice, the
// word that says it is protected, or its properties line.
QString ArticleHeadXhtml(const BookInfo& info, const PlannedNode& node, const ArticleContent* content,
                         const QString& damage);

}  // namespace qbx
