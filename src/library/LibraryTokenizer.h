// The library index's tokenizer. A search matches any run of characters
// (Chinese has no spaces between words, and the reader's full-text search
// finds "ead" in "reader"), so the text is cut into overlapping pairs of
// characters: "abcd" is "ab", "bc", "cd" and, for its last character, "d".
// Letters are case-folded first, character by character, as the search
// compares them, so the index and the search can never disagree.
//
// A query of one character looks for the tokens that start with it; a longer
// one for all of its pairs. Both find every article that holds the text and
// a few more (the pairs in another order); the library checks each.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace qbx {

// Registers the tokenizer as "quirebox" with the connection's FTS5.
bool RegisterLibraryTokenizer(sqlite3* db);

// The FTS5 query that finds every article holding `text` (and some more);
// empty when `text` is. The tokenizer folds its letters as it folds the text's.
QString CandidateQuery(const QString& text);

}  // namespace qbx
