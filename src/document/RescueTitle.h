// The title a rescued article is listed by when the catalog that held its
// title is lost: the first line of an RTF body's text, a web page
// attachment's <title>, or the first line of a plain-text body. Bytes in the
// document's encoding; empty when nothing gives one.
#pragma once

#include <string>
#include <string_view>

#include "QbxDocument.h"

namespace qbx {

std::string GuessTitle(const QbxDocument& document, const NodeRecord& record);

// The parts of the guess, for the tests.
std::string RtfFirstLine(std::string_view rtf);
std::string TextFirstLine(std::string_view text);
std::string HtmlTitle(std::string_view html);

}  // namespace qbx
