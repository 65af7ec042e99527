#include "LibraryIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "LibraryFiles.h"
#include "LibraryPairs.h"
#include "LibraryReading.h"
#include "Sqlite.h"
#include "document/DocumentSession.h"
#include "document/QbxError.h"
#include "text/CodePageText.h"

namespace qbx {

namespace {

constexpr int kVersion = 4;

// The documents, and each article the index holds: where it is (the pairs
// name it by its id) and its title, for a document that cannot be read when
// it is found. `has_text`: its body's words were indexed (not a body shared
// with an article before it, nor one that could not be read).
const char* const kSchema = R"(
CREATE TABLE documents(
    id INTEGER PRIMARY KEY, path TEXT UNIQUE NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,
    state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', article_count INTEGER NOT NULL DEFAULT 0,
    encoding INTEGER NOT NULL DEFAULT 0);
CREATE TABLE articles(
    id INTEGER PRIMARY KEY AUTOINCREMENT, document INTEGER NOT NULL, node INTEGER NOT NULL,
    title TEXT NOT NULL, has_text INTEGER NOT NULL);
CREATE INDEX articles_of_document ON articles(document);
)";

// The tables of earlier versions: a shard of FTS5 words each.
constexpr int kFormerShards = 16;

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

// Whether the file opens for reading now.
bool CanOpen(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Whether the database holds nothing but what an index of `version` (0: none
// yet) holds: its tables (an earlier version's word tables with their own),
// and a documents table with the columns of ours.
bool HoldsOnlyIndexTables(sqlite3* db, int64_t version) {
    static const QRegularExpression ours(
        QStringLiteral("^(documents|articles|shards|pairs|words[0-9]+)(_(data|idx|content|docsize|config))?$"));
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    bool any = false;
    while (tables.Step()) {
        any = true;
        if (version == 0 || !ours.match(tables.Text(0)).hasMatch()) return false;
    }
    if (!any) return true;
    QStringList columns;
    Statement documents(db, "SELECT name FROM pragma_table_info('documents')");
    while (documents.Step()) columns << documents.Text(0);
    return columns.contains(QLatin1String("path")) && columns.contains(QLatin1String("mtime"));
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
    // SQLite's no-follow refuses a link anywhere in the path: the folder is
    // taken as it really is (a cache folder on another disk is often a link);
    // the file itself was opened without following above.
    const QFileInfo file(path_);
    path_ = QFileInfo(file.absolutePath()).canonicalFilePath() + u'/' + file.fileName();
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw LibraryError("cannot open the library index \"" + path_.toStdString() + "\": " + why);
    }
    try {
        sqlite3_busy_timeout(db_, 10000);  // the window and qbxtool may both write
        // Deleted text is zeroed in place and nothing is spilled to temporary
        // files; the pages removed words leave free can be given back.
        Execute(db_,
                "PRAGMA secure_delete = ON; PRAGMA temp_store = MEMORY; PRAGMA synchronous = NORMAL; "
                "PRAGMA auto_vacuum = INCREMENTAL;");
        // A document's changes stay in memory (up to 128 MB) until they are
        // committed: spilling them takes the file's exclusive lock, and every
        // search waited for the whole of a large document's indexing.
        Execute(db_, "PRAGMA cache_size = -131072");
        UseRollbackJournal(db_);
        const auto readVersion = [this] {
            Statement read(db_, "PRAGMA user_version");
            return read.Step() ? read.Int(0) : int64_t{0};
        };
        // An index as this version makes it needs no write: a search opens it
        // while an indexing run holds the write lock.
        if (readVersion() == kVersion) return;
        // Made once, by whichever process comes first.
        Execute(db_, "BEGIN IMMEDIATE");
        const int64_t version = readVersion();
        if (version > kVersion) throw LibraryError("it was made by a newer version of this program");
        // A database of another program is never emptied into an index: an
        // earlier index holds only tables of ours.
        if (!HoldsOnlyIndexTables(db_, version)) throw LibraryError("it holds the tables of another program");
        // Version 1 kept each script as it was, version 2 a copy of the text,
        // version 3 the pairs in FTS5 tables: made again (and filled by the
        // next run).
        if (version < kVersion) {
            std::string drop =
                "DROP TABLE IF EXISTS articles; DROP TABLE IF EXISTS documents; "
                "DROP TABLE IF EXISTS shards; DROP TABLE IF EXISTS pairs;";
            for (int k = 0; k < kFormerShards; ++k) drop += "DROP TABLE IF EXISTS words" + std::to_string(k) + ";";
            Execute(db_, drop.c_str());
            std::string schema = std::string(kSchema) + kPairsSchema;
            schema += "PRAGMA user_version = " + std::to_string(kVersion) + ";";
            Execute(db_, schema.c_str());
        }
        Execute(db_, "COMMIT");
        // The earlier version's pages are given back (and its auto-vacuum mode changed).
        if (version > 0 && version < kVersion) Execute(db_, "VACUUM");
    } catch (const LibraryError& e) {
        // Held by another run's write for longer than the wait: the index is
        // busy, not foreign.
        const bool busy = sqlite3_errcode(db_) == SQLITE_BUSY;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        if (busy)
            throw LibraryError("the library index \"" + path_.toStdString() +
                               "\" is busy: another run is writing to it; try again when it is done");
        throw LibraryError("\"" + path_.toStdString() + "\" is no library index (" + e.what() + ")");
    }
}

LibraryIndex::~LibraryIndex() { sqlite3_close(db_); }

void LibraryIndex::Tally(Outcome outcome, IndexSummary& summary) {
    switch (outcome) {
    case Outcome::Rescued:
        ++summary.rescued;
        [[fallthrough]];
    case Outcome::Indexed:
        ++summary.indexed;
        break;
    case Outcome::Unchanged:
        ++summary.unchanged;
        break;
    case Outcome::Password:
        ++summary.passwords;
        break;
    case Outcome::Damaged:
        ++summary.damaged;
        break;
    case Outcome::NotADocument:
        break;
    }
}

IndexSummary LibraryIndex::Update(const QStringList& folders,
                                  const std::function<bool(const IndexProgress&)>& progress) {
    // The files first, so the progress knows the total.
    QStringList roots, files;
    IndexSummary summary;
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // A folder that is not there (an unplugged disk) keeps its documents.
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            summary.away << folder;
            continue;
        }
        roots << root;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    files.removeDuplicates();  // nested library folders
    QSet<QString> seen;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (progress && !progress({int(i), int(files.size()), files[i]})) {
            summary.cancelled = true;
            break;
        }
        const Outcome outcome = IndexFile(files[i], false);
        if (outcome == Outcome::NotADocument) continue;
        Tally(outcome, summary);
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
    }
    if (progress) progress({int(files.size()), int(files.size()), {}});
    Finish();
    return summary;
}

