// ReadingStore: what the reader remembers of each document in the user's data
// folder ($XDG_DATA_HOME/quirebox/reading.json): the article last shown with
// its scroll position, and the bookmarks with their notes. A document is
// known by its size and a hash of its header and catalog, so a moved or
// renamed copy is still the same document. The file keeps the most recently
// used kMaxDocuments documents; every change takes a lock beside it,
// re-reads it and replaces it whole (a temporary file renamed into place), so
// another window's changes stay and a failed write leaves the old file as it
// was. A store that is no store (damaged, not a regular file, a link) is moved
// aside to "reading.json.damaged" (or "-2", "-3", ... beside an earlier one)
// before a new one is written; one that cannot be opened or read just now is
// left alone and the change refused. Qt Core only: qbxtool reads it too.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qbx {

class DocumentSession;

struct StoredBookmark {
    int article = 0;   // the article's absolute index
    int position = 0;  // the character at the top of the view
    QString name;      // the article's title unless renamed
    QString note;
    qint64 added = 0;  // seconds since 1970
    bool operator==(const StoredBookmark&) const = default;
};

struct ReadingRecord {
    int article = -1;  // the article last shown, -1 none
    int position = 0;
    QList<StoredBookmark> bookmarks;
};

class ReadingStore {
public:
    static constexpr int kMaxDocuments = 3000;
    static constexpr int kMaxBookmarks = 1000;        // per document
    static constexpr int kMaxTextLength = 64 * 1024;  // characters of a name or a note
    static constexpr qint64 kMaxFileSize = 64 << 20;  // a larger file is taken as damaged

    // The store at `path`; empty: the user's data folder's reading.json.
    // `maxFileSize`: the largest file it reads and writes.
    explicit ReadingStore(const QString& path = QString(), qint64 maxFileSize = kMaxFileSize);

    static QString DefaultPath();
    QString Path() const { return path_; }

    // What the file holds for the document known by `key` (empty when nothing).
    ReadingRecord Record(const QString& key) const;
    // The same, but false (LastError says why) when what stands at the
    // store's path cannot be read as a store; nothing there is no store yet.
    bool ReadRecord(const QString& key, ReadingRecord& record);
    // Changes the document's record in the file as it is on disk now; false
    // when the file could not be written (LastError says why; the old file stays).
    bool SavePosition(const QString& key, int article, int position);
    // Replaces the document's bookmarks whole.
    bool SaveBookmarks(const QString& key, const QList<StoredBookmark>& bookmarks);
    // Applies `change` to the document's bookmarks as stored now (another
    // window may have changed them since this one read them); `after` gets
    // them as kept.
    bool ChangeBookmarks(const QString& key, const std::function<void(QList<StoredBookmark>&)>& change,
                         QList<StoredBookmark>* after = nullptr);
    QString LastError() const { return error_; }

private:
    bool Update(const QString& key, const std::function<void(ReadingRecord&)>& change,
                QList<StoredBookmark>* after = nullptr);
    QString path_;
    qint64 maxFileSize_;
    QString error_;
};

// The key the store knows an open document by: its size and a hash of its
// header fields and catalog.
QString ReadingKey(const DocumentSession& session);

}  // namespace qbx
