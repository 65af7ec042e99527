#include "LibraryTokenizer.h"

#include <algorithm>

#include <sqlite3.h>

#include <vector>

#include "text/ScriptFold.h"

namespace qbx {

namespace {

// Letter case and the Chinese script folded: 圖書館 is indexed as 图书馆,
// and a query in either script looks for the same pairs.
char32_t FoldedSlowly(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return FoldScript(QChar::toCaseFolded(c));
}

// Every character of the first plane folded once (a quarter of a megabyte):
// indexing folds tens of millions of them, and looking each up in Qt's and
// OpenCC's tables took a twentieth of its time.
char32_t Folded(char32_t c) {
    static const std::vector<char32_t> firstPlane = [] {
        std::vector<char32_t> table(0x10000);
        for (char32_t k = 0; k < table.size(); ++k) table[k] = FoldedSlowly(k);
        return table;
    }();
    return c < firstPlane.size() ? firstPlane[c] : FoldedSlowly(c);
}

// Appends `c` as UTF-8.
void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 `s` from `i` (moved past it); a broken
// sequence is one U+FFFD per byte, as Qt decodes it.
char32_t NextCodePoint(const unsigned char* s, int n, int& i) {
    const unsigned char b = s[i];
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > n) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    i += length;
    return c;
}

// The pairs a document has given already: open addressing over the two
// code points, which never exceed 21 bits each.
class PairSet {
public:
    explicit PairSet(size_t count) {
        size_t size = 16;
        while (size < count * 2) size *= 2;
        slots_.assign(count ? size : 0, 0);
    }
    // False when the pair was there already.
    bool Insert(char32_t a, char32_t b) {
        const uint64_t key = (uint64_t(a) << 21 | b) + 1;  // 0 marks an empty slot
        const size_t mask = slots_.size() - 1;
        for (size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == 0) {
                slots_[i] = key;
                return true;
            }
        }
    }

private:
    std::vector<uint64_t> slots_;
};

struct Character {
    char32_t folded;
    int start, end;  // bytes in the text given
};

int Tokenize(Fts5Tokenizer*, void* context, int flags, const char* text, int size,
             int (*token)(void*, int, const char*, int, int, int)) {
    std::vector<Character> chars;
    chars.reserve(size_t(size));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < size;) {
        const int start = i;
        const char32_t c = NextCodePoint(bytes, size, i);
        chars.push_back({Folded(c), start, i});
    }
    // A query of one character is that character (looked up as a prefix);
    // otherwise each pair, and for a document also the last character alone.
    // The index keeps no positions, so a document gives each pair once.
    const bool query = flags & FTS5_TOKENIZE_QUERY;
    PairSet given(query ? 0 : chars.size());
    std::string piece;
    for (size_t i = 0; i < chars.size(); ++i) {
        const bool last = i + 1 == chars.size();
        if (last && query && chars.size() > 1) break;
        if (!query && !last && !given.Insert(chars[i].folded, chars[i + 1].folded)) continue;
        piece.clear();
        PutUtf8(piece, chars[i].folded);
        if (!last) PutUtf8(piece, chars[i + 1].folded);
        const int rc =
            token(context, 0, piece.data(), int(piece.size()), chars[i].start, last ? chars[i].end : chars[i + 1].end);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int Create(void*, const char**, int, Fts5Tokenizer** out) {
    static int instance;  // the tokenizer keeps no state
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void Delete(Fts5Tokenizer*) {}

fts5_api* Fts5Of(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

QString Quoted(const QString& s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

}  // namespace

bool RegisterLibraryTokenizer(sqlite3* db) {
    fts5_api* api = Fts5Of(db);
    if (!api) return false;
    static fts5_tokenizer tokenizer{Create, Delete, Tokenize};
    return api->xCreateTokenizer(api, "quirebox", nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

QString CandidateQuery(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    if (chars.isEmpty()) return {};
    if (chars.size() == 1) return Quoted(text) + QStringLiteral(" *");
    // Every distinct pair must be there. The pairs of the first 64
    // characters are plenty to find the few candidates, which are then
    // checked against the whole query: a query of thousands of characters
    // costs no more than that.
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < std::min<qsizetype>(chars.size(), 64); ++i) {
        const char32_t pair[2] = {char32_t(chars[i]), char32_t(chars[i + 1])};
        pairs << Quoted(QString::fromUcs4(pair, 2));
    }
    pairs.removeDuplicates();
    return pairs.join(QStringLiteral(" AND "));
}

}  // namespace qbx
