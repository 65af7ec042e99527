#include "LibraryIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "LibraryTokenizer.h"
#include "Sqlite.h"
#include "document/BodyStream.h"
#include "document/BookOffset.h"
#include "document/DocumentSession.h"
#include "document/QbxError.h"
#include "document/RescueRead.h"
#include "text/BodyText.h"
#include "text/CodePageText.h"
#include "text/FindText.h"
#include "text/ScriptFold.h"

namespace qbx {

namespace {

// The largest body whose text is indexed: indexing takes many times a body's
// size in memory, and no real article comes near it.
constexpr int64_t kMaxIndexedBody = int64_t{16} << 20;

constexpr int kSnippetLength = 80;

const char* const kSchema = R"(
CREATE TABLE documents(
    id INTEGER PRIMARY KEY, path TEXT UNIQUE NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,
    state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', article_count INTEGER NOT NULL DEFAULT 0,
    first_row INTEGER, last_row INTEGER);
CREATE VIRTUAL TABLE articles USING fts5(
    title, text, document UNINDEXED, node UNINDEXED, tokenize = 'quirebox', detail = none, columnsize = 0);
-- A document's words are gathered in memory and written at once; the parts
-- are merged at the end of a run, not while it writes.
INSERT INTO articles(articles, rank) VALUES('hashsize', 67108864);
INSERT INTO articles(articles, rank) VALUES('automerge', 0);
INSERT INTO articles(articles, rank) VALUES('pgsz', 4050);
PRAGMA user_version = 2;
)";

// A rescued document is an indexed one stored as "rescued".
const char* StateName(LibraryDocument::State s, bool rescued) {
    if (rescued) return "rescued";
    switch (s) {
    case LibraryDocument::State::Password:
        return "password";
    case LibraryDocument::State::Damaged:
        return "damaged";
    default:
        return "indexed";
    }
}

LibraryDocument::State StateNamed(const QString& name) {
    if (name == QLatin1String("password")) return LibraryDocument::State::Password;
    if (name == QLatin1String("damaged")) return LibraryDocument::State::Damaged;
    return LibraryDocument::State::Indexed;
}

qint64 ModifiedMs(const QFileInfo& info) { return info.lastModified().toMSecsSinceEpoch(); }

bool IsQbxName(const QString& path) { return path.endsWith(QLatin1String(".qbx"), Qt::CaseInsensitive); }

// Newlines and tabs read as spaces in one line of plain text.
QString OneLine(QString s) {
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u' ';
    return s;
}

qsizetype CodePoints(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s[i].isLowSurrogate()) ++n;
    return n;
}

// At most 80 characters of `source` around the match at `pos`.
void MakeSnippet(const QString& source, qsizetype pos, qsizetype length, LibraryHit& hit) {
    const qsizetype shown = std::min<qsizetype>(length, kSnippetLength);
    qsizetype from = std::max<qsizetype>(0, pos - (kSnippetLength - shown) / 2);
    const qsizetype to = std::min<qsizetype>(source.size(), from + kSnippetLength);
    from = std::max<qsizetype>(0, std::min(from, to - kSnippetLength));
    qsizetype start = from, end = to;
    if (start > 0 && source[start].isLowSurrogate()) ++start;  // whole characters only
    if (end < source.size() && source[end].isLowSurrogate()) --end;
    hit.snippet = OneLine(source.mid(start, end - start));
    hit.matchStart = int(CodePoints(QStringView(source).mid(start, pos - start)));
    hit.matchLength = int(CodePoints(QStringView(source).mid(pos, std::min(pos + length, end) - pos)));
}

// A rollback journal, deleted at each commit: once a transaction that
// removes text has committed, no copy of the text is left in any file. (A
// write-ahead log keeps the old pages in the index file until a checkpoint,
// which a killed run never reaches.) An index made by an older version is
// moved off its log.
void UseRollbackJournal(sqlite3* db) {
    Statement mode(db, "PRAGMA journal_mode = DELETE");
    if (!mode.Step() || mode.Text(0) != QLatin1String("delete"))
        throw LibraryError("the index is in use by another program that keeps a write-ahead log");
}

