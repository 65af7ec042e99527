// Opening files the user names and writing files the program makes, safely:
// a FIFO, device or socket is never waited on, and a write never follows a
// symbolic link at the name it writes to.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qbx {

// Opens `path` for reading without blocking (a FIFO opens at once) and keeps
// it only when it is a regular file. Returns the descriptor, or -1 with errno
// set (EINVAL for a special file); `size`, when given, receives its size.
int OpenRegularFile(const std::string& path, int64_t* size = nullptr);

// Creates or replaces the file `path`. The bytes go to a temporary file of its
// own in the same folder (created exclusively, so never through a link), are
// flushed to disk and renamed into place: a symbolic link at `path` is replaced
// by the file, not followed, and a failed write leaves the old file as it was.
// What is not Replaceable raises before anything is written. Every failure
// raises QbxError (kind Io) naming `path`; the temporary goes.
class SafeFileWriter {
public:
    // `mode` as for open(2), before the umask.
    explicit SafeFileWriter(const std::string& path, mode_t mode = 0666);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void Write(const void* data, size_t size);
    // Copies exactly `length` bytes of descriptor `from`, starting at `offset`;
    // a file that shrinks meanwhile raises (naming `fromName`).
    void CopyFrom(int from, int64_t offset, int64_t length, const std::string& fromName);
    // Flushes, closes and renames into place.
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& what, int err);
    std::string path_, temporary_;
    int fd_ = -1;
};

// The whole file in one go, through SafeFileWriter.
void WriteFileSafely(const std::string& path, const void* data, size_t size, mode_t mode = 0666);

// The longest name most file systems take, in bytes.
constexpr size_t kMaxFileNameBytes = 255;

// `name` (UTF-8) cut to at most `maxBytes` bytes on a character boundary,
// keeping its extension (from the last "." on, when that is short) whole.
std::string FitFileName(const std::string& name, size_t maxBytes = kMaxFileNameBytes);

// Whether what stands at `path` may be replaced by a file the program writes:
// nothing, a regular file, or a symbolic link that leads nowhere or to a
// regular file (the link itself is replaced). A device, FIFO, socket or
// folder, or a link to one, never is: as root a rename over /dev/null would
// put a file in the device's place. `folderToo` also allows a folder (a site).
bool Replaceable(const std::string& path, bool folderToo = false);

// Whether `path` (through any link) is the file open as `fd`, under this or
// another name: a file is never written over itself.
bool IsFileOf(int fd, const std::string& path);

// Whether something (a link too, even a dangling one) is at `path`.
bool PathTaken(const std::string& path);

}  // namespace qbx
