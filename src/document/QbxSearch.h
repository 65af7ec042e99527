// Title and keyword matching on the bytes of the document's encoding: only
// the ASCII capitals A-Z of single-byte characters are lower-cased, and a
// match starts at a character's first byte, so that "a" or "\" never matches
// the second byte of a double-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DocumentEncoding.h"
#include "QbxCatalog.h"

namespace qbx {

// A text to look for, prepared once for many titles or keywords.
class BytePattern {
public:
    BytePattern(std::string_view text, TextEncoding encoding);
    bool FoundIn(std::string_view haystack) const;

private:
    size_t CharLength(std::string_view bytes, size_t at) const;
    std::string lower_;
    std::vector<bool> folds_;  // the byte is a single-byte character
    TextEncoding encoding_;
};

// Absolute indexes of the nodes whose title holds `text`, in tree order. The
// recycle bin is matched by the name it is shown with, `recycleBinName` (in
// the document's encoding), not by its stored title.
std::vector<int> TitleSearch(const QbxCatalog& catalog, std::string_view text, std::string_view recycleBinName,
                             TextEncoding encoding);

}  // namespace qbx
