#include "PendingOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <mutex>
#include <string>
#include <vector>

#include "ConversionError.h"
#include "document/SafeFile.h"

namespace qbx {

namespace {

// The private folders of this process's running conversions.
std::mutex registryMutex;
std::vector<std::string> registry;

// Removes `name` in the folder open as `parent`: a file or link is unlinked,
// a folder emptied first. Links are never followed. False when something stays.
bool RemoveTreeAt(int parent, const char* name, int depth = 0) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return true;
    if (errno != EISDIR && errno != EPERM) return false;
    if (depth > 64) return false;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool all = true;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    for (const std::string& n : names) all = RemoveTreeAt(fd, n.c_str(), depth + 1) && all;
    ::closedir(dir);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && all;
}

// Removes the folder at `path` (an absolute name) without following links.
void RemoveTree(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string parentPath = slash == 0 ? "/" : path.substr(0, slash);
    const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    // A writer may still add a file while its folder empties: try again.
    for (int i = 0; i < 3 && !RemoveTreeAt(parent, path.c_str() + slash + 1); ++i) {
    }
    ::close(parent);
}

int64_t BytesUnder(int parent, const char* name, int depth = 0) {
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (!S_ISDIR(st.st_mode)) return S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
    if (depth > 64) return 0;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    int64_t total = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            total += BytesUnder(fd, e->d_name, depth + 1);
    }
    ::closedir(dir);
    return total;
}

// The part of a private folder's name that says which target it is for.
QString TagOf(const QString& target) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(target).fileName().toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// Removes the private folders for `tag` in `dir` that no running conversion
// holds: only folders (not links) of this user, named as this code names them.
void RemoveStale(const QString& dir, const QString& tag) {
    const int parent = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    DIR* listing = ::fdopendir(::dup(parent));
    if (!listing) {
        ::close(parent);
        return;
    }
    const QRegularExpression ours(QStringLiteral("^\\.qbx-%1-[0-9a-f]{32}\\.partial$").arg(tag));
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(listing))
        if (ours.match(QFile::decodeName(e->d_name)).hasMatch()) stale.emplace_back(e->d_name);
    ::closedir(listing);
    for (const std::string& name : stale) {
        struct stat st;
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) RemoveTreeAt(parent, name.c_str());
        ::close(fd);
    }
    ::close(parent);
}

}  // namespace

PendingOutput::PendingOutput(const QString& target, bool folder) : target_(target), isFolder_(folder) {
    const QFileInfo t(target);
    const QString dir = t.absoluteDir().path();
    const QString tag = TagOf(target);
    RemoveStale(dir, tag);
    // Short: the target's own name may be as long as names get.
    folder_ = QDir::cleanPath(t.absoluteDir().filePath(
        QStringLiteral(".qbx-%1-%2.partial").arg(tag, QUuid::createUuid().toString(QUuid::Id128))));
    book_ = folder_ + QStringLiteral("/book");
    auto fail = [&] { throw ConversionError::CannotWrite(target, QString::fromLocal8Bit(std::strerror(errno))); };
    const QByteArray name = QFile::encodeName(folder_);
    if (::mkdir(name.constData(), 0700) != 0) fail();
    lock_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
        const int err = errno;
        if (lock_ >= 0) ::close(lock_);
        ::rmdir(name.constData());
        errno = err;
        fail();
    }
    {
        const std::lock_guard<std::mutex> hold(registryMutex);
        registry.push_back(name.toStdString());
    }
    const QByteArray book = QFile::encodeName(book_);
    bool made = false;
    if (isFolder_) {
        made = ::mkdir(book.constData(), 0777) == 0;
    } else {
        const int fd = ::open(book.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        made = fd >= 0 && ::close(fd) == 0;
    }
    if (!made) {
        const int err = errno;
        Release();
        errno = err;
        fail();
    }
}

PendingOutput::~PendingOutput() { Release(); }

