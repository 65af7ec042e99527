// The library: every document under the user's folders, the words of its
// articles' titles and displayed text in one SQLite index so a search over
// all of them answers at once. The index keeps no copy of the text: it knows
// which articles hold a query's pairs of characters (LibraryPairs.h), and
// each of those is read from its document to check the match and show it.
// Protected articles (their own password set) and their branches, the
// recycle bin's branch, and documents with a password are never indexed. A
// document's words leave the index in the transaction that indexes it again
// or removes it. Deleted records are overwritten (secure_delete) and the
// rollback journal is deleted at each commit, so a run killed at any point
// leaves no copy of words it had removed.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "text/TextEncoding.h"

struct sqlite3;

namespace qbx {

class DocumentSession;

class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LibraryHit {
    QString document;  // absolute path
    int index = 0;     // the article's node index
    QString title;
    QString snippet;                      // at most 80 characters of plain text around the first match
    int matchStart = 0, matchLength = 0;  // in the snippet, in characters (code points)
    // The match in the snippet is the query in the other Chinese script
    // (traditional for a simplified query, or the reverse), not as typed.
    bool otherScript = false;
};

// What the index knows of one document.
struct LibraryDocument {
    enum class State { Indexed, Password, Damaged };
    QString path;
    State state = State::Indexed;
    QString reason;  // damaged: why; indexed: articles that could not be read, if any
    int articles = 0;
    // Indexed from what a rescue read found in a damaged document; `reason`
    // says what was lost.
    bool rescued = false;
};

struct IndexProgress {
    int done = 0, total = 0;  // documents looked at, of all found
    QString path;             // the one being read
};

struct IndexSummary {
    int indexed = 0, unchanged = 0, removed = 0;
    int passwords = 0, damaged = 0;
    int rescued = 0;  // of the indexed ones, damaged documents read by a rescue
    bool cancelled = false;
    QStringList away;  // library folders that are not there (their documents kept)
};

class LibraryIndex {
public:
    // $XDG_CACHE_HOME/quirebox/library.sqlite (~/.cache when unset).
    static QString DefaultPath();

    // Opens or creates the index; its folder is made private (0700) when it is
    // the default one, and the file is the user's alone (0600). Raises LibraryError.
    explicit LibraryIndex(const QString& path);
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    // Walks `folders` (recursively, not following symbolic links) for
    // documents: "*.qbx" files and stand-alone books. New and changed ones are
    // indexed, one transaction each; documents under these folders that are
    // gone are removed; the rest of the index is left alone. `progress`
    // returning false stops the run between documents (what is done stays).
    IndexSummary Update(const QStringList& folders, const std::function<bool(const IndexProgress&)>& progress = {});

    // Whether the index holds `path` as it is on disk now (same size and time).
    bool IsCurrent(const QString& path) const;
    // Indexes `path` again (or removes it when it is gone).
    void Refresh(const QString& path);
    // Brings these paths up to date, as a watcher reports them: a file is
    // indexed when it is a document (new or changed), a folder walked for
    // its documents, and what is gone removed with the documents under it,
    // unless its folder is gone too (an unplugged disk, a folder moved away):
    // those are kept until the folder is back or left out of the library.
    IndexSummary UpdatePaths(const QStringList& paths);
    // Every document the index holds whose file changed since it was
    // indexed is indexed again (a gone one removed, unless its folder is
    // gone too). `keepGoing` returning false stops between documents.
    IndexSummary RefreshChanged(const std::function<bool()>& keepGoing = {});
    // Drops the documents under `folder` (no longer one of the library's).
    void RemoveUnder(const QString& folder);
    // The index file's size in bytes.
    qint64 FileSize() const;

    // Whether a search reads a candidate's document again first when it
    // changed since it was indexed, or answers from the index as it is.
    enum class Changed { ReadAgain, AsIndexed };
    // Every article whose title or displayed text contains `text`, letters
    // compared without case; title hits first, then by the number of matches.
    // Each is checked against its document as it is on disk (one that
    // changed and was not read again gives only what the index finds of it
    // that its present text holds; one that was deleted, or no longer opens
    // since it changed, gives nothing). A document whose folder is gone, or
    // that cannot be read though it is as it was indexed, gives the articles
    // the index finds, unchecked, with no snippet. `limit` < 0: all of them.
    // `keepGoing` returning false stops the search between documents, with
    // what it found so far.
    std::vector<LibraryHit> Search(const QString& text, int limit = -1, Changed changed = Changed::ReadAgain,
                                   const std::function<bool()>& keepGoing = {});

    std::vector<LibraryDocument> Documents() const;
    QString Path() const { return path_; }

    // How a document's text reads, by its absolute path: the window passes
    // the encodings the user chose; without it, or for Auto, the titles tell.
    std::function<EncodingChoice(const QString& path)> EncodingOf;

private:
    enum class Outcome { Indexed, Rescued, Unchanged, Password, Damaged, NotADocument };
    Outcome IndexFile(const QString& path, bool knownDocument);
    static void Tally(Outcome outcome, IndexSummary& summary);
    // Inside a transaction: the document's articles and their words out of
    // the index.
    void DropWordsOf(qint64 document);
    struct ArticleRows {
        int count = 0, unreadable = 0;
    };
    ArticleRows InsertArticles(const DocumentSession& session, qint64 document);
    void Remove(const QString& path);
    // At the end of a run: the file made smaller when much of it is free.
    void Finish();

    QString path_;
    sqlite3* db_ = nullptr;
};

}  // namespace qbx
