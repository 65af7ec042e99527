#include "ReadingStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "document/DocumentSession.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"

namespace qbx {
namespace {

constexpr int kFormat = 1;

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// What stands at the store's path.
struct StoredFile {
    QJsonObject documents;
    bool present = false;  // something is there
    bool damaged = false;  // ... but it is no store we can read
    int error = 0;         // ... or it cannot be opened or read now (errno): it may be fine later
};

// Reads the store without following a link at its name and without waiting
// on a FIFO; anything but a regular file holding a store of ours is damaged.
StoredFile ReadStoredFile(const QString& path, qint64 maxFileSize) {
    StoredFile stored;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) stored.error = errno;  // e.g. a folder we may not enter
        stored.present = stored.error != 0;
        return stored;  // else nothing there yet
    }
    stored.present = true;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            stored.damaged = true;  // a link
        else
            stored.error = errno;
        return stored;
    }
    stored.damaged = true;
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxFileSize) {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) stored.error = errno;
            if (got <= 0) break;
            done += got;
        }
        bytes.resize(done);
    }
    ::close(fd);
    if (stored.error) {
        stored.damaged = false;
        return stored;
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return stored;
    const QJsonObject root = json.object();
    if (root.value(QStringLiteral("format")).toInt() != kFormat || !root.value(QStringLiteral("documents")).isObject())
        return stored;
    stored.documents = root.value(QStringLiteral("documents")).toObject();
    stored.damaged = false;
    return stored;
}

// Holds the lock file beside the store while a window reads, changes and
// writes it, so two windows quitting at once both keep their change. The
// wait is bounded: a window never hangs on another that is stuck.
class StoreLock {
public:
    explicit StoreLock(const QString& storePath) {
        const QByteArray name = QFile::encodeName(storePath + QStringLiteral(".lock"));
        fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            error_ = errno;
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            error_ = EINVAL;
            return;
        }
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kPauseMs) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kMaxWaitMs) {
                error_ = errno == EINTR ? EWOULDBLOCK : errno;
                return;
            }
            ::usleep(kPauseMs * 1000);
        }
        held_ = true;
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return held_; }
    int Error() const { return error_; }

private:
    static constexpr int kPauseMs = 20;
    static constexpr int kMaxWaitMs = 10000;
    int fd_ = -1;
    int error_ = 0;
    bool held_ = false;
};

// Moves what cannot be read as a store aside to a name nothing has: an earlier
// damaged copy is never overwritten.
bool MoveAside(const QString& path, QString* error) {
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 1000; ++n) {
        const QString aside = path + QStringLiteral(".damaged") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        const QByteArray to = QFile::encodeName(aside);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        // A file system without that kind of rename: look first (the lock keeps other windows out).
        if (errno == EINVAL || errno == ENOSYS) {
            struct stat st {};
            if (::lstat(to.constData(), &st) == 0) continue;
            if (::rename(from.constData(), to.constData()) == 0) return true;
        }
        *error = QStringLiteral("cannot move the damaged %1 aside: %2").arg(path, SystemError(errno));
        return false;
    }
    *error = QStringLiteral("cannot move the damaged %1 aside: too many damaged copies beside it").arg(path);
    return false;
}

QString Bounded(const QJsonValue& value) { return value.toString().left(ReadingStore::kMaxTextLength); }

int Index(const QJsonValue& value) {
    const double v = value.toDouble(-1);
    return v >= 0 && v <= INT32_MAX ? static_cast<int>(v) : -1;
}

ReadingRecord RecordOf(const QJsonObject& entry) {
    ReadingRecord record;
    record.article = Index(entry.value(QStringLiteral("article")));
    record.position = std::max(0, Index(entry.value(QStringLiteral("position"))));
    for (const QJsonValue& value : entry.value(QStringLiteral("bookmarks")).toArray()) {
        const QJsonObject b = value.toObject();
        const int article = Index(b.value(QStringLiteral("article")));
        if (article < 0) continue;  // a hand edit or damage: no such bookmark
        record.bookmarks.append({article, std::max(0, Index(b.value(QStringLiteral("position")))),
                                 Bounded(b.value(QStringLiteral("name"))), Bounded(b.value(QStringLiteral("note"))),
                                 static_cast<qint64>(b.value(QStringLiteral("added")).toDouble())});
        if (record.bookmarks.size() == ReadingStore::kMaxBookmarks) break;
    }
    return record;
}

QJsonObject EntryOf(const ReadingRecord& record) {
    QJsonArray bookmarks;
    for (const StoredBookmark& b : record.bookmarks.mid(0, ReadingStore::kMaxBookmarks))
        bookmarks.append(QJsonObject{{QStringLiteral("article"), b.article},
                                     {QStringLiteral("position"), b.position},
                                     {QStringLiteral("name"), b.name.left(ReadingStore::kMaxTextLength)},
                                     {QStringLiteral("note"), b.note.left(ReadingStore::kMaxTextLength)},
                                     {QStringLiteral("added"), static_cast<double>(b.added)}});
    return {{QStringLiteral("article"), record.article},
            {QStringLiteral("position"), record.position},
            {QStringLiteral("bookmarks"), bookmarks},
            {QStringLiteral("used"), static_cast<double>(QDateTime::currentSecsSinceEpoch())}};
}

