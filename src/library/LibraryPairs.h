// The library's word index. A search matches any run of characters (Chinese
// has no spaces between words, and the reader's full-text search finds "ead"
// in "reader"), so an article is known by the pairs of neighbouring
// characters it holds: "abcd" gives "ab", "bc", "cd" and, for its last
// character, "d" alone. Letters are case-folded and the Chinese script
// folded first, character by character, as the search compares them, so the
// index and the search can never disagree.
//
// The index keeps, for each document and first character, one row: the
// second characters that follow it there and, for each, the articles holding
// that pair. A document's pairs are gathered in memory, sorted and written at
// once, and leave with its rows.
//
// A query of one character looks for every pair that starts with it; a longer
// one for all of its pairs. Both find every article that holds the text and a
// few more (the pairs in another order); the library checks each.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

struct sqlite3;

namespace qbx {

// The table of pairs, with its indexes.
extern const char* const kPairsSchema;

// Gathers a document's pairs, article by article, and writes them as its
// rows. Articles are added in the order of their ids. Memory stays bounded
// (some 72 MB besides the text): a large document, or article, is written
// in parts.
class PairWriter {
public:
    PairWriter(sqlite3* db, qint64 document);
    void Add(qint64 article, const QString& title, const QString& text);
    // Writes what is left; raises LibraryError.
    void Finish();

private:
    void AddText(const QString& text);
    void Flush();

    sqlite3* db_;
    qint64 document_;
    int part_ = 0;
    std::vector<uint64_t> keys_;    // a pair above an article's ordinal in the part
    std::vector<qint64> articles_;  // the part's articles, by ordinal
    std::vector<uint64_t> seen_;    // the pairs the current article gave already
    size_t seenCount_ = 0;
    std::vector<uint32_t> characters_;  // the current text, folded
};

// The ids of every article holding all pairs of `text` (and some more), in
// increasing order; empty when `text` is.
std::vector<qint64> CandidateArticles(sqlite3* db, const QString& text);

}  // namespace qbx
