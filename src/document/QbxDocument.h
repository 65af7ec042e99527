// QbxDocument: one open document, read-only. Every read is a const call that
// returns its value through positioned reads of the file, so any number of
// threads may share one document. Every stored position and length is checked
// against the file before use; damaged data raises QbxError naming what was
// wrong and where.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BlockLedger.h"
#include "QbxFormat.h"
#include "QbxText.h"

namespace qbx {

using Bytes = std::vector<uint8_t>;

// The most a body may hold to be read whole (shown, searched, converted,
// indexed); longer bodies only stream. No article of a real document comes
// near it, while a 2 MB document can declare a gigabyte of text.
constexpr int64_t kMaxWholeBody = int64_t{64} << 20;

struct AttachmentEntry {
    std::string Name;       // the stored name bytes (code page 936), up to a NUL
    std::string SizeText;   // "1023 Bytes", "2 KB"
    std::string Extension;  // from the last "." on, or empty
    uint32_t Key = 0;
    int32_t Size = 0;
    int32_t DataPos = 0;
    double SaveTime = 0;
    // Why its data cannot be read although the table can (its block shares
    // stored bytes with another entry's); empty when nothing is known wrong.
    std::string Damage;
};

// A node's record, its text fields descrambled, with the position it was read
// from: its body block follows it there.
struct NodeRecord : NodeRecordFields {
    int32_t Position = -1;
};

// The catalog as stored: its head, the descrambled title text and the raw
// entry array (both empty when the text length is 0).
struct RawCatalog {
    CatalogHeader Head;
    Bytes Text;
    Bytes Entries;
};

// The start of the title text (64 KiB): enough to tell the titles' encoding.
std::string_view TitleSample(const Bytes& titleText);

class QbxDocument;
struct RescuedParts;

// What opening a document came to, and the document when it opened.
struct OpenResult {
    enum class Status { Opened, NeedsPassword, WrongPassword, CannotRead };
    Status status = Status::CannotRead;
    std::string message;   // why it cannot be read
    bool damaged = false;  // cannot read: the file opened but its header does not fit
    int systemError = 0;   // cannot read: errno of the failed open
    std::shared_ptr<const QbxDocument> document;
    // Needs or wrong password: the start of the titles, whose encoding the
    // typed password must be encoded in.
    std::string titleSample;
};

class QbxDocument {
public:
    // Opens `path` with its document at `baseOffset`. A document with a
    // password opens only with that password (code page 936 bytes, compared
    // exactly); without one given it needs a password.
    static OpenResult Open(const std::string& path, int64_t baseOffset,
                           const std::optional<std::string>& password = std::nullopt);
    // Opens the file and reads its header, whatever the password: nullptr when
    // the file cannot be opened as a regular file; a header that does not fit
    // raises QbxError.
    static std::shared_ptr<QbxDocument> OpenFile(const std::string& path, int64_t baseOffset);

    ~QbxDocument();
    QbxDocument(const QbxDocument&) = delete;
    QbxDocument& operator=(const QbxDocument&) = delete;

    const std::string& FileName() const { return fileName_; }
    int64_t BaseOffset() const { return baseOffset_; }
    const DocumentHeader& Header() const { return header_; }
    std::string PasswordText() const { return FieldText(header_.Password); }
    std::string AuthorText() const { return FieldText(header_.Author); }

    RawCatalog ReadCatalog() const { return ReadCatalogAt(header_.CatalogPos); }
    // The catalog at `position`, wherever the header says it is.
    RawCatalog ReadCatalogAt(int32_t position) const;
    NodeRecord ReadNode(int32_t position) const;
    // The node's own password, without the rest of its record.
    std::string ReadNodePassword(int32_t position) const;
    // The body block after the record: descrambled (formats 0-2), inflated (3,
    // 4) or as stored (any other). A body over kMaxWholeBody raises QbxError
    // (Kind::TooLarge) before it is read.
    Bytes ReadBody(const NodeRecord& node) const;
    // The stored bytes of the node's body block and of an attachment's data
    // block (length included), checked to lie inside the file.
    StoredBlock BodyBlock(const NodeRecord& node) const;
    StoredBlock AttachmentBlock(const AttachmentEntry& item) const;
    // The attachment table at `position`, in table order. An entry whose data
    // block shares stored bytes with an earlier entry's is marked damaged.
    std::vector<AttachmentEntry> ReadAttachments(int32_t position) const;
    // Claims the node's body block in `ledger`; raises when another body or
    // attachment claimed some of its bytes before.
    void ClaimBody(const NodeRecord& node, BlockLedger& ledger) const;
    // Claims the entry's data block in `ledger`, or marks the entry damaged
    // when another entry claimed its bytes before (reading it then raises).
    void ClaimAttachmentData(AttachmentEntry& item, BlockLedger& ledger) const;
    // An attachment's file content.
    Bytes ReadAttachmentData(const AttachmentEntry& item) const;
    // Whether `path` names this document's own file (through a link or
    // another hard link too): nothing may be written there.
    bool IsOwnFile(const std::string& path) const;
    // Writes the attachment to `fileName`, creating or replacing the file
    // (with `mode` before the umask) without following a link at that name;
    // damaged data is found, and a failed write ends, with the old file untouched.
    void ExtractAttachment(const std::string& fileName, const AttachmentEntry& item, mode_t mode = 0666) const;

    // The document's size from its header on, as the file is now.
    int64_t Size() const;
    // Set once by a rescue read, before the document is shared: from then on
    // cut bodies read up to their damage, lost records read without body
    // and attachments, and damaged attachment tables read entry by entry.
    void SetRescuedParts(std::shared_ptr<const RescuedParts> parts) { rescued_ = std::move(parts); }
    const RescuedParts* Rescued() const { return rescued_.get(); }

private:
    friend class BodyStream;  // reads a body block piece by piece
    friend class RescueScan;  // reads the file's bytes in order
    QbxDocument(int handle, const std::string& fileName, int64_t baseOffset, int64_t fileSize);
    // Reads `len` bytes at document position `pos`, or raises naming `what`.
    void ReadAt(int64_t pos, void* buffer, int64_t len, const std::string& what) const;
    // Raises unless `len` bytes at document position `pos` lie inside the file.
    void CheckRange(int64_t pos, int64_t len, const std::string& what) const;
    // A 32-bit length at `pos` and the block of that length after it.
    Bytes ReadBlock(int64_t pos, const std::string& what) const;

    int handle_;
    std::string fileName_;
    int64_t baseOffset_;
    DocumentHeader header_;
    mutable std::atomic<int64_t> fileSize_;  // grows when the file does
    std::shared_ptr<const RescuedParts> rescued_;
    // Applies a rescue's lost record to `node`, read at `position`.
    void ApplyLostRecord(NodeRecordFields& node, int32_t position) const;
};

}  // namespace qbx