// The most recently used kMaxDocuments entries. The kept ones are gathered
// into a new object in key order (each insert lands at its end): removing the
// others one by one moved the rest of the object each time, and a store of a
// few hundred thousand entries took minutes.
void Trim(QJsonObject& documents) {
    if (documents.size() <= ReadingStore::kMaxDocuments) return;
    std::vector<std::pair<double, QString>> used;
    used.reserve(static_cast<size_t>(documents.size()));
    for (auto it = documents.begin(); it != documents.end(); ++it)
        used.emplace_back(it.value().toObject().value(QStringLiteral("used")).toDouble(), it.key());
    const auto kept = used.begin() + ReadingStore::kMaxDocuments;
    std::nth_element(used.begin(), kept - 1, used.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::sort(used.begin(), kept, [](const auto& a, const auto& b) { return a.second < b.second; });
    QJsonObject trimmed;
    for (auto it = used.begin(); it != kept; ++it) trimmed.insert(it->second, documents.value(it->second));
    documents = trimmed;
}

template <typename T>
void AddBytes(QCryptographicHash& hash, const T& value) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

}  // namespace

ReadingStore::ReadingStore(const QString& path, qint64 maxFileSize)
    : path_(path.isEmpty() ? DefaultPath() : path), maxFileSize_(maxFileSize) {}

QString ReadingStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quirebox/reading.json");
}

ReadingRecord ReadingStore::Record(const QString& key) const {
    if (key.isEmpty()) return {};
    return RecordOf(ReadStoredFile(path_, maxFileSize_).documents.value(key).toObject());
}

bool ReadingStore::ReadRecord(const QString& key, ReadingRecord& record) {
    error_.clear();
    const StoredFile stored = ReadStoredFile(path_, maxFileSize_);
    if (stored.error)
        error_ = QStringLiteral("cannot read %1: %2").arg(path_, SystemError(stored.error));
    else if (stored.damaged)
        error_ = QStringLiteral("cannot read %1: it is no store of reading places and bookmarks").arg(path_);
    if (!error_.isEmpty()) return false;
    record = RecordOf(stored.documents.value(key).toObject());
    return true;
}

bool ReadingStore::SavePosition(const QString& key, int article, int position) {
    return Update(key, [&](ReadingRecord& record) {
        record.article = article;
        record.position = std::max(0, position);
    });
}

bool ReadingStore::SaveBookmarks(const QString& key, const QList<StoredBookmark>& bookmarks) {
    return ChangeBookmarks(key, [&](QList<StoredBookmark>& stored) { stored = bookmarks; });
}

bool ReadingStore::ChangeBookmarks(const QString& key, const std::function<void(QList<StoredBookmark>&)>& change,
                                   QList<StoredBookmark>* after) {
    return Update(
        key, [&](ReadingRecord& record) { change(record.bookmarks); }, after);
}

bool ReadingStore::Update(const QString& key, const std::function<void(ReadingRecord&)>& change,
                          QList<StoredBookmark>* after) {
    if (key.isEmpty()) return true;
    error_.clear();
    // The folder holds what the user read: for the user alone.
    const QString folder = QFileInfo(path_).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
        (::mkdir(folderName.constData(), 0700) != 0 && errno != EEXIST)) {
        error_ = QStringLiteral("cannot create the folder %1: %2").arg(folder, SystemError(errno));
        return false;
    }
    const StoreLock lock(path_);
    if (!lock.Held()) {
        error_ = lock.Error() == EWOULDBLOCK
                     ? QStringLiteral("another window kept %1 busy for too long").arg(path_)
                     : QStringLiteral("cannot lock %1: %2").arg(path_, SystemError(lock.Error()));
        return false;
    }
    StoredFile stored = ReadStoredFile(path_, maxFileSize_);
    // A store that cannot be read just now (no permission, an I/O error) may
    // be whole: it is left as it is, and so is this change.
    if (stored.error) {
        error_ = QStringLiteral("cannot read %1: %2").arg(path_, SystemError(stored.error));
        return false;
    }
    // Kept, not overwritten: the user may still want what it held.
    if (stored.damaged && !MoveAside(path_, &error_)) return false;
    ReadingRecord record = RecordOf(stored.documents.value(key).toObject());
    change(record);
    const QJsonObject entry = EntryOf(record);
    if (after) *after = RecordOf(entry).bookmarks;
    stored.documents.insert(key, entry);
    Trim(stored.documents);
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat}, {QStringLiteral("documents"), stored.documents}})
            .toJson(QJsonDocument::Compact);
    // A file larger than the store reads would be taken as damaged at the
    // next look, and every document's place with it: the change is refused.
    if (bytes.size() > maxFileSize_) {
        error_ = QStringLiteral("cannot keep this in %1: the reading places and bookmarks would take more than %2 MB")
                     .arg(path_)
                     .arg(maxFileSize_ >> 20);
        return false;
    }
    try {
        WriteFileSafely(QFile::encodeName(path_).toStdString(), bytes.constData(), static_cast<size_t>(bytes.size()),
                        0600);
    } catch (const QbxError& e) {
        error_ = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString ReadingKey(const DocumentSession& session) {
    const QbxDocument& doc = session.Document();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const DocumentHeader& h = doc.Header();
    AddBytes(hash, h.CatalogPos);
    AddBytes(hash, h.EditDate);
    AddBytes(hash, h.Key);
    AddBytes(hash, h.Password);
    AddBytes(hash, h.Author);
    AddBytes(hash, h.BuildDate);
    AddBytes(hash, h.Bookmarks);
    const QbxCatalog& catalog = session.Catalog();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(catalog.Text.data()),
                                static_cast<qsizetype>(catalog.Text.size())));
    for (const CatalogNode& node : catalog.Nodes) {
        AddBytes(hash, node.NodePos);
        AddBytes(hash, node.IconIndex);
    }
    struct stat st {};
    const qint64 size = ::stat(doc.FileName().c_str(), &st) == 0 ? st.st_size - doc.BaseOffset() : 0;
    return QString::number(size) + u'-' + QString::fromLatin1(hash.result().toHex());
}

}  // namespace qbx
