#include "LibraryPairs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <string>
#include <utility>

#include "Sqlite.h"
#include "text/ScriptFold.h"

namespace qbx {

// `first`: the pair's first character; `articles`: what PairWriter::Flush
// writes. A large document has several parts.
const char* const kPairsSchema = R"(
CREATE TABLE pairs(first INTEGER NOT NULL, document INTEGER NOT NULL, part INTEGER NOT NULL, articles BLOB NOT NULL);
CREATE INDEX pairs_by_first ON pairs(first);
CREATE INDEX pairs_of_document ON pairs(document);
)";

namespace {

// A key is a pair above the article's ordinal in its part: the first
// character in the top 21 bits, then the second plus one (0: the first was
// the text's last character), then 22 bits of ordinal.
constexpr int kOrdinalBits = 22;
constexpr uint32_t kMaxOrdinal = (1u << kOrdinalBits) - 1;
constexpr int kCharacterBits = 21;
constexpr uint64_t kCharacterMask = (uint64_t{1} << kCharacterBits) - 1;
// A part holds at most this many keys (32 MB, and as much again to sort them).
constexpr size_t kPartKeys = size_t{4} << 20;
// The most slots of the table of an article's pairs seen (8 MB): a larger
// article's table is emptied when half full, and the pairs it then gives
// again are dropped when its part is written.
constexpr size_t kMostSeen = size_t{1} << 20;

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

// `text`'s code points folded into `out` (a lone surrogate reads as U+FFFD).
void FoldInto(QStringView text, std::vector<uint32_t>& out) {
    out.clear();
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        out.push_back(Folded(c));
    }
}

uint64_t PairOf(uint32_t first, uint32_t secondPlusOne) { return uint64_t(first) << kCharacterBits | secondPlusOne; }

// Adds the pair unless the article gave it already: open addressing over a
// table at least twice the article's characters.
bool FirstTime(std::vector<uint64_t>& seen, uint64_t pair) {
    const uint64_t key = pair + 1;  // 0 marks an empty slot
    const size_t mask = seen.size() - 1;
    for (size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
        if (seen[i] == key) return false;
        if (seen[i] == 0) {
            seen[i] = key;
            return true;
        }
    }
}

// Sorts the keys by pair, keeping the articles' order within each: a
// least-significant-digit radix sort over the pair's 42 bits, 11 at a time.
void SortByPair(std::vector<uint64_t>& keys) {
    std::vector<uint64_t> scratch(keys.size());
    for (int shift = kOrdinalBits; shift < 64; shift += 11) {
        std::array<size_t, 2048> count{};
        for (uint64_t k : keys) ++count[(k >> shift) & 2047];
        if (std::find(count.begin(), count.end(), keys.size()) != count.end()) continue;  // all alike here
        size_t sum = 0;
        for (size_t& c : count) sum += std::exchange(c, sum);
        for (uint64_t k : keys) scratch[count[(k >> shift) & 2047]++] = k;
        keys.swap(scratch);
    }
}

void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

