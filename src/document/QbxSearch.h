// Title and keyword matching on code page 936 bytes: only the ASCII capitals
// A-Z are lower-cased (second bytes of double-byte characters included), and
// the test is a plain byte substring test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "QbxCatalog.h"

namespace qbx {

std::string AsciiLower(std::string_view bytes);

// Whether `lowerNeedle` (already lower-cased) occurs in `haystack` lower-cased.
bool ContainsAsciiCaseless(std::string_view haystack, std::string_view lowerNeedle);

// Absolute indexes of the nodes whose title holds `text`, in tree order. The
// recycle bin is matched by the name it is shown with, `recycleBinName`
// (code page 936), not by its stored title.
std::vector<int> TitleSearch(const QbxCatalog& catalog, std::string_view text, std::string_view recycleBinName);

}  // namespace qbx
