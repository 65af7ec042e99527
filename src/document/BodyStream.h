// BodyStream: a node's body (or an attachment's data) read piece by piece,
// each piece descrambled and inflated as it is read, so the start of a long
// body is at hand before the rest is read and a body of any size costs only a
// piece of memory. The pieces joined are exactly what QbxDocument::ReadBody
// (ReadAttachmentData) returns; damaged data raises the same error when the
// piece holding it is read. A body a rescue read found cut gives what is left
// of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DocumentEncoding.h"
#include "QbxDocument.h"

typedef struct z_stream_s z_stream;

namespace qbx {

struct CutBody;
class CutMark;

class BodyStream {
public:
    // Reads the body block's length; a block that does not fit the file raises.
    BodyStream(const QbxDocument& document, const NodeRecord& node);
    // An attachment's data: scrambled with the entry's key, then compressed.
    // An entry marked damaged raises here.
    BodyStream(const QbxDocument& document, const AttachmentEntry& item);
    ~BodyStream();
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;

    // The next piece, at most `maxBytes` long (at least 4, and the end of a
    // cut text with its mark); empty once the body is done.
    Bytes Next(size_t maxBytes = 256 * 1024);
    bool AtEnd() const { return produced_ >= size_ && mark_.empty(); }
    // The body's length: the stored one, or the declared length of a
    // compressed body; with its mark for a cut text, which drops its broken
    // last character (up to 3 bytes) too.
    int64_t Size() const { return size_ + markLength_; }

private:
    // Reads the block's length at `pos` and, when compressed, the declared length.
    void Begin(int64_t pos);
    void BeginCut(int64_t pos, const CutBody& cut, const CutMark& mark);
    // Follows a cut text's characters, to drop the one the cut breaks.
    void Follow(const Bytes& piece);
    void StartInflate();
    Bytes ReadStored(size_t count);
    Bytes Inflate(size_t maxBytes);

    const QbxDocument& document_;
    std::string what_;
    bool scrambled_ = false;  // each stored word XORed with NOT key_
    uint32_t key_ = 0;
    int64_t blockPos_ = 0;     // the first stored byte after the block's length
    int64_t blockLength_ = 0;  // stored bytes
    int64_t consumed_ = 0;     // stored bytes read so far
    int64_t size_ = 0;
    int64_t produced_ = 0;
    bool compressed_ = false;
    std::unique_ptr<z_stream> zlib_;
    Bytes input_;  // read but not yet inflated
    size_t inputAt_ = 0;
    std::string mark_;  // still to come after a cut text
    int64_t markLength_ = 0;
    TextEncoding encoding_ = TextEncoding::Gb18030;
    int open_ = 0, need_ = 0;  // bytes of a character begun, and how many it takes
};

}  // namespace qbx
