/*
 * Streams the decoded bytes of a node's body or an attachment's data, one piece per call to Next.
 * A block starts with a 4-byte little-endian length. A compressed block then holds a 4-byte
 * declared size and a zlib stream, and a scrambled block is descrambled word by word as it is
 * read. A rescued body that breaks off is read only as far as it was found to go; when a cut mark
 * exists, it ends with that mark after any half-finished multi-byte character is dropped.
 */
#include "BodyStream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "Descramble.h"
#include "InflateStream.h"
#include "QbxError.h"
#include "QbxFormat.h"
#include "RescuedParts.h"

namespace qbx {
namespace {

// Compressed bytes are read from the file in pieces of this size and kept in input_ until inflate
// has used them.
constexpr size_t kInputChunk = 64 * 1024;

}  // namespace

BodyStream::BodyStream(const QbxDocument& document, const NodeRecord& node)
    : document_(document), what_("body of the node at position " + std::to_string(node.Position)) {
    scrambled_ = IsScrambledFormat(node.ContentFormat);
    compressed_ = IsCompressedFormat(node.ContentFormat);
    key_ = node.Key;
    const RescuedParts* rescued = document.Rescued();
    // A body the rescue found cut short is read with its recorded lengths rather than the length
    // stored in the file.
    if (rescued && rescued->cutBodies.contains(node.Position)) {
        BeginCut(int64_t{node.Position} + kNodeRecordSize, rescued->cutBodies.at(node.Position), *rescued->cutMark);
        return;
    }
    Begin(int64_t{node.Position} + kNodeRecordSize);
}

BodyStream::BodyStream(const QbxDocument& document, const AttachmentEntry& item)
    : document_(document),
      what_("data of attachment \"" + item.Name + "\" at position " + std::to_string(item.DataPos)) {
    // An attachment already found damaged is refused before any of its bytes are read.
    if (!item.Damage.empty()) throw QbxError(QbxError::Kind::Damaged, item.Damage);
    scrambled_ = true;
    compressed_ = true;
    key_ = item.Key;
    Begin(item.DataPos);
}

void BodyStream::Begin(int64_t pos) {
    uint8_t raw[4];
    document_.ReadAt(pos, raw, 4, what_);
    blockLength_ = LoadLE<int32_t>(raw);
    blockPos_ = pos + 4;
    document_.CheckRange(blockPos_, blockLength_, what_);
    if (!compressed_) {
        size_ = blockLength_;
        return;
    }
    if (blockLength_ < 4) ThrowDamaged(what_ + ": compressed block is shorter than its 4-byte length");
    const Bytes declared = ReadStored(4);
    size_ = LoadLE<uint32_t>(declared.data());
    // The declared size may not exceed what the compressed bytes could inflate to under
    // kMaxInflateRatio and kInflateSlack, so a small block cannot declare a huge body.
    const uint64_t inLen = static_cast<uint64_t>(blockLength_ - 4);
    if (static_cast<uint64_t>(size_) > kMaxInflateRatio * inLen + kInflateSlack)
        ThrowDamaged(what_ + ": compressed block declares " + std::to_string(size_) + " bytes, more than its " +
                     std::to_string(inLen) + " compressed bytes can hold");
    StartInflate();
}

// A rescued body that breaks off: only its stored bytes that exist are read,
// and only as much body as they were found to give.
void BodyStream::BeginCut(int64_t pos, const CutBody& cut, const CutMark& mark) {
    blockPos_ = pos + 4;
    blockLength_ = cut.stored;
    size_ = cut.length;
    // The mark is added only to a body that did not survive whole, after a line break in the
    // body's own form: an RTF paragraph mark or CRLF.
    if (auto [encoding, text] = mark.Get(); !cut.whole && !text.empty()) {
        mark_ = (cut.rtf ? "\\par " : "\r\n") + text;
        markLength_ = static_cast<int64_t>(mark_.size());
        encoding_ = encoding;
    }
    if (size_ == 0) return;  // nothing of it is left, perhaps not even its length
    document_.CheckRange(blockPos_, blockLength_, what_);
    if (!compressed_) return;
    if (blockLength_ < 4) ThrowDamaged(what_ + ": compressed block is shorter than its 4-byte length");
    // The stored declared size is skipped; size_ comes from the rescue instead.
    ReadStored(4);
    StartInflate();
}

void BodyStream::StartInflate() {
    zlib_ = std::make_unique<z_stream>();
    if (inflateInit(zlib_.get()) != Z_OK) {
        zlib_.reset();
        throw QbxError(QbxError::Kind::Io, "out of memory inflating " + what_);
    }
}

BodyStream::~BodyStream() {
    if (zlib_) inflateEnd(zlib_.get());
}

// Stored bytes are read in whole words from the block's start, so each
// piece descrambles on its own.
Bytes BodyStream::ReadStored(size_t count) {
    // Trimmed to what is left of the block, so a read never passes its end and the last piece may
    // be shorter.
    count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), blockLength_ - consumed_));
    Bytes bytes(count);
    document_.ReadAt(blockPos_ + consumed_, bytes.data(), static_cast<int64_t>(count), what_);
    consumed_ += static_cast<int64_t>(count);
    if (scrambled_) Descramble(key_, bytes.data(), static_cast<int64_t>(count) / 4);
    return bytes;
}

