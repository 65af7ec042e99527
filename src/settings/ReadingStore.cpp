#include "ReadingStore.h"

#include <fcntl.h>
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

// What stands at the store's path.
struct StoredFile {
    QJsonObject documents;
    bool present = false;  // something is there
    bool damaged = false;  // ... but it is no store we can read
};

// Reads the store without following a link at its name and without waiting
// on a FIFO; anything but a regular file holding a store of ours is damaged.
StoredFile ReadStoredFile(const QString& path, qint64 maxFileSize) {
    StoredFile stored;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return stored;  // nothing there yet
    stored.present = true;
    stored.damaged = true;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return stored;
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxFileSize) {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += got;
        }
        bytes.resize(done);
    }
    ::close(fd);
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

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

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

bool ReadingStore::SavePosition(const QString& key, int article, int position) {
    return Update(key, [&](ReadingRecord& record) {
        record.article = article;
        record.position = std::max(0, position);
    });
}

bool ReadingStore::SaveBookmarks(const QString& key, const QList<StoredBookmark>& bookmarks) {
    return Update(key, [&](ReadingRecord& record) { record.bookmarks = bookmarks; });
}

bool ReadingStore::Update(const QString& key, const std::function<void(ReadingRecord&)>& change) {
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
    StoredFile stored = ReadStoredFile(path_, maxFileSize_);
    if (stored.damaged) {
        // Kept, not overwritten: the user may still want what it held.
        const QByteArray from = QFile::encodeName(path_), to = QFile::encodeName(path_ + QStringLiteral(".damaged"));
        if (::rename(from.constData(), to.constData()) != 0) {
            error_ = QStringLiteral("cannot move the damaged %1 aside: %2").arg(path_, SystemError(errno));
            return false;
        }
    }
    ReadingRecord record = RecordOf(stored.documents.value(key).toObject());
    change(record);
    stored.documents.insert(key, EntryOf(record));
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
