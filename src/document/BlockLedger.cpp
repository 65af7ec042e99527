/*
 * Records the stored byte ranges already claimed, keyed by their first byte, and refuses any new
 * range that overlaps one of them.
 */
#include "BlockLedger.h"

#include <iterator>

#include "QbxError.h"

namespace qbx {

std::string BlockLedger::Claim(const StoredBlock& block, const std::string& owner) {
    const int64_t end = block.End();
    // Only the first claim starting at or after pos, or the claim just before it, can overlap. For
    // example, a block at 10 of length 5 meets a claim at 12, since 12 < 15.
    auto next = claimed_.lower_bound(block.pos);
    if (next != claimed_.end() && next->first < end) return next->second.owner;
    if (next != claimed_.begin()) {
        const auto before = std::prev(next);
        if (before->second.end > block.pos) return before->second.owner;
    }
    claimed_.emplace_hint(next, block.pos, Claimed{end, owner});
    return {};
}

void BlockLedger::ClaimOrRaise(const StoredBlock& block, const std::string& what) {
    const std::string earlier = Claim(block, what);
    if (!earlier.empty()) ThrowDamaged(what + " shares its stored bytes with the " + earlier);
}

}  // namespace qbx
