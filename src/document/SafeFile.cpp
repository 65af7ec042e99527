/*
 * Opens user-named files only when they are regular files, and writes files by way of a temporary
 * in the target's folder that is flushed and then renamed over the target. SafeFileWriter makes
 * the temporary in its constructor, Write and CopyFrom append to it, and Commit syncs, closes,
 * checks the target again and renames. Any failure goes through Fail, which closes and unlinks the
 * temporary before throwing; the destructor removes a temporary that was never committed. The
 * remaining helpers shorten names to a byte limit and tell what stands at a path.
 */
#include "SafeFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "QbxError.h"

namespace qbx {
namespace {

// "docs/a.qbx" gives "docs", "/a.qbx" gives "/" and a bare "a.qbx" gives ".", so the temporary
// always lands in the target's own folder and rename stays within one file system.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A short name of our own: the target's name may already be as long as names get.
std::string TemporaryName(const std::string& folder) {
    uint64_t random = 0;
    // When getrandom fails, the name comes from the process id, the time and a counter, so retries
    // within one second still differ.
    if (::getrandom(&random, sizeof random, 0) != sizeof random) {
        static uint64_t counter = 0;
        random = (uint64_t(::getpid()) << 32) ^ uint64_t(::time(nullptr)) ^ ++counter;
    }
    char name[40];
    // Sixteen hex digits give names like "/.qbx-00000000000000ff.part", 27 characters, well within
    // the 40-byte buffer.
    std::snprintf(name, sizeof name, "/.qbx-%016llx.part", static_cast<unsigned long long>(random));
    return folder + name;
}

}  // namespace

int OpenRegularFile(const std::string& path, int64_t* size) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat failed, st is still zeroed, so S_ISDIR is false and the error reported is
        // EINVAL.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return -1;
    }
    // Reads of a regular file never block; later readers of the descriptor
    // expect the usual blocking behaviour all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size) *size = st.st_size;
    return fd;
}

SafeFileWriter::SafeFileWriter(const std::string& path, mode_t mode) : path_(path) {
    if (!Replaceable(path)) ThrowIo("cannot replace", path_, EINVAL);  // "Invalid argument": not a regular file
    const std::string folder = FolderOf(path);
    // Only a name clash (EEXIST) is retried, up to 100 times; any other error ends the loop at
    // once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(folder);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int err = errno;
        temporary_.clear();
        ThrowIo("cannot create the file", path_, err);
    }
}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// Clearing temporary_ after unlinking keeps the destructor from unlinking that name a second time.
void SafeFileWriter::Fail(const std::string& what, int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    ThrowIo(what, path_, err);
}

void SafeFileWriter::Write(const void* data, size_t size) {
    if (fd_ < 0) Fail("cannot write the file", EBADF);
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns zero bytes is reported as ENOSPC.
        if (n <= 0) Fail("cannot write the file", n < 0 ? errno : ENOSPC);
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void SafeFileWriter::CopyFrom(int from, int64_t offset, int64_t length, const std::string& fromName) {
    std::vector<uint8_t> buffer(size_t{1} << 20);
    while (length > 0) {
        // Each read takes at most the 1 MiB buffer.
        const size_t want = static_cast<size_t>(std::min<int64_t>(length, int64_t(buffer.size())));
        const ssize_t n = ::pread(from, buffer.data(), want, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            Fail("cannot read \"" + fromName + "\" for", err);
        }
        // A zero-byte read before `length` is reached means the source ended early.
        if (n == 0) Fail("\"" + fromName + "\" became shorter while it was copied to", EIO);
        Write(buffer.data(), static_cast<size_t>(n));
        offset += n;
        length -= n;
    }
}

void SafeFileWriter::Commit() {
    if (fd_ < 0) Fail("cannot write the file", EBADF);
    // fsync comes before rename, so the name never points at a file whose bytes are not yet on
    // disk.
    if (::fsync(fd_) != 0) Fail("cannot write the file", errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail("cannot write the file", errno);
    // The check is repeated because the path may have changed since the constructor checked it.
    if (!Replaceable(path_)) Fail("cannot replace", EINVAL);  // something else took the name meanwhile
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail("cannot replace the file", errno);
    temporary_.clear();
}

void WriteFileSafely(const std::string& path, const void* data, size_t size, mode_t mode) {
    SafeFileWriter file(path, mode);
    file.Write(data, size);
    file.Commit();
}

std::string FitFileName(const std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    std::string extension;
    const size_t dot = name.rfind('.');
    // A dot at position 0 starts no extension, and an extension longer than 16 bytes is cut like
    // the rest of the name.
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) extension = name.substr(dot);
    if (extension.size() >= maxBytes) extension.clear();
    // Example: a 300-byte name ending in ".pdf" with maxBytes 255 keeps min(296, 251) = 251 bytes,
    // then steps back to a character start.
    size_t keep = std::min(name.size() - extension.size(), maxBytes - extension.size());
    // Back to the start of a UTF-8 character.
    while (keep > 0 && (static_cast<uint8_t>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + extension;
}

bool Replaceable(const std::string& path, bool folderToo) {
    struct stat st {};
    // When lstat fails, the path counts as replaceable only if nothing is there.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    // A link is judged by its target, and a dangling link counts as replaceable.
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return errno == ENOENT;  // a dangling link
    return S_ISREG(st.st_mode) || (folderToo && S_ISDIR(st.st_mode));
}

bool IsFileOf(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    // Two names refer to the same file when their device and inode numbers match.
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool PathTaken(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as taken.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace qbx
