#include "QbxSearch.h"

namespace qbx {

namespace {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// How many bytes the character at `at` takes; broken or cut-off characters
// count one byte at a time.
size_t BytePattern::CharLength(std::string_view bytes, size_t at) const {
    const auto b = static_cast<uint8_t>(bytes[at]);
    const bool hasNext = at + 1 < bytes.size();
    switch (encoding_) {
    case TextEncoding::Gb18030:
        if (b < 0x81 || b == 0xFF || !hasNext) return 1;
        if (const auto next = static_cast<uint8_t>(bytes[at + 1]); next >= 0x30 && next <= 0x39)
            return at + 3 < bytes.size() ? 4 : 1;
        return 2;
    case TextEncoding::Big5:
        return b >= 0x81 && b <= 0xFE && hasNext ? 2 : 1;
    case TextEncoding::ShiftJis:
        return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && hasNext ? 2 : 1;
    case TextEncoding::Utf8:
        break;  // no ASCII byte occurs inside a character
    }
    return 1;
}

BytePattern::BytePattern(std::string_view text, TextEncoding encoding) : lower_(text), encoding_(encoding) {
    folds_.assign(lower_.size(), false);
    for (size_t i = 0; i < lower_.size();) {
        const size_t n = CharLength(lower_, i);
        if (n == 1) {
            lower_[i] = Lower(lower_[i]);
            folds_[i] = true;
        }
        i += n;
    }
}

// Compares on the fly: titles are short, and lowering a copy of each costs
// more than the search itself. Once a match has started on a character's
// first byte, equal bytes keep both texts on the same character boundaries.
bool BytePattern::FoundIn(std::string_view haystack) const {
    const size_t n = haystack.size(), m = lower_.size();
    if (m == 0) return true;
    for (size_t i = 0; i + m <= n; i += CharLength(haystack, i)) {
        size_t k = 0;
        while (k < m && (folds_[k] ? Lower(haystack[i + k]) : haystack[i + k]) == lower_[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

std::vector<int> TitleSearch(const QbxCatalog& catalog, std::string_view text, std::string_view recycleBinName,
                             TextEncoding encoding) {
    const BytePattern pattern(text, encoding);
    std::vector<int> hits;
    for (int i = 0; i < catalog.Count(); ++i) {
        const std::string_view title = catalog.ShowsRecycleBinName(i) ? recycleBinName : catalog.Title(i);
        if (pattern.FoundIn(title)) hits.push_back(i);
    }
    return hits;
}

}  // namespace qbx