// Whether the document now keeps text from the index that an older version
// may have shown: an article with a password of its own, or one whose record
// cannot tell.
bool HidesText(const DocumentSession& session) {
    for (int i = 0; i < session.Catalog().Count(); ++i) {
        try {
            if (session.Protected(i)) return true;
        } catch (const QbxError&) {
            return true;
        }
    }
    return false;
}

// Makes the file (and, for the default index, its folder) the user's alone.
void PrepareFile(const QString& path, bool privateFolder) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw LibraryError("cannot make the folder \"" + folder.toStdString() + "\" for the library index");
    const QByteArray name = QFile::encodeName(path);
    if (privateFolder && chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        throw LibraryError("cannot make \"" + folder.toStdString() + "\" private: " + std::strerror(errno));
    // Never through a link, and never a FIFO or device: the index is a file of ours.
    const int fd = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) errno = EINVAL;
    if (fd < 0 || !S_ISREG(st.st_mode) || fchmod(fd, 0600) != 0) {
        const int error = errno;
        if (fd >= 0) close(fd);
        throw LibraryError("cannot open the library index \"" + path.toStdString() + "\": " + std::strerror(error));
    }
    close(fd);
}

}  // namespace

QString LibraryIndex::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quirebox/library.sqlite");
}

LibraryIndex::LibraryIndex(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {
    PrepareFile(path_, path_ == QFileInfo(DefaultPath()).absoluteFilePath());
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw LibraryError("cannot open the library index \"" + path_.toStdString() + "\": " + why);
    }
    try {
        sqlite3_busy_timeout(db_, 10000);  // the window and qbxtool may both write
        if (!RegisterLibraryTokenizer(db_)) ThrowSqlite(db_, "the library index's tokenizer");
        // Deleted text is zeroed in place and nothing is spilled to temporary files.
        Execute(db_, "PRAGMA secure_delete = ON; PRAGMA temp_store = MEMORY; PRAGMA synchronous = NORMAL;");
        UseRollbackJournal(db_);
        // Made once, by whichever process comes first.
        Execute(db_, "BEGIN IMMEDIATE");
        int64_t version = 0;
        {
            Statement read(db_, "PRAGMA user_version");
            if (read.Step()) version = read.Int(0);
        }
        // Version 1 kept each script as it was: its pairs cannot answer a
        // query folded to one script, so it is made again (and filled by the
        // next run).
        if (version == 1) Execute(db_, "DROP TABLE IF EXISTS articles; DROP TABLE IF EXISTS documents;");
        if (version < 2) Execute(db_, kSchema);
        Execute(db_, "COMMIT");
    } catch (const LibraryError& e) {
        sqlite3_close(db_);
        throw LibraryError("\"" + path_.toStdString() + "\" is no library index (" + e.what() + ")");
    }
}

LibraryIndex::~LibraryIndex() { sqlite3_close(db_); }

bool LibraryIndex::Tally(Outcome outcome, IndexSummary& summary) {
    switch (outcome) {
    case Outcome::Rescued:
        ++summary.rescued;
        [[fallthrough]];
    case Outcome::Indexed:
        ++summary.indexed;
        return true;  // an older copy of its text may have gone
    case Outcome::Unchanged:
        ++summary.unchanged;
        return false;
    case Outcome::Password:
        ++summary.passwords;
        return true;
    case Outcome::Damaged:
        ++summary.damaged;
        return true;
    case Outcome::NotADocument:
        break;
    }
    return false;
}

