/*
 * Opens a document file and reads its header, catalog, node records, bodies and attachment tables
 * through bounds-checked positioned reads. Open and OpenFile build the document and read the
 * header; every later read goes through ReadAt, which first calls CheckRange, so a stored position
 * or length outside the file raises QbxError before any buffer is sized from it. When rescued
 * parts are set, node, body and attachment reads consult them first and fall back to the file.
 * Body and attachment blocks can be claimed in a BlockLedger, so two blocks that share stored
 * bytes are reported.
 */
#include "QbxDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "BodyStream.h"
#include "Descramble.h"
#include "InflateStream.h"
#include "QbxError.h"
#include "RescuedParts.h"
#include "SafeFile.h"

namespace qbx {
namespace {

std::string At(int64_t pos) { return " at position " + std::to_string(pos); }

}  // namespace

std::string_view TitleSample(const Bytes& titleText) {
    constexpr size_t kSampleBytes = 64 * 1024;
    return {reinterpret_cast<const char*>(titleText.data()), std::min(titleText.size(), kSampleBytes)};
}

namespace {

// The sample of a document not opened yet, for reading its password in the
// titles' encoding; a damaged catalog tells nothing here (it is reported
// once the document opens).
std::string ClosedTitleSample(const QbxDocument& document) {
    try {
        return std::string(TitleSample(document.ReadCatalog().Text));
    } catch (const QbxError&) {
        return {};
    }
}

}  // namespace

// Password handling: an empty stored password opens with or without one given; otherwise a missing
// password gives NeedsPassword and any byte difference gives WrongPassword. A QbxError leaves the
// status at CannotRead.
OpenResult QbxDocument::Open(const std::string& path, int64_t baseOffset, const std::optional<std::string>& password) {
    OpenResult result;
    try {
        std::shared_ptr<QbxDocument> document = OpenFile(path, baseOffset);
        if (!document) {
            // A null document means open or fstat failed or the file is not regular; errno is
            // taken right after OpenFile returns.
            result.systemError = errno;
            result.message = "cannot open the file \"" + path + "\"";
            return result;
        }
        // The catalog is written after everything else: one the header places
        // inside the header itself (a zeroed header) is damage, not a
        // document whose garbled password field would be asked for.
        if (document->Header().CatalogPos < kHeaderSize)
            ThrowDamaged("the header places the catalog at " + std::to_string(document->Header().CatalogPos) +
                         ", inside the header");
        const std::string stored = document->PasswordText();
        if (!stored.empty() && !password) {
            result.status = OpenResult::Status::NeedsPassword;
        } else if (!stored.empty() && *password != stored) {
            result.status = OpenResult::Status::WrongPassword;
        } else {
            result.status = OpenResult::Status::Opened;
            result.document = std::move(document);
        }
        // The document is still owned here, because it is moved out only in the Opened branch.
        if (result.status != OpenResult::Status::Opened) result.titleSample = ClosedTitleSample(*document);
    } catch (const QbxError& e) {
        result.message = e.what();
        // Only damage sets the flag; Io and TooLarge errors leave it false.
        result.damaged = e.kind() == QbxError::Kind::Damaged;
    }
    return result;
}

std::shared_ptr<QbxDocument> QbxDocument::OpenFile(const std::string& path, int64_t baseOffset) {
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block us
    if (handle < 0) return nullptr;
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(handle);
        return nullptr;
    }
    // Owned from here: the destructor closes the file whatever is raised next.
    std::shared_ptr<QbxDocument> document(new QbxDocument(handle, path, baseOffset, st.st_size));
    // The header is read after the document owns the handle, so a throw here or in ReadAt closes
    // it through the destructor.
    if (baseOffset < 0 || baseOffset > st.st_size)
        ThrowDamaged("the document offset " + std::to_string(baseOffset) + " lies beyond the end of the file");
    uint8_t raw[kHeaderSize];
    // Document position 0 is file offset baseOffset.
    document->ReadAt(0, raw, kHeaderSize, "header");
    document->header_ = DocumentHeader::Parse(raw);
    return document;
}

QbxDocument::QbxDocument(int handle, const std::string& fileName, int64_t baseOffset, int64_t fileSize)
    : handle_(handle), fileName_(fileName), baseOffset_(baseOffset), fileSize_(fileSize) {}

QbxDocument::~QbxDocument() { ::close(handle_); }