void PendingOutput::Release() {
    if (lock_ < 0) return;
    const std::string name = QFile::encodeName(folder_).toStdString();
    {
        // Removed before it leaves the registry: a signal meanwhile waits for
        // the removal (an old site moved aside is in it) instead of ending the
        // program halfway through.
        const std::lock_guard<std::mutex> hold(registryMutex);
        RemoveTree(name);
        std::erase(registry, name);
    }
    ::close(lock_);
    lock_ = -1;
}

int64_t PendingOutput::BytesWritten() const { return BytesUnder(AT_FDCWD, QFile::encodeName(folder_).constData()); }

void PendingOutput::Commit(bool replace) {
    const QFileInfo existing(target_);
    const bool taken = existing.exists() || existing.isSymLink();
    if (taken && !replace) throw ConversionError::CannotWrite(target_, QStringLiteral("it already exists"));
    if (!Replaceable(QFile::encodeName(target_).toStdString(), isFolder_))
        throw ConversionError::CannotWrite(target_, QStringLiteral("it is not a regular file"));
    const QByteArray from = QFile::encodeName(book_), to = QFile::encodeName(target_);
    auto fail = [&](const char* what) {
        throw ConversionError::CannotWrite(target_, QLatin1String(what) + QString::fromLocal8Bit(std::strerror(errno)));
    };
    if (!isFolder_) {
        const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) fail("cannot write the finished book: ");
        if (::rename(from.constData(), to.constData()) != 0) fail("cannot rename the finished book to it: ");
        committed_ = true;
        return;
    }
    if (taken && !SiteMayReplace(target_))
        throw ConversionError::CannotWrite(target_, QStringLiteral("it is a folder that holds more than a site"));
    // A folder cannot replace another in one step: the old one steps aside
    // into the private folder first, and goes with it. An interrupt's
    // removal of the private folder waits until the new one is in place, so
    // it never takes the old one with no new one there.
    const std::lock_guard<std::mutex> hold(registryMutex);
    const QByteArray aside = QFile::encodeName(folder_ + QStringLiteral("/old"));
    if (taken && ::rename(to.constData(), aside.constData()) != 0) fail("the old one cannot be moved: ");
    if (::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        if (taken) ::rename(aside.constData(), to.constData());
        errno = err;
        fail("cannot rename the finished book to it: ");
    }
    committed_ = true;
}

bool SiteMayReplace(const QString& path) {
    const QFileInfo folder(path);
    if (folder.isSymLink() || !folder.isDir()) return true;  // not a folder: the other checks decide
    for (const QFileInfo& entry :
         QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const bool page = (name == QLatin1String("index.html") || name == QLatin1String("style.css")) &&
                          entry.isFile() && !entry.isSymLink();
        const bool articles = name == QLatin1String("articles") && entry.isDir() && !entry.isSymLink();
        if (!page && !articles) return false;
    }
    return true;
}

void RemovePendingOutputs() {
    // Held until the program ends: no folder is made below a private folder
    // again, and none is registered or released meanwhile.
    registryMutex.lock();
    for (const std::string& folder : registry) {
        // Renamed away first: a writer still running finds no folder where
        // its files were going, and cannot add to the one being emptied.
        const size_t random = folder.rfind('-') + 1;
        std::string away = folder;
        away.replace(random, 32, QUuid::createUuid().toString(QUuid::Id128).toStdString());
        RemoveTree(::rename(folder.c_str(), away.c_str()) == 0 ? away : folder);
    }
}

bool MakeBookFolder(const QString& folder) {
    const std::lock_guard<std::mutex> hold(registryMutex);
    const std::string path = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
    for (const std::string& root : registry) {
        if (path == root) return QFileInfo(folder).isDir();
        if (!path.starts_with(root + '/')) continue;
        // Each folder below the private one, never the private one itself.
        for (size_t end = path.find('/', root.size() + 1);; end = path.find('/', end + 1)) {
            if (::mkdir(path.substr(0, end).c_str(), 0777) != 0 && errno != EEXIST) return false;
            if (end == std::string::npos) return QFileInfo(folder).isDir();
        }
    }
    return QDir().mkpath(folder);  // a writer used on its own
}

}  // namespace qbx
