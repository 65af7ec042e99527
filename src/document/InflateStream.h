// A compressed block is a u32 length N followed by a zlib stream; its content
// is the first N bytes the stream inflates to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qbx {

// Deflate cannot expand data by more than this factor, so a block's declared
// length is only believed up to this bound (plus a little slack).
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 64 * 1024;
// Up to this factor the declared length is allocated at once; past it the
// output grows only as the stream really produces it.
constexpr uint64_t kEagerInflateRatio = 16;

// Replaces the block that starts at `offset` in `stream` by its N inflated
// bytes. `what` names the block in error messages ("body of node at 1234").
// Throws QbxError when fewer than 4 bytes are left, when the zlib data is
// invalid or breaks off, or when the stream ends before producing N bytes.
void InflateStream(std::vector<uint8_t>& stream, const std::string& what, size_t offset = 0);

// Inflates a whole zlib stream into exactly `outLen` bytes at `out` in one
// go; false unless that worked. `consumed` is the stream's stored length.
bool InflateWhole(const uint8_t* in, size_t inLen, uint8_t* out, size_t outLen, size_t& consumed);

// Raises the error for an inflation that stopped after `produced` of
// `declared` bytes with zlib's result and message.
[[noreturn]] void ThrowInflateFailure(int zlibResult, const std::string& zlibMessage, size_t produced, size_t declared,
                                      const std::string& what);

}  // namespace qbx
