// The loading rule of the content view and the text it then shows. A body
// that begins with "{\rtf" is RTF (also when it shows nothing: only document
// properties or drawing objects make an empty page, not its source);
// otherwise it is plain text in the document's encoding with CR LF, lone CR
// or lone LF line ends. RTF that names no code page is in that encoding too.
#pragma once

#include <QString>
#include <string_view>

#include "TextEncoding.h"

namespace qbx {

bool LooksLikeRtf(std::string_view body);

// Plain text: decoded, every line end made "\n".
QString PlainBodyText(std::string_view body, TextEncoding encoding);

// The displayed text of a body, without building a document: paragraphs and
// line breaks as "\n". It equals the loaded document's plain text.
QString BodyDisplayedText(std::string_view body, TextEncoding encoding = TextEncoding::Gb18030);

}  // namespace qbx