// Reads a row's numbers, refusing to run past its end (a damaged file).
class VarintReader {
public:
    VarintReader(const unsigned char* data, size_t size) : p_(data), end_(data + size) {}
    bool Next(uint64_t& v) {
        v = 0;
        for (int shift = 0; p_ < end_ && shift < 64; shift += 7) {
            const unsigned char b = *p_++;
            v |= uint64_t(b & 0x7F) << shift;
            if (b < 0x80) return true;
        }
        return false;
    }
    bool Skip(uint64_t bytes) {
        if (bytes > uint64_t(end_ - p_)) return false;
        p_ += bytes;
        return true;
    }
    const unsigned char* Position() const { return p_; }
    bool AtEnd() const { return p_ == end_; }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// Adds the ids of the list at the reader's position (see PairWriter::Flush).
// A list naming an article past `last`, the highest there is, is damaged:
// false, and it gives no more (a damaged bitmap could name millions).
bool ReadArticles(VarintReader& row, uint64_t header, uint64_t base, uint64_t last, std::vector<qint64>& ids) {
    const uint64_t bytes = header >> 1;
    VarintReader list(row.Position(), size_t(bytes));
    if (!row.Skip(bytes)) return false;
    uint64_t id = base, delta = 0;
    if (!list.Next(delta) || delta > last || id > last - delta) return false;
    id += delta;
    ids.push_back(qint64(id));
    if (header & 1) {
        if (uint64_t(row.Position() - list.Position()) > (last - id) / 8 + 1) return false;
        for (const unsigned char* p = list.Position(); p < row.Position(); ++p, id += 8)
            for (int bit = 0; bit < 8; ++bit)
                if (*p >> bit & 1) {
                    if (id + 1 + bit > last) return false;
                    ids.push_back(qint64(id + 1 + bit));
                }
        return true;
    }
    while (!list.AtEnd()) {
        if (!list.Next(delta) || delta >= last - id) return false;
        id += delta + 1;
        ids.push_back(qint64(id));
    }
    return true;
}

// The articles of every row of `first` holding the pair with `secondPlusOne`,
// or any pair of `first` when it is negative.
std::vector<qint64> ArticlesWith(sqlite3* db, uint32_t first, int64_t secondPlusOne) {
    Statement highest(db, "SELECT coalesce(max(id), 0) FROM articles");
    const uint64_t last = highest.Step() ? uint64_t(std::max<qint64>(highest.Int(0), 0)) : 0;
    Statement rows(db, "SELECT articles FROM pairs WHERE first = ?1");
    rows.Bind(1, qint64(first));
    std::vector<qint64> ids;
    while (rows.Step()) {
        const QByteArrayView blob = rows.Blob(0);
        VarintReader row(reinterpret_cast<const unsigned char*>(blob.data()), size_t(blob.size()));
        uint64_t base = 0, second = 0, delta = 0, header = 0;
        if (!row.Next(base)) continue;
        for (bool firstEntry = true; !row.AtEnd(); firstEntry = false) {
            if (!row.Next(delta) || !row.Next(header)) break;
            second = firstEntry ? delta : second + delta;
            if (secondPlusOne >= 0 && int64_t(second) != secondPlusOne) {
                if (int64_t(second) > secondPlusOne || !row.Skip(header >> 1)) break;
                continue;
            }
            if (!ReadArticles(row, header, base, last, ids)) break;
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace

PairWriter::PairWriter(sqlite3* db, qint64 document) : db_(db), document_(document) {}

void PairWriter::Add(qint64 article, const QString& title, const QString& text) {
    if (articles_.size() > kMaxOrdinal) Flush();
    // Each pair once per article: the index keeps no positions.
    seen_.assign(std::min(std::bit_ceil(size_t(2 * (title.size() + text.size()) + 2)), kMostSeen), 0);
    seenCount_ = 0;
    articles_.push_back(article);
    AddText(title);
    AddText(text);
}

void PairWriter::AddText(const QString& text) {
    FoldInto(text, characters_);
    const size_t n = characters_.size();
    for (size_t i = 0; i < n; ++i) {
        const uint64_t pair = PairOf(characters_[i], i + 1 < n ? characters_[i + 1] + 1 : 0);
        if (!FirstTime(seen_, pair)) continue;
        keys_.push_back(pair << kOrdinalBits | (articles_.size() - 1));
        if (++seenCount_ * 2 >= seen_.size()) {
            std::fill(seen_.begin(), seen_.end(), 0);
            seenCount_ = 0;
        }
        // A full part is written, the article going on in the next.
        if (keys_.size() >= kPartKeys) {
            const qint64 current = articles_.back();
            Flush();
            articles_.push_back(current);
        }
    }
}

void PairWriter::Finish() {
    Flush();
    seen_ = {};
    keys_ = {};
}

// One row for each first character: the part's first article, then its
// second characters in increasing order, each as the distance from the one
// before, followed by the length in bytes of its list of articles (doubled,
// plus one for a bitmap) and the list: the first article's distance from the
// part's first, then either each next one's from the one before, less one,
// or a bitmap of the articles after the first (whichever is shorter: the
// pairs found in most articles take a bit an article).
void PairWriter::Flush() {
    if (keys_.empty()) {
        articles_.clear();
        return;
    }
    SortByPair(keys_);
    Statement insert(db_, "INSERT INTO pairs(first, document, part, articles) VALUES(?1, ?2, ?3, ?4)");
    const uint64_t base = uint64_t(articles_.front());
    std::string row, list;
    std::vector<uint64_t> ids;
    for (size_t i = 0; i < keys_.size();) {
        const uint64_t first = keys_[i] >> (kOrdinalBits + kCharacterBits);
        row.clear();
        PutVarint(row, base);
        uint64_t previousSecond = 0;
        for (bool firstEntry = true; i < keys_.size() && keys_[i] >> (kOrdinalBits + kCharacterBits) == first;
             firstEntry = false) {
            const uint64_t pair = keys_[i] >> kOrdinalBits;
            const uint64_t second = pair & kCharacterMask;
            ids.clear();
            for (; i < keys_.size() && keys_[i] >> kOrdinalBits == pair; ++i) {
                const uint64_t id = uint64_t(articles_[keys_[i] & kMaxOrdinal]);
                if (ids.empty() || id != ids.back()) ids.push_back(id);
            }
            list.clear();
            PutVarint(list, ids.front() - base);
            const size_t start = list.size();
            for (size_t k = 1; k < ids.size(); ++k) PutVarint(list, ids[k] - ids[k - 1] - 1);
            const uint64_t bitmapBytes = (ids.back() - ids.front() + 7) / 8;
            const bool bitmap = bitmapBytes < list.size() - start;
            if (bitmap) {
                list.resize(start);
                list.append(size_t(bitmapBytes), '\0');
                for (size_t k = 1; k < ids.size(); ++k) {
                    const uint64_t bit = ids[k] - ids.front() - 1;
                    list[start + bit / 8] = char(list[start + bit / 8] | 1 << (bit % 8));
                }
            }
            PutVarint(row, firstEntry ? second : second - previousSecond);
            PutVarint(row, uint64_t(list.size()) << 1 | uint64_t(bitmap));
            row += list;
            previousSecond = second;
        }
        insert.Bind(1, qint64(first)).Bind(2, document_).Bind(3, qint64(part_)).BindBlob(4, row).Run();
    }
    ++part_;
    keys_.clear();
    articles_.clear();
}

std::vector<qint64> CandidateArticles(sqlite3* db, const QString& text) {
    std::vector<uint32_t> chars;
    FoldInto(text, chars);
    if (chars.empty()) return {};
    if (chars.size() == 1) return ArticlesWith(db, chars[0], -1);
    // Every distinct pair must be there. The pairs of the first 64
    // characters are plenty to find the few candidates, which are then
    // checked against the whole query: a query of thousands of characters
    // costs no more than that.
    std::vector<uint64_t> pairs;
    for (size_t i = 0; i + 1 < std::min<size_t>(chars.size(), 64); ++i)
        pairs.push_back(PairOf(chars[i], chars[i + 1] + 1));
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<qint64> found;
    for (size_t k = 0; k < pairs.size(); ++k) {
        std::vector<qint64> ids =
            ArticlesWith(db, uint32_t(pairs[k] >> kCharacterBits), int64_t(pairs[k] & kCharacterMask));
        if (k > 0) {
            std::vector<qint64> both;
            std::set_intersection(found.begin(), found.end(), ids.begin(), ids.end(), std::back_inserter(both));
            ids.swap(both);
        }
        found.swap(ids);
        if (found.empty()) break;
    }
    return found;
}

}  // namespace qbx