Bytes BodyStream::Next(size_t maxBytes) {
    if (AtEnd()) return {};
    // For example, 10 becomes 8 and 1 becomes 4.
    maxBytes = std::max<size_t>(maxBytes, 4) / 4 * 4;  // whole words, so descrambling stays aligned
    // A cut text's broken character must lie in its last piece: a short rest joins the piece before.
    if (!mark_.empty() && size_ - produced_ < static_cast<int64_t>(maxBytes) + 8)
        maxBytes = static_cast<size_t>(std::max<int64_t>(size_ - produced_, 0) + 3) / 4 * 4;
    Bytes piece;
    if (produced_ < size_) {
        if (compressed_) {
            piece = Inflate(maxBytes);
        } else {
            piece = ReadStored(maxBytes);
            produced_ += static_cast<int64_t>(piece.size());
        }
    }
    // Once the whole body has been produced, the open_ bytes of a broken last character are cut
    // off and the mark is appended, then cleared so that it is added only once.
    if (!mark_.empty()) {
        Follow(piece);
        if (produced_ >= size_) {
            piece.resize(piece.size() - std::min(piece.size(), static_cast<size_t>(open_)));
            piece.insert(piece.end(), mark_.begin(), mark_.end());
            mark_.clear();
        }
    }
    return piece;
}

// Keeps open_ as the count of bytes of a character that has begun but not finished at the end of
// all bytes seen so far, across calls. For UTF-8, need_ holds the length that the lead byte
// announced: E4 sets need_ to 3 and open_ to 1, and two continuation bytes bring open_ to 3 and
// then back to 0.
void BodyStream::Follow(const Bytes& piece) {
    for (const uint8_t b : piece) {
        switch (encoding_) {
        case TextEncoding::Utf8:
            if (open_ > 0 && (b & 0xC0) == 0x80) {
                if (++open_ == need_) open_ = 0;
            } else {
                need_ = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
                open_ = need_ > 1 ? 1 : 0;
            }
            break;
        case TextEncoding::Gb18030:  // two bytes, or four with digits second and fourth
            // For example, 81 then 35 gives 2, a third byte gives 3 and the fourth closes the
            // character; 81 then 40 closes it at two bytes.
            if (open_ == 1 && b >= 0x30 && b <= 0x39)
                open_ = 2;
            else if (open_ == 2)
                open_ = 3;
            else if (open_ != 0)
                open_ = 0;
            else
                open_ = b >= 0x81 && b <= 0xFE ? 1 : 0;
            break;
        case TextEncoding::Big5:
            // A lead byte opens a character, and whatever byte follows it closes that character.
            open_ = open_ == 0 && b >= 0x81 && b <= 0xFE ? 1 : 0;
            break;
        case TextEncoding::ShiftJis:
            open_ = open_ == 0 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 1 : 0;
            break;
        }
    }
}

// Loops until out is full, the stream ends, zlib reports an error or the stored bytes run out,
// refilling input_ whenever it has been used up. Anything short of min(maxBytes, size_ -
// produced_) bytes is thrown as an inflate failure.
Bytes BodyStream::Inflate(size_t maxBytes) {
    Bytes out(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(maxBytes), size_ - produced_)));
    size_t filled = 0;
    int rc = Z_OK;
    while (filled < out.size()) {
        if (inputAt_ == input_.size() && consumed_ < blockLength_) {
            input_ = ReadStored(kInputChunk);
            inputAt_ = 0;
        }
        z_stream& z = *zlib_;
        const uInt inChunk = static_cast<uInt>(std::min<size_t>(input_.size() - inputAt_, UINT_MAX));
        const uInt outChunk = static_cast<uInt>(out.size() - filled);
        z.next_in = input_.data() + inputAt_;
        z.avail_in = inChunk;
        z.next_out = out.data() + filled;
        z.avail_out = outChunk;
        rc = inflate(&z, Z_NO_FLUSH);
        // Only the bytes zlib actually took are counted, so any input it left is used on the next
        // round or the next call.
        inputAt_ += inChunk - z.avail_in;
        filled += outChunk - z.avail_out;
        if (rc == Z_STREAM_END || rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) break;
        const bool noMoreInput = inputAt_ == input_.size() && consumed_ == blockLength_;
        if (rc == Z_BUF_ERROR && noMoreInput) break;  // the data broke off
    }
    produced_ += static_cast<int64_t>(filled);
    if (filled < out.size())
        ThrowInflateFailure(rc, zlib_->msg ? zlib_->msg : "", static_cast<size_t>(produced_),
                            static_cast<size_t>(size_), what_);
    return out;
}

}  // namespace qbx