IndexSummary LibraryIndex::Update(const QStringList& folders,
                                  const std::function<bool(const IndexProgress&)>& progress) {
    // The files first, so the progress knows the total.
    QStringList roots, files;
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // A folder that is not there (an unplugged disk) keeps its documents.
        if (root.isEmpty() || !QFileInfo(root).isDir()) continue;
        roots << root;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    files.removeDuplicates();  // nested library folders
    IndexSummary summary;
    QSet<QString> seen;
    bool purged = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (progress && !progress({int(i), int(files.size()), files[i]})) {
            summary.cancelled = true;
            break;
        }
        const Outcome outcome = IndexFile(files[i], false);
        if (outcome == Outcome::NotADocument) continue;
        purged = Tally(outcome, summary) || purged;
        seen.insert(files[i]);
    }
    if (!summary.cancelled) {
        // Documents under these folders that are gone.
        Statement under(db_, "SELECT path FROM documents WHERE substr(path, 1, length(?1)) = ?1");
        QStringList gone;
        for (const QString& root : roots) {
            under.Bind(1, root + u'/');
            while (under.Step())
                if (!seen.contains(under.Text(0))) gone << under.Text(0);
            under.Reset();
        }
        for (const QString& path : gone) Remove(path);
        summary.removed = int(gone.size());
        purged = purged || !gone.empty();
    }
    if (progress) progress({int(files.size()), int(files.size()), {}});
    Finish(purged);
    return summary;
}

