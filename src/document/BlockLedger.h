// A document's blocks must not share stored bytes: the program that writes
// documents gives every body and every attachment its own block. A hostile
// document points many entries at one block (or at blocks inside another) to
// make a small file expand into gigabytes. A walk over a document claims each
// block's stored bytes as it reads them; a block whose bytes were claimed
// before is damaged and is not read again.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qbx {

// A block's stored bytes: its 4-byte length and what follows it.
struct StoredBlock {
    int64_t pos = 0;
    int64_t length = 0;
    int64_t End() const { return pos + length; }
};

class BlockLedger {
public:
    // Claims `block` for `owner`. When some of its bytes belong to a block
    // claimed before, nothing is claimed and that block's owner is returned;
    // otherwise an empty string.
    std::string Claim(const StoredBlock& block, const std::string& owner);
    // The same, raising "damaged document: <what> shares its stored bytes with <owner>".
    void ClaimOrRaise(const StoredBlock& block, const std::string& what);

private:
    struct Claimed {
        int64_t end;
        std::string owner;
    };
    std::map<int64_t, Claimed> claimed_;  // by first byte; never overlapping
};

}  // namespace qbx