void QbxDocument::CheckRange(int64_t pos, int64_t len, const std::string& what) const {
    if (pos < 0) ThrowDamaged(what + " has a negative position (" + std::to_string(pos) + ")");
    if (len < 0) ThrowDamaged(what + At(pos) + " has a negative length (" + std::to_string(len) + ")");
    // Subtracting keeps pos + len from overflowing. With baseOffset 100 and a 1000-byte file the
    // document has 900 bytes: pos 850 and len 60 fail, because 60 > 900 - 100 - 850.
    auto fits = [&](int64_t size) { return pos <= size - baseOffset_ && len <= size - baseOffset_ - pos; };
    if (fits(fileSize_)) return;
    struct stat st {};  // the file may have grown since it was opened
    // The refreshed size is stored in the atomic, so later checks from any thread see the grown
    // file.
    if (::fstat(handle_, &st) == 0) fileSize_ = st.st_size;
    const int64_t size = fileSize_;
    if (!fits(size))
        ThrowDamaged(what + At(pos) + " (" + std::to_string(len) + " bytes) runs past the end of the file (" +
                     std::to_string(size - baseOffset_) + " bytes)");
}

void QbxDocument::ReadAt(int64_t pos, void* buffer, int64_t len, const std::string& what) const {
    CheckRange(pos, len, what);
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < len) {
        const ssize_t n = ::pread(handle_, out + done, static_cast<size_t>(len - done), baseOffset_ + pos + done);
        // An interrupted read is retried without advancing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowIo("cannot read " + what + At(pos) + " of", fileName_, errno);
        // Zero bytes after a passed range check means the file shrank since it was checked.
        if (n == 0) ThrowDamaged(what + At(pos) + " runs past the end of the file");  // the file shrank
        done += n;
    }
}

Bytes QbxDocument::ReadBlock(int64_t pos, const std::string& what) const {
    uint8_t rawLength[4];
    ReadAt(pos, rawLength, 4, what);
    const int32_t length = LoadLE<int32_t>(rawLength);
    // A negative or oversized length raises here, before the vector below is allocated from it.
    CheckRange(pos + 4, length, what);  // before anything is sized after it
    Bytes block(static_cast<size_t>(length));
    ReadAt(pos + 4, block.data(), length, what);
    return block;
}

RawCatalog QbxDocument::ReadCatalogAt(int32_t position) const {
    RawCatalog catalog;
    uint8_t raw[kCatalogHeadSize];
    ReadAt(position, raw, kCatalogHeadSize, "catalog");
    catalog.Head = CatalogHeader::Parse(raw);
    const CatalogHeader& head = catalog.Head;
    // An empty text returns the head alone, and the entry count is not checked.
    if (head.TextLength == 0) return catalog;
    const int64_t textPos = int64_t{position} + kCatalogHeadSize;
    if (head.EntryCount < 0)
        ThrowDamaged("catalog" + At(position) + " has a negative entry count (" + std::to_string(head.EntryCount) +
                     ")");
    // The product is taken in 64 bits, so the largest int32 count times 8 cannot overflow.
    const int64_t entryBytes = int64_t{head.EntryCount} * kCatalogEntrySize;
    // Both blocks are checked before anything is sized after them.
    CheckRange(textPos, head.TextLength, "catalog text");
    CheckRange(textPos + head.TextLength, entryBytes, "catalog entry array");
    catalog.Text.resize(static_cast<size_t>(head.TextLength));
    catalog.Entries.resize(static_cast<size_t>(entryBytes));
    ReadAt(textPos, catalog.Text.data(), head.TextLength, "catalog text");
    ReadAt(textPos + head.TextLength, catalog.Entries.data(), entryBytes, "catalog entry array");
    // Descramble is given TextLength / 4; a 10-byte text passes 2.
    Descramble(head.Key, catalog.Text.data(), head.TextLength / 4);
    return catalog;
}

int64_t QbxDocument::Size() const {
    struct stat st {};
    if (::fstat(handle_, &st) == 0) fileSize_ = st.st_size;
    return fileSize_ - baseOffset_;
}

void QbxDocument::ApplyLostRecord(NodeRecordFields& node, int32_t position) const {
    if (!rescued_) return;
    const auto lost = rescued_->lostRecords.find(position);
    if (lost == rescued_->lostRecords.end()) return;
    // A blank lost record resets every field; any lost record is read without body or attachments.
    if (lost->second == LostRecord::Blank) node = NodeRecordFields{};
    node.ContentFlag = kContentNone;
    node.AttachPos = 0;
}

NodeRecord QbxDocument::ReadNode(int32_t position) const {
    NodeRecord node;
    node.Position = position;
    // A blank lost record is not read from the file: the result has only its position set.
    if (rescued_ && rescued_->lostRecords.contains(position) && rescued_->lostRecords.at(position) == LostRecord::Blank)
        return node;
    uint8_t raw[kNodeRecordSize];
    ReadAt(position, raw, kNodeRecordSize, "node record");
    static_cast<NodeRecordFields&>(node) = NodeRecordFields::Parse(raw);
    node.DescrambleFields();
    ApplyLostRecord(node, position);
    return node;
}

