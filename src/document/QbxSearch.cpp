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

BytePattern::BytePattern(std::string_view text, TextEncoding encoding) : encoding_(encoding) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text, i);
        units_.push_back({{std::string(text.substr(i, n))}, false});
        i += n;
    }
    for (Unit& u : units_)
        if (u.forms[0].size() == 1) {
            u.forms[0][0] = Lower(u.forms[0][0]);
            u.folds = true;
        }
    Prepare();
}

void BytePattern::Prepare() {
    for (const Unit& u : units_) {
        single_ = single_ && u.forms.size() == 1 && !u.forms[0].empty();
        typed_ += u.forms[0];
        folds_.insert(folds_.end(), u.forms[0].size(), u.folds);
    }
}

BytePattern::BytePattern(std::vector<std::vector<std::string>> characters, TextEncoding encoding)
    : encoding_(encoding) {
    for (std::vector<std::string>& forms : characters) {
        if (forms.empty()) forms.emplace_back();  // a character the encoding lacks matches nothing
        Unit u{std::move(forms), false};
        if (u.forms.size() == 1 && u.forms[0].size() == 1) {
            u.forms[0][0] = Lower(u.forms[0][0]);
            u.folds = true;
        }
        units_.push_back(std::move(u));
    }
    Prepare();
}

// Depth first, the typed form of each character before its other forms, so
// the match as typed is the first one tried from each start.
Found BytePattern::MatchAt(std::string_view haystack, size_t at, size_t unit) const {
    if (unit == units_.size()) return Found::AsTyped;
    const Unit& u = units_[unit];
    for (size_t f = 0; f < u.forms.size(); ++f) {
        const std::string& form = u.forms[f];
        if (form.empty() || at + form.size() > haystack.size()) continue;
        bool same = true;
        for (size_t k = 0; k < form.size() && same; ++k)
            same = (u.folds ? Lower(haystack[at + k]) : haystack[at + k]) == form[k];
        if (!same) continue;
        const Found rest = MatchAt(haystack, at + form.size(), unit + 1);
        if (rest != Found::No) return f == 0 ? rest : Found::OtherForm;
    }
    return Found::No;
}

// Compares on the fly: titles are short, and lowering a copy of each costs
// more than the search itself. Once a match has started on a character's
// first byte, equal bytes keep both texts on the same character boundaries.
bool BytePattern::FoundAsTyped(std::string_view haystack) const {
    const size_t n = haystack.size(), m = typed_.size();
    for (size_t i = 0; i + m <= n; i += CharLength(haystack, i)) {
        size_t k = 0;
        while (k < m && (folds_[k] ? Lower(haystack[i + k]) : haystack[i + k]) == typed_[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

Found BytePattern::Find(std::string_view haystack) const {
    if (units_.empty()) return Found::AsTyped;
    if (single_) return FoundAsTyped(haystack) ? Found::AsTyped : Found::No;
    Found best = Found::No;
    for (size_t i = 0; i < haystack.size(); i += CharLength(haystack, i)) {
        const Found here = MatchAt(haystack, i, 0);
        if (here == Found::AsTyped) return here;
        if (here == Found::OtherForm) best = here;
    }
    return best;
}

std::vector<SearchHit> TitleSearch(const QbxCatalog& catalog, const BytePattern& pattern,
                                   std::string_view recycleBinName) {
    std::vector<SearchHit> hits;
    for (int i = 0; i < catalog.Count(); ++i) {
        const std::string_view title = catalog.ShowsRecycleBinName(i) ? recycleBinName : catalog.Title(i);
        if (const Found found = pattern.Find(title); found != Found::No) hits.push_back({i, found == Found::OtherForm});
    }
    return hits;
}

std::vector<int> TitleSearch(const QbxCatalog& catalog, std::string_view text, std::string_view recycleBinName,
                             TextEncoding encoding) {
    std::vector<int> hits;
    for (const SearchHit& hit : TitleSearch(catalog, BytePattern(text, encoding), recycleBinName))
        hits.push_back(hit.node);
    return hits;
}

std::vector<uint8_t> FilterTitles(const QbxCatalog& catalog, const BytePattern& pattern,
                                  std::string_view recycleBinName, const std::function<bool(int)>& closed) {
    const size_t n = catalog.Nodes.size();
    std::vector<uint8_t> shown(n, 0);
    // Whether a node's children may show: unknown, yes (every ancestor open too), no.
    enum : uint8_t { Unknown, Open, Shut };
    std::vector<uint8_t> open(n, Unknown);
    std::vector<int> chain;
    auto childrenShow = [&](int node) {
        chain.clear();
        int x = node;
        for (; x >= 0 && open[static_cast<size_t>(x)] == Unknown; x = catalog.Nodes[static_cast<size_t>(x)].Parent)
            chain.push_back(x);
        bool ok = x < 0 || open[static_cast<size_t>(x)] == Open;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            ok = ok && !(closed && closed(*it));  // asked only where everything above is open
            open[static_cast<size_t>(*it)] = ok ? Open : Shut;
        }
        return ok;
    };
    for (int i = 0; i < catalog.Count(); ++i) {
        const std::string_view title = catalog.ShowsRecycleBinName(i) ? recycleBinName : catalog.Title(i);
        if (pattern.Find(title) == Found::No) continue;
        const int parent = catalog.Nodes[static_cast<size_t>(i)].Parent;
        if (parent >= 0 && !childrenShow(parent)) continue;
        shown[static_cast<size_t>(i)] = 1;
        for (int a = parent; a >= 0 && !shown[static_cast<size_t>(a)]; a = catalog.Nodes[static_cast<size_t>(a)].Parent)
            shown[static_cast<size_t>(a)] = 1;
    }
    return shown;
}

}  // namespace qbx
