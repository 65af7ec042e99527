// What a rescue read learned about a damaged document: which bodies are cut,
// which records are lost and which attachment tables hold damaged entries.
// The reader consults it, so the window, qbxtool, conversion and the library
// read a rescued document like any other.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DocumentEncoding.h"
#include "QbxDocument.h"

namespace qbx {

// A body whose block breaks off: `stored` bytes of it exist after its 4-byte
// length, and `length` bytes of body read from them (the text inflated up
// to the damage, or the descrambled bytes up to the end of the file).
struct CutBody {
    int64_t stored = 0;
    int64_t length = 0;
    // The text is whole: only the block's length claims more bytes than its
    // stream holds.
    bool whole = false;
    // The body is RTF, where a line break is no break: the mark starts a paragraph.
    bool rtf = false;
};

// How a record the catalog points at reads when its data is lost: without
// body and attachments, keeping its stored fields and password, or blank
// (nothing there looks like a record, or a folder made by the rescue).
enum class LostRecord { KeepFields, Blank };

// The words a text that breaks off ends with, on a line of their own, in
// the document's encoding; the program sets them in its language once it
// knows that encoding (SetCutMark). The broken character before them is
// dropped as the encoding tells it.
class CutMark {
public:
    // Changed while a worker may read the document (the user picks another encoding).
    void Set(TextEncoding encoding, std::string text) {
        const std::lock_guard lock(mutex_);
        encoding_ = encoding;
        text_ = std::move(text);
    }
    std::pair<TextEncoding, std::string> Get() const {
        const std::lock_guard lock(mutex_);
        return {encoding_, text_};
    }

private:
    mutable std::mutex mutex_;
    TextEncoding encoding_ = TextEncoding::Gb18030;
    std::string text_;
};

struct RescuedParts {
    std::unordered_map<int32_t, CutBody> cutBodies;  // by record position
    std::unordered_map<int32_t, LostRecord> lostRecords;
    // Tables read entry by entry, damaged entries marked, by table position;
    // only tables with damage are here.
    std::unordered_map<int32_t, std::vector<AttachmentEntry>> tables;
    std::shared_ptr<CutMark> cutMark = std::make_shared<CutMark>();
};

}  // namespace qbx
