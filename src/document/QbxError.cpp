/*
 * Builds the document layer's error messages and throws them as QbxError of the matching kind.
 */
#include "QbxError.h"

#include <cstring>

namespace qbx {

void ThrowDamaged(const std::string& what) { throw QbxError(QbxError::Kind::Damaged, "damaged document: " + what); }

void ThrowTooLarge(const std::string& what, int64_t size, int64_t limit) {
    // The limit is shown in whole MiB: 64 << 20 prints as 64.
    throw QbxError(QbxError::Kind::TooLarge, what + " holds " + std::to_string(size) + " bytes; more than " +
                                                 std::to_string(limit >> 20) + " MiB is not read at once");
}

void ThrowIo(const std::string& what, const std::string& path, int err) {
    throw QbxError(QbxError::Kind::Io, what + " \"" + path + "\": " + std::strerror(err));
}

}  // namespace qbx
