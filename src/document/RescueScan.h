// RescueScan: finds the node records of a damaged document by reading it in
// file order. A record counts only when its body block or its attachment
// table proves it (a zlib stream that inflates into text, a body that
// descrambles with the record's own key into RTF or text, attachment entries
// whose data blocks descramble and inflate to their sizes), so random bytes
// never make an article. Time is linear in the file size; memory holds one
// read window, one inflate window and what was found: a candidate record is
// judged by cheap checks first, and inflating one reads only as much as its
// stream gets through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BlockLedger.h"
#include "QbxDocument.h"
#include "RescuedParts.h"

typedef struct z_stream_s z_stream;

namespace qbx {

struct FoundArticle {
    NodeRecord record;           // Position is where it was found
    std::optional<CutBody> cut;  // the body breaks off, or its length claims bytes that are not its
    bool lengthWrong = false;    // the body is whole, but its length claims more bytes than it holds
    int64_t damageAt = -1;       // where the body's damage was met
    int64_t damageEnd = -1;      // the end of the body's stored bytes
    int attachments = 0;         // entries whose data reads
    int badAttachments = 0;      // entries marked damaged, or lost after a damaged entry
    int64_t end = 0;             // the first byte after what was read of it
};

struct ScanResult {
    std::vector<FoundArticle> articles;      // in file order
    std::vector<int32_t> catalogCandidates;  // catalog heads whose blocks end the file
    std::vector<StoredBlock> accounted;      // every block read as sound
    RescuedParts parts;                      // cut bodies and damaged tables
    int64_t textExamined = 0;                // body bytes judged as text, all candidates together
};

class RescueScan {
public:
    explicit RescueScan(const QbxDocument& document);

    // Scans the whole document once.
    void Run();
    // The record at `position`. A record the catalog points at needs no body
    // or attachments to count (a folder has neither); nullopt when nothing
    // there reads as a record.
    std::optional<FoundArticle> Check(int64_t position, bool fromCatalog);
    ScanResult& Result() { return result_; }
    // Counts as sound the node records without body or attachments (folders)
    // that follow or precede a sound block: nothing proves them alone, so
    // each must read as a dated record whose fields are text, next to a
    // sound block or to another such record.
    void AccountEmptyRecords();

private:
    struct BodyCheck {
        bool evidence = false;
        bool strong = false;  // a zlib stream, not text alone
        bool lengthWrong = false;
        std::optional<CutBody> cut;
        int64_t damageAt = -1, damageEnd = -1;
        int64_t end = 0;  // where the scan may go on
    };
    struct TableCheck {
        bool evidence = false;
        int good = 0, bad = 0;
        std::vector<AttachmentEntry> entries;  // kept only when something is damaged
        bool damaged = false;
        std::vector<StoredBlock> blocks;  // the table and its sound data blocks
    };
    struct Inflated {
        int64_t produced = 0, consumed = 0;
        bool streamEnd = false, failed = false;
        Bytes head;  // the first few KB of output
    };

    // Reads up to `len` bytes at `pos`, clipped to the document, from the
    // read window when it holds them; the count read.
    int64_t ReadSome(int64_t pos, uint8_t* buffer, int64_t len) const;
    const uint8_t* Window(int64_t pos, int64_t need);
    // `proved`: the catalog or a table vouches for the record, so its body
    // is read whatever it holds; `textProves`: text alone may prove it.
    BodyCheck CheckBody(const NodeRecord& record, bool proved, bool textProves);
    const TableCheck& CheckTable(int32_t position);
    // The data block an entry points at, when it fits the file.
    std::optional<StoredBlock> DataBlock(const AttachmentEntry& item);
    bool CheckData(AttachmentEntry& item, const StoredBlock& block, std::vector<StoredBlock>& blocks);
    // Inflates `stored` bytes at `pos` (descrambled with `key` first when
    // `scrambled`), stopping after `limit` bytes of output or at damage.
    Inflated Inflate(int64_t pos, int64_t stored, bool scrambled, uint32_t key, uint64_t limit);
    Inflated InflateHeld(int64_t pos, int64_t stored, uint64_t declared);
    // How many of `length` bytes at `pos` read as text, in whole chunks
    // (descrambled with `key` first when `scrambled`); stops at the first
    // chunk that does not, or in the one that does not when `exact`. A
    // `budgeted` read stops when the scan's budget for text is spent.
    int64_t TextLength(int64_t pos, int64_t length, bool scrambled, uint32_t key, bool exact = true,
                       bool budgeted = false);
    void NoteCatalogHead(int64_t pos, const uint8_t* bytes);

    const QbxDocument& document_;
    int64_t size_;
    Bytes window_;
    int64_t windowPos_ = 0;
    std::unordered_map<int32_t, TableCheck> tables_;
    std::unordered_map<int32_t, bool> data_;  // data blocks checked, by position
    BlockLedger dataLedger_;
    std::unordered_set<int32_t> tablesUsed_;  // tables that proved a record
    struct ZlibDeleter {
        void operator()(z_stream* z) const;
    };
    std::unique_ptr<z_stream, ZlibDeleter> zlib_;  // reset for each stream, not made anew
    Bytes input_, output_;                         // the inflate buffers, kept between streams
    int64_t weakUntil_ = 0;                        // the end of a body the scan did not jump over
    int64_t textBudget_;                           // bytes all full text checks may read together
    ScanResult result_;
};

// Whether `n` bytes read as text: a few control characters at most.
bool PlausibleText(const uint8_t* p, size_t n);

}  // namespace qbx