LibraryIndex::Outcome LibraryIndex::IndexFile(const QString& path, bool knownDocument) {
    const QFileInfo info(path);
    Statement find(db_, "SELECT size, mtime FROM documents WHERE path = ?1");
    find.Bind(1, path);
    const bool known = find.Step();
    if (known && find.Int(0) == info.size() && find.Int(1) == ModifiedMs(info)) return Outcome::Unchanged;
    find.Reset();

    // A stand-alone book is recognised by its content; anything else that is
    // not named ".qbx" and does not open is no document.
    const std::string file = QFile::encodeName(path).toStdString();
    const bool named = IsQbxName(path) || knownDocument || known;
    int64_t offset = 0;
    if (IsQbxName(path)) {
        offset = DocumentBaseOffset(file);
    } else if (const auto book = BookDocumentOffset(file)) {
        offset = *book;
    } else {
        if (known) Remove(path);
        return Outcome::NotADocument;
    }

    DocumentSession::Opening opening;
    QString damage;
    try {
        opening = DocumentSession::Open(file, offset);
        if (opening.result.status == OpenResult::Status::CannotRead)
            damage = QString::fromStdString(opening.result.message);
    } catch (const QbxError& e) {
        damage = QString::fromUtf8(e.what());
    }
    if (!damage.isEmpty() && !named) return Outcome::NotADocument;

    // A damaged document gives what a rescue read finds in it.
    bool rescued = false;
    if (!damage.isEmpty()) {
        RescueOpening rescue = RescueDocument(file, offset);
        if (rescue.result.status == OpenResult::Status::Opened && rescue.report.articles > 0) {
            const RescueReport& r = rescue.report;
            damage = QStringLiteral("rescued: %1 articles found; %2 bodies cut, %3 bad attachments, %4 lost records")
                         .arg(r.articles)
                         .arg(r.cutBodies)
                         .arg(r.badAttachments)
                         .arg(r.lostRecords);
            opening = {std::move(rescue.result), std::move(rescue.session)};
            rescued = true;
        } else if (rescue.result.status == OpenResult::Status::NeedsPassword) {
            damage.clear();  // its password keeps it out, as any other's
            opening.result.status = OpenResult::Status::NeedsPassword;
        }
    }

    LibraryDocument::State state = LibraryDocument::State::Indexed;
    if (!damage.isEmpty() && !rescued)
        state = LibraryDocument::State::Damaged;
    else if (opening.result.status != OpenResult::Status::Opened)
        state = LibraryDocument::State::Password;
    const bool hides = state == LibraryDocument::State::Password ||
                       (state == LibraryDocument::State::Indexed && HidesText(*opening.session));
    Execute(db_, "BEGIN IMMEDIATE");
    try {
        // What another run may have written meanwhile goes too: the old
        // articles are looked up inside the transaction. They leave in a
        // transaction of their own, committed before the new version is
        // read, so a run killed at any point leaves either the old index
        // or one without them. When the new version hides text, the
        // full-text index's parts are merged in the same transaction: the
        // words of deleted rows stay in the older parts until then.
        if (DropArticlesOf(path)) {
            if (hides) Execute(db_, "INSERT INTO articles(articles) VALUES('optimize')");
            Statement stale(db_,
                            "UPDATE documents SET mtime = -1, article_count = 0, first_row = NULL, last_row = NULL "
                            "WHERE path = ?1");
            stale.Bind(1, path).Run();  // read again by the next run if this one stops here
            Execute(db_, "COMMIT");
            Execute(db_, "BEGIN IMMEDIATE");
            DropArticlesOf(path);
        }
        Statement save(db_,
                       "INSERT INTO documents(path, size, mtime, state, reason, article_count, first_row, last_row) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, 0, NULL, NULL) ON CONFLICT(path) DO UPDATE SET size = ?2, "
                       "mtime = ?3, state = ?4, reason = ?5, article_count = 0, first_row = NULL, last_row = NULL "
                       "RETURNING id");
        save.Bind(1, path)
            .Bind(2, info.size())
            .Bind(3, ModifiedMs(info))
            .Bind(4, QString::fromLatin1(StateName(state, rescued)))
            .Bind(5, damage);
        save.Step();
        const qint64 document = save.Int(0);
        save.Reset();
        if (state == LibraryDocument::State::Indexed) {
            DocumentSession& session = *opening.session;
            session.SetEncoding(
                ResolveEncoding(EncodingOf ? EncodingOf(path) : EncodingChoice::Auto, session.TitleSample()));
            const ArticleRows rows = InsertArticles(session, document);
            Statement done(db_,
                           "UPDATE documents SET article_count = ?2, reason = ?3, first_row = ?4, last_row = ?5 "
                           "WHERE id = ?1");
            done.Bind(1, document).Bind(2, qint64(rows.count));
            QString reason = rows.unreadable
                                 ? QStringLiteral("articles that could not be read: %1").arg(rows.unreadable)
                                 : QString();
            if (rescued) reason = reason.isEmpty() ? damage : damage + QStringLiteral("; ") + reason;
            done.Bind(3, reason);
            if (rows.first >= 0) done.Bind(4, rows.first).Bind(5, rows.last);
            done.Run();
        }
        Execute(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (rescued) return Outcome::Rescued;
    return state == LibraryDocument::State::Indexed    ? Outcome::Indexed
           : state == LibraryDocument::State::Password ? Outcome::Password
                                                       : Outcome::Damaged;
}

bool LibraryIndex::DropArticlesOf(const QString& path) {
    Statement rows(db_, "SELECT first_row, last_row FROM documents WHERE path = ?1");
    rows.Bind(1, path);
    if (!rows.Step() || rows.IsNull(0)) return false;
    Statement drop(db_, "DELETE FROM articles WHERE rowid BETWEEN ?1 AND ?2");
    drop.Bind(1, rows.Int(0)).Bind(2, rows.Int(1)).Run();
    return true;
}

// Each article in tree order but those left out: the recycle bin's branch, a
// protected article with its branch, and an article whose record cannot tell
// whether it is protected, with its branch. A damaged body leaves the title.
LibraryIndex::ArticleRows LibraryIndex::InsertArticles(const DocumentSession& session, qint64 document) {
    const QbxCatalog& catalog = session.Catalog();
    const QbxDocument& doc = session.Document();
    Statement insert(db_, "INSERT INTO articles(title, text, document, node) VALUES(?1, ?2, ?3, ?4)");
    ArticleRows rows;
    BlockLedger ledger;  // a body that several nodes point at is indexed once
    for (int i = 0; i < catalog.Count();) {
        if (session.IsRecycleBin(i)) {
            i = catalog.SubtreeEnd(i);
            continue;
        }
        QString text;
        bool open = false;  // known to have no password of its own
        try {
            const NodeRecord record = doc.ReadNode(session.RecordPosition(i));
            if (session.Protected(i)) {
                i = catalog.SubtreeEnd(i);
                continue;
            }
            open = true;
            if (record.ContentFlag == kContentBody) {
                // Indexing costs many times a body's size: a body too large for
                // that leaves its title alone, counted among the unreadable.
                if (const int64_t size = BodyStream(doc, record).Size(); size > kMaxIndexedBody)
                    ThrowTooLarge("body of the node at position " + std::to_string(record.Position), size,
                                  kMaxIndexedBody);
                doc.ClaimBody(record, ledger);
                const Bytes body = doc.ReadBody(record);
                text = BodyDisplayedText({reinterpret_cast<const char*>(body.data()), body.size()}, session.Encoding());
                text.remove(QChar::ObjectReplacementCharacter);  // pictures have no text
            }
        } catch (const std::exception&) {  // damaged, too large, or memory ran out for it: the rest goes on
            ++rows.unreadable;
            if (!open) {
                i = catalog.SubtreeEnd(i);
                continue;
            }
        }
        insert.Bind(1, DecodeDocumentText(session.Encoding(), catalog.Title(i)))
            .Bind(2, text)
            .Bind(3, document)
            .Bind(4, qint64(i))
            .Run();
        rows.last = sqlite3_last_insert_rowid(db_);
        if (rows.first < 0) rows.first = rows.last;
        ++rows.count;
        ++i;
    }
    return rows;
}

void LibraryIndex::Remove(const QString& path) {
    Execute(db_, "BEGIN IMMEDIATE");
    try {
        DropArticlesOf(path);
        Statement forget(db_, "DELETE FROM documents WHERE path = ?1");
        forget.Bind(1, path).Run();
        Execute(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Deleted articles leave their words in older parts of the full-text index
// until they are merged: merging them all drops those words (secure_delete
// zeroes the pages they were on).
void LibraryIndex::Finish(bool purged) {
    if (purged) Execute(db_, "INSERT INTO articles(articles) VALUES('optimize')");
}

bool LibraryIndex::IsCurrent(const QString& path) const {
    const QFileInfo info(path);
    Statement find(db_, "SELECT size, mtime FROM documents WHERE path = ?1");
    find.Bind(1, QFileInfo(path).absoluteFilePath());
    return info.exists() && find.Step() && find.Int(0) == info.size() && find.Int(1) == ModifiedMs(info);
}

void LibraryIndex::Refresh(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    bool purged = true;
    if (QFileInfo(absolute).isFile()) {
        purged = IndexFile(absolute, true) != Outcome::Unchanged;
    } else {
        Remove(absolute);
    }
    Finish(purged);
}

namespace {

// A document whose file is gone while its folder is still there was deleted
// or moved away; one whose folder is gone may come back (a disk plugged in).
bool FolderGone(const QString& path) { return !QFileInfo(QFileInfo(path).absolutePath()).isDir(); }

}  // namespace

IndexSummary LibraryIndex::UpdatePaths(const QStringList& paths) {
    IndexSummary summary;
    bool purged = false;
    auto count = [&](Outcome outcome) { purged = Tally(outcome, summary) || purged; };
    for (const QString& given : paths) {
        const QString path = QFileInfo(given).absoluteFilePath();
        const QFileInfo info(path);
        if (info.isSymLink()) continue;  // links are never followed
        if (info.isFile()) {
            count(IndexFile(path, false));
            continue;
        }
        if (info.isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext()) count(IndexFile(it.next(), false));
            continue;
        }
        if (FolderGone(path)) continue;
        // Gone: the document, or every document under the folder it was.
        Statement under(db_, "SELECT path FROM documents WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2");
        under.Bind(1, path).Bind(2, path + u'/');
        QStringList gone;
        while (under.Step()) gone << under.Text(0);
        under.Reset();
        for (const QString& p : gone) Remove(p);
        summary.removed += int(gone.size());
        purged = purged || !gone.empty();
    }
    Finish(purged);
    return summary;
}

IndexSummary LibraryIndex::RefreshChanged(const std::function<bool()>& keepGoing) {
    QStringList changed;
    {
        Statement all(db_, "SELECT path, size, mtime FROM documents");
        while (all.Step()) {
            const QFileInfo info(all.Text(0));
            if (info.exists() ? info.size() != all.Int(1) || ModifiedMs(info) != all.Int(2)
                              : !FolderGone(info.filePath()))
                changed << all.Text(0);
        }
    }
    IndexSummary summary;
    for (const QString& path : changed) {
        if (keepGoing && !keepGoing()) {
            summary.cancelled = true;
            break;
        }
        const IndexSummary one = UpdatePaths({path});
        summary.indexed += one.indexed;
        summary.removed += one.removed;
        summary.passwords += one.passwords;
        summary.damaged += one.damaged;
        summary.rescued += one.rescued;
    }
    return summary;
}

void LibraryIndex::RemoveUnder(const QString& folder) {
    Statement under(db_, "SELECT path FROM documents WHERE substr(path, 1, length(?1)) = ?1");
    under.Bind(1, QFileInfo(folder).absoluteFilePath() + u'/');
    QStringList gone;
    while (under.Step()) gone << under.Text(0);
    under.Reset();
    for (const QString& p : gone) Remove(p);
    Finish(!gone.empty());
}

qint64 LibraryIndex::FileSize() const { return QFileInfo(path_).size(); }

std::vector<LibraryHit> LibraryIndex::Search(const QString& text, int limit) const {
    const QString query = CandidateQuery(text);
    if (query.isEmpty()) return {};
    Statement candidates(db_,
                         "SELECT documents.path, articles.node, articles.title, articles.text FROM articles "
                         "JOIN documents ON documents.id = articles.document WHERE articles MATCH ?1");
    candidates.Bind(1, query);
    struct Ranked {
        LibraryHit hit;
        bool inTitle;
        int count;
    };
    std::vector<Ranked> found;
    while (candidates.Step()) {
        const QString title = candidates.Text(2), body = candidates.Text(3);
        // The pairs were all there; is the text, in either script?
        const QString foldedBody = FoldScript(body);
        const qsizetype inTitle = FindInEitherScript(title, text);
        const qsizetype inBody = FindInEitherScript(body, foldedBody, text, 0);
        if (inTitle < 0 && inBody < 0) continue;
        Ranked r{{candidates.Text(0), int(candidates.Int(1)), title, {}, 0, 0}, inTitle >= 0, 0};
        for (qsizetype at = inBody; at >= 0 && r.count < 100; at = FindInEitherScript(body, foldedBody, text, at + 1))
            ++r.count;
        if (inBody >= 0)
            MakeSnippet(body, inBody, text.size(), r.hit);
        else
            MakeSnippet(title, inTitle, text.size(), r.hit);
        found.push_back(std::move(r));
    }
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
        if (a.inTitle != b.inTitle) return a.inTitle;
        if (a.count != b.count) return a.count > b.count;
        if (a.hit.document != b.hit.document) return a.hit.document < b.hit.document;
        return a.hit.index < b.hit.index;
    });
    std::vector<LibraryHit> hits;
    for (Ranked& r : found) {
        if (limit >= 0 && int(hits.size()) >= limit) break;
        hits.push_back(std::move(r.hit));
    }
    return hits;
}

std::vector<LibraryDocument> LibraryIndex::Documents() const {
    Statement all(db_, "SELECT path, state, reason, article_count FROM documents ORDER BY path");
    std::vector<LibraryDocument> documents;
    while (all.Step())
        documents.push_back({all.Text(0), StateNamed(all.Text(1)), all.Text(2), int(all.Int(3)),
                             all.Text(1) == QLatin1String("rescued")});
    return documents;
}

}  // namespace qbx
