// Small documents whose structure lies: entries that share one block, lengths
// the stored bytes do not back, bodies too large to hold. Each is a few
// kilobytes on disk; read naively, each costs gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace qbx::testing {

// One node whose `entries` attachments all point at the first one's data
// block (`content`, compressed).
std::string SharedAttachmentDocument(int entries, const std::string& content);
// `nodes` top-level nodes whose catalog entries all point at one record with
// a body of `body` (stored in `contentFormat`) and one attachment of `body`.
std::string SharedBodyDocument(int nodes, const std::string& body, int contentFormat = 0);
// A folder whose `children` all point at one record with a body of `body`.
std::string SharedBodyBranchDocument(int children, const std::string& body);
// One node with a compressed body and one attachment whose blocks hold
// `storedBytes` of random bytes after a declared length of `declared`.
std::string LyingLengthDocument(uint32_t declared, size_t storedBytes);
// One node with an honest compressed body of `size` spaces after "huge ".
std::string HugeBodyDocument(uint32_t size);

}  // namespace qbx::testing