std::string QbxDocument::ReadNodePassword(int32_t position) const {
    if (rescued_ && rescued_->lostRecords.contains(position) && rescued_->lostRecords.at(position) == LostRecord::Blank)
        return {};
    uint8_t raw[kNodeRecordSize];
    ReadAt(position, raw, kNodeRecordSize, "node record");
    NodeRecordFields record = NodeRecordFields::Parse(raw);
    // Only the password field is descrambled, with the record's key and a count of 3 for its 12
    // bytes.
    Descramble(record.Key, record.Password, 3);
    return FieldText(record.Password);
}

StoredBlock QbxDocument::BodyBlock(const NodeRecord& node) const {
    const int64_t pos = int64_t{node.Position} + kNodeRecordSize;
    // A cut body's length comes from the rescue, not from its stored length field.
    if (rescued_ && rescued_->cutBodies.contains(node.Position))
        return {pos, int64_t{4} + rescued_->cutBodies.at(node.Position).stored};
    uint8_t rawLength[4];
    ReadAt(pos, rawLength, 4, "body of the node" + At(node.Position));
    const int32_t length = LoadLE<int32_t>(rawLength);
    CheckRange(pos + 4, length, "body of the node" + At(node.Position));
    // The block starts right after the record and includes the 4-byte length: a stored length of
    // 100 makes a 104-byte block.
    return {pos, int64_t{4} + length};
}

StoredBlock QbxDocument::AttachmentBlock(const AttachmentEntry& item) const {
    const std::string what = "data of attachment \"" + item.Name + "\"" + At(item.DataPos);
    uint8_t rawLength[4];
    ReadAt(item.DataPos, rawLength, 4, what);
    const int32_t length = LoadLE<int32_t>(rawLength);
    CheckRange(int64_t{item.DataPos} + 4, length, what);
    return {item.DataPos, int64_t{4} + length};
}

Bytes QbxDocument::ReadBody(const NodeRecord& node) const {
    const std::string what = "body of the node" + At(node.Position);
    // The rescue's length is checked against the limit before any piece is read; pieces of 1 MiB
    // are appended until the stream ends.
    if (rescued_ && rescued_->cutBodies.contains(node.Position)) {  // what is left of it, piece by piece
        const int64_t length = rescued_->cutBodies.at(node.Position).length;
        if (length > kMaxWholeBody) ThrowTooLarge(what, length, kMaxWholeBody);
        BodyStream stream(*this, node);
        Bytes body;
        body.reserve(static_cast<size_t>(length));
        while (!stream.AtEnd()) {
            const Bytes piece = stream.Next(1 << 20);
            body.insert(body.end(), piece.begin(), piece.end());
        }
        return body;
    }
    const StoredBlock block = BodyBlock(node);
    const bool compressed = IsCompressedFormat(node.ContentFormat);
    // Only an uncompressed body can be judged by its stored size; a compressed one is judged below
    // by the length it declares.
    if (!compressed && block.length - 4 > kMaxWholeBody) ThrowTooLarge(what, block.length - 4, kMaxWholeBody);
    Bytes body = ReadBlock(block.pos, what);
    if (IsScrambledFormat(node.ContentFormat)) {
        Descramble(node.Key, body.data(), static_cast<int64_t>(body.size()) / 4);
    } else if (compressed) {
        if (body.size() >= 4) {  // a length no deflate stream of this size can make is damage, found next
            const uint64_t declared = LoadLE<uint32_t>(body.data());
            // A declared size over the limit raises TooLarge only if a stream this size could
            // plausibly inflate to it; a larger claim is left for InflateStream to report as
            // damage.
            if (declared > kMaxWholeBody && declared <= kMaxInflateRatio * (body.size() - 4) + kInflateSlack)
                ThrowTooLarge(what, static_cast<int64_t>(declared), kMaxWholeBody);
        }
        InflateStream(body, what);
    }  // any other format: stored as is
    return body;
}