LibraryIndex::Outcome LibraryIndex::IndexFile(const QString& path, bool knownDocument) {
    // Its size and time before it is read: a document still being written
    // meanwhile is stored as it was, and read again by the next run.
    const QFileInfo info(path);
    const qint64 size = info.size(), mtime = ModifiedMs(info);
    Statement find(db_, "SELECT size, mtime, state FROM documents WHERE path = ?1");
    find.Bind(1, path);
    const bool known = find.Step();
    if (known && find.Int(0) == size && find.Int(1) == mtime) {
        // Left out as before: counted as left out, so a run's summary agrees with the list.
        const QString state = find.Text(2);
        return state == QLatin1String("password")  ? Outcome::Password
               : state == QLatin1String("damaged") ? Outcome::Damaged
                                                   : Outcome::Unchanged;
    }
    find.Reset();

    LibraryOpening opening = OpenForLibrary(path, IsQbxName(path) || knownDocument || known);
    if (opening.result == LibraryOpening::Result::NotADocument) {
        if (known) Remove(path);
        return Outcome::NotADocument;
    }
    const bool rescued = opening.result == LibraryOpening::Result::Rescued;
    LibraryDocument::State state = LibraryDocument::State::Indexed;
    if (opening.result == LibraryOpening::Result::Damaged)
        state = LibraryDocument::State::Damaged;
    else if (opening.result == LibraryOpening::Result::Password)
        state = LibraryDocument::State::Password;
    const QString damage = opening.damage;
    Execute(db_, "BEGIN IMMEDIATE");
    try {
        // The old version's words leave in the transaction that writes the
        // new one's (what another run may have written meanwhile too: they
        // are looked up inside it), so a run killed at any point leaves
        // either the old index or the new one, and text the document now
        // hides is gone from the file when the transaction commits.
        Statement id(db_, "SELECT id FROM documents WHERE path = ?1");
        id.Bind(1, path);
        if (id.Step()) DropWordsOf(id.Int(0));
        id.Reset();
        Statement save(db_,
                       "INSERT INTO documents(path, size, mtime, state, reason, article_count, encoding) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, 0, ?6) ON CONFLICT(path) DO UPDATE SET size = ?2, "
                       "mtime = ?3, state = ?4, reason = ?5, article_count = 0, encoding = ?6 RETURNING id");
        TextEncoding encoding = TextEncoding::Gb18030;
        if (opening.session) {
            encoding =
                ResolveEncoding(EncodingOf ? EncodingOf(path) : EncodingChoice::Auto, opening.session->TitleSample());
            opening.session->SetEncoding(encoding);
        }
        // A document that could not be opened at all (no permission, a
        // passing read error) is read again by the next run: a change of
        // permission leaves its size and time as they were.
        const bool unopened = state == LibraryDocument::State::Damaged && !CanOpen(path);
        save.Bind(1, path)
            .Bind(2, size)
            .Bind(3, unopened ? qint64{-1} : mtime)
            .Bind(4, QString::fromLatin1(StateName(state, rescued)))
            .Bind(5, damage)
            .Bind(6, qint64(encoding));
        save.Step();
        const qint64 document = save.Int(0);
        save.Reset();
        if (state == LibraryDocument::State::Indexed) {
            const ArticleRows rows = InsertArticles(*opening.session, document);
            Statement done(db_, "UPDATE documents SET article_count = ?2, reason = ?3 WHERE id = ?1");
            done.Bind(1, document).Bind(2, qint64(rows.count));
            QString reason = rows.unreadable
                                 ? QStringLiteral("articles that could not be read: %1").arg(rows.unreadable)
                                 : QString();
            if (rescued) reason = reason.isEmpty() ? damage : damage + QStringLiteral("; ") + reason;
            done.Bind(3, reason).Run();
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

void LibraryIndex::DropWordsOf(qint64 document) {
    Statement articles(db_, "DELETE FROM articles WHERE document = ?1");
    articles.Bind(1, document).Run();
    Statement pairs(db_, "DELETE FROM pairs WHERE document = ?1");
    pairs.Bind(1, document).Run();
}

// Each article in tree order but those left out: the recycle bin's branch, a
// protected article with its branch, and an article whose record cannot tell
// whether it is protected, with its branch. A damaged body leaves the title.
LibraryIndex::ArticleRows LibraryIndex::InsertArticles(const DocumentSession& session, qint64 document) {
    const QbxCatalog& catalog = session.Catalog();
    const QbxDocument& doc = session.Document();
    Statement article(db_, "INSERT INTO articles(document, node, title, has_text) VALUES(?1, ?2, ?3, ?4)");
    PairWriter pairs(db_, document);
    ArticleRows rows;
    BlockLedger ledger;  // a body that several nodes point at is indexed once
    for (int i = 0; i < catalog.Count();) {
        if (session.IsRecycleBin(i)) {
            i = catalog.SubtreeEnd(i);
            continue;
        }
        QString text;
        bool open = false;  // known to have no password of its own
        bool hasText = false;
        try {
            const NodeRecord record = doc.ReadNode(session.RecordPosition(i));
            if (session.Protected(i)) {
                i = catalog.SubtreeEnd(i);
                continue;
            }
            open = true;
            if (record.ContentFlag == kContentBody) doc.ClaimBody(record, ledger);
            text = ArticleText(session, record);
            hasText = true;
        } catch (const std::exception&) {  // damaged, too large, or memory ran out for it: the rest goes on
            ++rows.unreadable;
            if (!open) {
                i = catalog.SubtreeEnd(i);
                continue;
            }
        }
        const QString title = DecodeDocumentText(session.Encoding(), catalog.Title(i));
        article.Bind(1, document).Bind(2, qint64(i)).Bind(3, title).Bind(4, qint64(hasText)).Run();
        pairs.Add(sqlite3_last_insert_rowid(db_), title, text);
        ++rows.count;
        ++i;
    }
    pairs.Finish();
    return rows;
}

void LibraryIndex::Remove(const QString& path) {
    Execute(db_, "BEGIN IMMEDIATE");
    try {
        Statement id(db_, "SELECT id FROM documents WHERE path = ?1");
        id.Bind(1, path);
        if (id.Step()) DropWordsOf(id.Int(0));
        id.Reset();
        Statement forget(db_, "DELETE FROM documents WHERE path = ?1");
        forget.Bind(1, path).Run();
        Execute(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The pages that removed words left free are given back once they are an
// eighth of the file (new words take them up again first).
void LibraryIndex::Finish() {
    Statement free(db_, "PRAGMA freelist_count");
    Statement all(db_, "PRAGMA page_count");
    if (free.Step() && all.Step() && free.Int(0) * 8 > all.Int(0)) Execute(db_, "PRAGMA incremental_vacuum");
}

bool LibraryIndex::IsCurrent(const QString& path) const {
    const QFileInfo info(path);
    Statement find(db_, "SELECT size, mtime FROM documents WHERE path = ?1");
    find.Bind(1, QFileInfo(path).absoluteFilePath());
    return info.exists() && find.Step() && find.Int(0) == info.size() && find.Int(1) == ModifiedMs(info);
}

void LibraryIndex::Refresh(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QFileInfo now(absolute);
    if (now.isFile() && !now.isSymLink())  // links are never followed: one in a document's place is no document
        IndexFile(absolute, true);
    else
        Remove(absolute);
    Finish();
}

IndexSummary LibraryIndex::UpdatePaths(const QStringList& paths) {
    IndexSummary summary;
    for (const QString& given : paths) {
        const QString path = QFileInfo(given).absoluteFilePath();
        const QFileInfo info(path);
        if (info.isSymLink()) continue;  // links are never followed
        if (info.isFile()) {
            Tally(IndexFile(path, false), summary);
            continue;
        }
        if (info.isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext()) Tally(IndexFile(it.next(), false), summary);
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
    }
    Finish();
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
    Finish();
}

qint64 LibraryIndex::FileSize() const { return QFileInfo(path_).size(); }

std::vector<LibraryDocument> LibraryIndex::Documents() const {
    Statement all(db_, "SELECT path, state, reason, article_count FROM documents ORDER BY path");
    std::vector<LibraryDocument> documents;
    while (all.Step())
        documents.push_back({all.Text(0), StateNamed(all.Text(1)), all.Text(2), int(all.Int(3)),
                             all.Text(1) == QLatin1String("rescued")});
    return documents;
}

}  // namespace qbx
