// Title and keyword matching on the bytes of the document's encoding: only
// the ASCII capitals A-Z of single-byte characters are lower-cased, and a
// match starts at a character's first byte, so that "a" or "\" never matches
// the second byte of a double-byte character.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentEncoding.h"
#include "QbxCatalog.h"

namespace qbx {

// A node found, and whether only another form of the text (the other Chinese
// script) matched it rather than the text as typed.
struct SearchHit {
    int node = -1;
    bool otherForm = false;
    bool operator==(const SearchHit&) const = default;
};

// How well a text was found: not at all, only in another form, as typed.
enum class Found { No, OtherForm, AsTyped };

// A text to look for, prepared once for many titles or keywords.
class BytePattern {
public:
    BytePattern(std::string_view text, TextEncoding encoding);
    // One entry per character of the text: its bytes as typed first, then
    // the bytes of each other form it may take (its other script).
    BytePattern(std::vector<std::vector<std::string>> characters, TextEncoding encoding);
    bool FoundIn(std::string_view haystack) const { return Find(haystack) != Found::No; }
    Found Find(std::string_view haystack) const;

private:
    struct Unit {
        std::vector<std::string> forms;  // the first as typed; single-byte forms lower-cased
        bool folds = false;              // a single-byte character: ASCII letters fold
    };
    size_t CharLength(std::string_view bytes, size_t at) const;
    Found MatchAt(std::string_view haystack, size_t at, size_t unit) const;
    bool FoundAsTyped(std::string_view haystack) const;
    void Prepare();
    std::vector<Unit> units_;
    // When no character has another form: the typed bytes in one piece.
    bool single_ = true;
    std::string typed_;
    std::vector<bool> folds_;  // per byte of typed_: a single-byte character
    TextEncoding encoding_;
};

// Absolute indexes of the nodes whose title holds `text`, in tree order. The
// recycle bin is matched by the name it is shown with, `recycleBinName` (in
// the document's encoding), not by its stored title.
std::vector<int> TitleSearch(const QbxCatalog& catalog, std::string_view text, std::string_view recycleBinName,
                             TextEncoding encoding);
// The same with a prepared pattern, telling which hits only another form found.
std::vector<SearchHit> TitleSearch(const QbxCatalog& catalog, const BytePattern& pattern,
                                   std::string_view recycleBinName);

// The contents tree filtered by title: 1 for each node whose title holds
// the pattern and for each of its ancestors, 0 for the rest. Below a node for
// which `closed` is true (a protected node whose password was not given)
// nothing shows, and `closed` is asked only of the ancestors of matches.
std::vector<uint8_t> FilterTitles(const QbxCatalog& catalog, const BytePattern& pattern,
                                  std::string_view recycleBinName, const std::function<bool(int)>& closed);

}  // namespace qbx