std::vector<AttachmentEntry> QbxDocument::ReadAttachments(int32_t position) const {
    // A table the rescue read entry by entry replaces the one in the file.
    if (rescued_)
        if (const auto table = rescued_->tables.find(position); table != rescued_->tables.end()) return table->second;
    const std::string what = "attachment table" + At(position);
    uint8_t rawCount[4];
    ReadAt(position, rawCount, 4, what);
    const int32_t count = LoadLE<int32_t>(rawCount);
    if (count <= 0) return {};
    // Entries vary in length; read what the table can span at most, clipped to
    // the file, and parse from memory.
    const int64_t tablePos = int64_t{position} + 4;
    // The range check in ReadAt above ensures tablePos lies inside the file, so this is not
    // negative.
    const int64_t available = fileSize_ - baseOffset_ - tablePos;
    // Each entry spans at most 25 + 255 bytes: a count of 3 reads at most 840 bytes, fewer near
    // the end of the file.
    const int64_t span = std::clamp<int64_t>(int64_t{count} * (kAttachmentFixedSize + 255), 0, available);
    Bytes table(static_cast<size_t>(span));
    ReadAt(tablePos, table.data(), span, what);

    std::vector<AttachmentEntry> items;
    BlockLedger ledger;  // entries of one table never share a data block
    // The reservation is bounded by what the span can hold: a count of 1000000 with an 840-byte
    // span reserves 34.
    items.reserve(static_cast<size_t>(std::min<int64_t>(count, span / kAttachmentFixedSize + 1)));
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Both the name-length byte and the fixed part after the name must lie inside what was
        // read.
        if (at + 1 > table.size() || at + kAttachmentFixedSize + table[at] > table.size())
            ThrowDamaged(what + ": entry " + std::to_string(i) + " of " + std::to_string(count) +
                         " runs past the end of the file");
        const uint8_t nameLength = table[at];
        const uint8_t* p = table.data() + at + 1;
        AttachmentEntry item;
        // After the length byte and the name come the save time (8 bytes), key, size and data
        // position (4 each).
        item.SaveTime = LoadLE<double>(p + nameLength);
        item.Key = LoadLE<uint32_t>(p + nameLength + 8);
        item.Size = LoadLE<int32_t>(p + nameLength + 12);
        item.DataPos = LoadLE<int32_t>(p + nameLength + 16);
        Bytes name(p, p + nameLength);
        Descramble(item.Key, name.data(), nameLength / 4);
        item.Name = FieldText(name.data(), name.size());
        item.SizeText = AttachmentSizeText(item.Size);
        item.Extension = FileExtension(item.Name);
        // One ledger per table, so only entries of this table are compared with each other.
        ClaimAttachmentData(item, ledger);
        items.push_back(std::move(item));
        at += kAttachmentFixedSize + nameLength;
    }
    return items;
}

void QbxDocument::ClaimBody(const NodeRecord& node, BlockLedger& ledger) const {
    ledger.ClaimOrRaise(BodyBlock(node), "body of the node" + At(node.Position));
}

void QbxDocument::ClaimAttachmentData(AttachmentEntry& item, BlockLedger& ledger) const {
    const std::string what = "data of attachment \"" + item.Name + "\"" + At(item.DataPos);
    StoredBlock block;
    try {
        block = AttachmentBlock(item);
    } catch (const QbxError&) {
        // The failure is raised again when the data is read.
        return;  // reading the data will say what is wrong
    }
    const std::string earlier = ledger.Claim(block, what);
    // The first damage found for an entry is kept.
    if (!earlier.empty() && item.Damage.empty())
        item.Damage = "damaged document: " + what + " shares its stored bytes with the " + earlier;
}

Bytes QbxDocument::ReadAttachmentData(const AttachmentEntry& item) const {
    // An entry marked as sharing bytes raises here rather than returning another entry's data.
    if (!item.Damage.empty()) throw QbxError(QbxError::Kind::Damaged, item.Damage);
    const std::string what = "data of attachment \"" + item.Name + "\"" + At(item.DataPos);
    Bytes data = ReadBlock(item.DataPos, what);
    // Attachment data is always descrambled and then inflated, whatever the entry holds.
    Descramble(item.Key, data.data(), static_cast<int64_t>(data.size()) / 4);
    InflateStream(data, what);
    return data;
}

bool QbxDocument::IsOwnFile(const std::string& path) const { return IsFileOf(handle_, path); }

void QbxDocument::ExtractAttachment(const std::string& fileName, const AttachmentEntry& item, mode_t mode) const {
    if (IsOwnFile(fileName)) ThrowIo("cannot write over the document itself:", fileName, EINVAL);
    BodyStream data(*this, item);
    // Data up to the whole-body limit is read and written at once; larger data is streamed in 1
    // MiB pieces.
    if (data.Size() <= kMaxWholeBody) {  // inflated in one go, the fastest way
        const Bytes whole = ReadAttachmentData(item);
        WriteFileSafely(fileName, whole.data(), whole.size(), mode);
        return;
    }
    // A large attachment a piece at a time; damage found on the way leaves
    // the old file as it was.
    SafeFileWriter file(fileName, mode);
    while (!data.AtEnd()) {
        const Bytes piece = data.Next(1 << 20);
        file.Write(piece.data(), piece.size());
    }
    // Commit is reached only after every piece is written; a raise before it leaves the target
    // untouched.
    file.Commit();
}

}  // namespace qbx
