#include "RescueScan.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Descramble.h"
#include "InflateStream.h"
#include "QbxError.h"
#include "QbxText.h"

namespace qbx {
namespace {

constexpr int64_t kWindow = 1 << 20;
constexpr size_t kSample = 1024;       // bytes of a body judged as text
constexpr size_t kInflateHead = 4096;  // output kept to judge the text of a compressed body
constexpr int kMaxCatalogCandidates = 8;

bool IsControl(uint8_t b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F; }

// A text field before its NUL holds no control characters.
bool PlausibleField(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n && p[i] != 0; ++i)
        if (IsControl(p[i])) return false;
    return true;
}

bool PlausibleFields(const NodeRecordFields& r) {
    return PlausibleField(r.Author, sizeof r.Author) && PlausibleField(r.Keyword, sizeof r.Keyword) &&
           PlausibleField(r.Password, sizeof r.Password);
}

// A text field before its NUL holds no control characters and no 0xFF, a
// byte no encoding of these documents uses: zeroed bytes descramble with
// key 0 into fields of 0xFF, which would read as a password.
bool TextField(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n && p[i] != 0; ++i)
        if (IsControl(p[i]) || p[i] == 0xFF) return false;
    return true;
}

// Whether a record nothing else proves (a folder the catalog names) reads as
// one: its format known, its date a date, its fields text.
bool RecordReads(const NodeRecordFields& r) {
    const bool dated = std::isfinite(r.PubDate) && r.PubDate >= -657434 && r.PubDate < 2958466;
    return r.ContentFormat >= 0 && r.ContentFormat <= kFormatCompressedAlso && dated &&
           TextField(r.Author, sizeof r.Author) && TextField(r.Keyword, sizeof r.Keyword) &&
           TextField(r.Password, sizeof r.Password);
}

// CM 8 (deflate), a window of at most 32 KB, no preset dictionary, and the check bits.
bool ZlibHeader(uint8_t cmf, uint8_t flg) {
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && !(flg & 0x20) && ((cmf << 8) | flg) % 31 == 0;
}

bool StartsRtf(const uint8_t* p, size_t n) { return n >= 5 && std::memcmp(p, "{\\rtf", 5) == 0; }

// Whether `n` bytes go on a text already found: one stray control character
// is allowed even in a short piece, the foreign bytes of a record or a
// binary block hold many. The body's last piece may end in NUL padding.
bool TextFollows(const uint8_t* p, size_t n, bool last) {
    while (last && n > 0 && p[n - 1] == 0) --n;
    size_t control = 0;
    for (size_t i = 0; i < n; ++i) {  // without branches, so it vectorises: every body byte passes here
        const uint8_t b = p[i];
        control += static_cast<size_t>((b < 0x20) & (b != '\t') & (b != '\n') & (b != '\r') & (b != '\f')) |
                   static_cast<size_t>(b == 0x7F);
    }
    return control <= n / 64 + 1;
}

}  // namespace

bool PlausibleText(const uint8_t* p, size_t n) {
    while (n > 0 && p[n - 1] == 0) --n;  // a body may end in NUL padding
    if (n == 0) return false;
    const size_t allowed = n / 64;
    size_t control = 0;
    for (size_t i = 0; i < n; ++i)
        if (IsControl(p[i]) && ++control > allowed) return false;  // binary shows early
    return true;
}

RescueScan::RescueScan(const QbxDocument& document)
    : document_(document), size_(document.Size()), textBudget_(2 * size_ + (16 << 20)) {}

int64_t RescueScan::ReadSome(int64_t pos, uint8_t* buffer, int64_t len) const {
    if (pos < 0 || pos >= size_ || len <= 0) return 0;
    len = std::min(len, size_ - pos);
    if (pos >= windowPos_ && pos + len <= windowPos_ + static_cast<int64_t>(window_.size()))
        std::memcpy(buffer, window_.data() + (pos - windowPos_), static_cast<size_t>(len));  // read already
    else
        document_.ReadAt(pos, buffer, len, "bytes");
    return len;
}

const uint8_t* RescueScan::Window(int64_t pos, int64_t need) {
    if (pos + need > size_) return nullptr;
    if (pos < windowPos_ || pos + need > windowPos_ + static_cast<int64_t>(window_.size())) {
        window_.resize(static_cast<size_t>(std::min(kWindow, size_ - pos)));
        windowPos_ = pos;
        document_.ReadAt(pos, window_.data(), static_cast<int64_t>(window_.size()), "bytes");
    }
    return window_.data() + (pos - windowPos_);
}

void RescueScan::Run() {
    for (int64_t p = kHeaderSize; p + kCatalogHeadSize <= size_;) {
        const uint8_t* r = Window(p, std::min<int64_t>(kNodeRecordSize, size_ - p));
        NoteCatalogHead(p, r);
        if (p + kNodeRecordSize <= size_) {
            const int32_t format = LoadLE<int32_t>(r);
            const int32_t flag = LoadLE<int32_t>(r + 32);
            const int32_t attachPos = LoadLE<int32_t>(r + 100);
            const bool attachFits = attachPos == 0 || (attachPos >= kHeaderSize && attachPos < size_);
            if (format >= 0 && format <= kFormatCompressedAlso && (flag == kContentNone || flag == kContentBody) &&
                attachFits && (flag == kContentBody || attachPos != 0)) {
                if (std::optional<FoundArticle> found = Check(p, false)) {
                    p = std::max(p + 1, found->end);
                    result_.articles.push_back(std::move(*found));
                    continue;
                }
            }
        }
        ++p;
    }
}

void RescueScan::AccountEmptyRecords() {
    std::vector<StoredBlock> blocks = result_.accounted;
    std::sort(blocks.begin(), blocks.end(), [](const StoredBlock& a, const StoredBlock& b) { return a.pos < b.pos; });
    auto soundEmpty = [this](int64_t pos) {
        uint8_t raw[kNodeRecordSize];
        if (ReadSome(pos, raw, kNodeRecordSize) < kNodeRecordSize) return false;
        if (std::all_of(raw, raw + kNodeRecordSize, [](uint8_t b) { return b == 0; })) return false;  // zeroed
        NodeRecordFields r = NodeRecordFields::Parse(raw);
        r.DescrambleFields();
        const bool dated = std::isfinite(r.PubDate) && r.PubDate != 0 && r.PubDate >= -657434 && r.PubDate < 2958466;
        return r.ContentFlag == kContentNone && r.AttachPos == 0 && r.ContentFormat >= 0 &&
               r.ContentFormat <= kFormatCompressedAlso && dated && PlausibleFields(r);
    };
    int64_t covered = 0;
    // Walks in from both sound ends of a gap, so folders beside damage count too.
    auto fill = [&](int64_t from, int64_t to) {
        from = std::max<int64_t>(from, kHeaderSize);
        int64_t a = from;
        while (a + kNodeRecordSize <= to && soundEmpty(a)) a += kNodeRecordSize;
        if (a > from) result_.accounted.push_back({from, a - from});
        int64_t b = to;
        while (b - kNodeRecordSize >= a && soundEmpty(b - kNodeRecordSize)) b -= kNodeRecordSize;
        if (b < to) result_.accounted.push_back({b, to - b});
    };
    for (const StoredBlock& b : blocks) {
        fill(covered, b.pos);
        covered = std::max(covered, b.End());
    }
    fill(covered, size_);
}

void RescueScan::NoteCatalogHead(int64_t pos, const uint8_t* r) {
    if (result_.catalogCandidates.size() >= kMaxCatalogCandidates || pos > INT32_MAX) return;
    if (LoadLE<uint32_t>(r) != 0 || LoadLE<uint32_t>(r + 16) != 0) return;
    const int64_t entries = LoadLE<int32_t>(r + 8), text = LoadLE<int32_t>(r + 12);
    if (entries <= 0 || text <= 0) return;
    if (pos + kCatalogHeadSize + text + entries * kCatalogEntrySize == size_)
        result_.catalogCandidates.push_back(static_cast<int32_t>(pos));
}

std::optional<FoundArticle> RescueScan::Check(int64_t position, bool fromCatalog) {
    if (position < kHeaderSize || position + kNodeRecordSize > size_ || position > INT32_MAX) return std::nullopt;
    uint8_t raw[kNodeRecordSize];
    ReadSome(position, raw, kNodeRecordSize);
    FoundArticle found;
    static_cast<NodeRecordFields&>(found.record) = NodeRecordFields::Parse(raw);
    found.record.DescrambleFields();
    found.record.Position = static_cast<int32_t>(position);
    const NodeRecord& r = found.record;
    if (r.ContentFlag != kContentNone && r.ContentFlag != kContentBody) return std::nullopt;
    if (r.AttachPos != 0 && (r.AttachPos < kHeaderSize || r.AttachPos >= size_) && !fromCatalog) return std::nullopt;

    found.end = position + kNodeRecordSize;
    const TableCheck* table = nullptr;
    bool tableProves = false;
    if (r.AttachPos >= kHeaderSize && r.AttachPos < size_) {
        table = &CheckTable(r.AttachPos);
        // Each table proves one record: records written one by one never share one.
        tableProves = table->evidence && !tablesUsed_.contains(r.AttachPos);
    }
    bool evidence = tableProves;
    BodyCheck body;
    if (r.ContentFlag == kContentBody) {
        // Inside the bytes an earlier article's body may still claim, text
        // alone proves nothing: a repeated record would find itself again
        // and again in its neighbour's "body".
        const bool textProves = position >= weakUntil_;
        body = CheckBody(r, fromCatalog || tableProves, textProves);
        evidence = evidence || (body.evidence && (body.strong || textProves));
    }
    if (!evidence && (!fromCatalog || !RecordReads(r))) return std::nullopt;
    if (table) tablesUsed_.insert(r.AttachPos);
    // The text of a body the scan did not jump over is its own: records
    // there must prove themselves by more than text.
    if (r.ContentFlag == kContentBody && !body.strong && body.cut)
        weakUntil_ = std::max(weakUntil_, position + kNodeRecordSize + 4 + body.cut->length);

    // Accepted: what was read of it is sound, what could not be is noted.
    result_.accounted.push_back({position, kNodeRecordSize});
    if (r.ContentFlag == kContentBody) {
        found.cut = body.cut;
        found.lengthWrong = body.lengthWrong;
        found.damageAt = body.damageAt;
        found.damageEnd = body.damageEnd;
        found.end = std::max(found.end, body.end);
        const int64_t soundEnd = body.cut ? body.damageAt : body.end;
        if (soundEnd > position + kNodeRecordSize)
            result_.accounted.push_back({position + kNodeRecordSize, soundEnd - position - kNodeRecordSize});
        if (body.cut) result_.parts.cutBodies[r.Position] = *body.cut;
    }
    if (table) {
        found.attachments = table->good;
        found.badAttachments = table->bad;
        result_.accounted.insert(result_.accounted.end(), table->blocks.begin(), table->blocks.end());
        if (table->damaged) result_.parts.tables[r.AttachPos] = table->entries;
    } else if (r.AttachPos != 0) {
        found.badAttachments = 1;  // the table lies outside the document
        result_.parts.tables[r.AttachPos] = {};
    }
    return found;
}

RescueScan::BodyCheck RescueScan::CheckBody(const NodeRecord& r, bool proved, bool textProves) {
    BodyCheck b;
    const int64_t lengthPos = int64_t{r.Position} + kNodeRecordSize;
    const int64_t dataPos = lengthPos + 4;
    b.end = lengthPos;
    uint8_t rawLength[4];
    if (ReadSome(lengthPos, rawLength, 4) < 4) {  // the file ends before the body does
        b.cut = CutBody{};
        b.damageAt = b.damageEnd = std::min(lengthPos, size_);
        return b;
    }
    const int64_t length = LoadLE<int32_t>(rawLength);
    if (length < 0) {
        b.cut = CutBody{};
        b.damageAt = lengthPos;
        b.damageEnd = dataPos;
        return b;
    }
    const int64_t available = std::min(length, size_ - dataPos);
    b.damageEnd = dataPos + available;

    if (IsCompressedFormat(r.ContentFormat)) {
        uint8_t head[6];
        if (available < 6 || ReadSome(dataPos, head, 6) < 6 || !ZlibHeader(head[4], head[5])) {
            b.cut = CutBody{};
            b.damageAt = dataPos;
            return b;
        }
        const uint64_t declared = LoadLE<uint32_t>(head);
        // Checked up to what a body may hold whole; longer ones only stream.
        const uint64_t limit = std::min<uint64_t>(declared, kMaxWholeBody);
        if (!proved) {
            // Only its text could prove it: a stream whose start makes no
            // text is not inflated to its end.
            const Inflated probe = Inflate(dataPos + 4, available - 4, false, 0, std::min<uint64_t>(limit, kSample));
            if (!probe.head.empty() && !PlausibleText(probe.head.data(), probe.head.size())) return b;
        }
        const Inflated z = available == length && declared == limit
                               ? InflateHeld(dataPos + 4, available - 4, declared)
                               : Inflate(dataPos + 4, available - 4, false, 0, limit);
        const bool sound = static_cast<uint64_t>(z.produced) == limit && !z.failed;
        const bool text = z.head.empty() || PlausibleText(z.head.data(), z.head.size());
        // A stream the end of the file breaks off may not have made any text
        // yet: then its record's own fields must read.
        const bool brokenOff = !z.failed && available < length && PlausibleFields(r);
        b.strong = true;
        b.evidence = text && (z.produced >= std::min<int64_t>(static_cast<int64_t>(declared), 32) ||
                              (sound && z.streamEnd && z.consumed == available - 4) || brokenOff);
        const bool ratioHolds = declared <= kMaxInflateRatio * static_cast<uint64_t>(length - 4) + kInflateSlack;
        const int64_t streamEnd = dataPos + 4 + z.consumed;
        if (sound && ratioHolds && available == length &&
            ((z.streamEnd && z.consumed == length - 4) || declared > limit)) {
            // A body too long to check whole counts whole: it only ever streams.
            b.end = dataPos + length;
            return b;
        }
        const bool rtf = StartsRtf(z.head.data(), z.head.size());
        if (sound && z.streamEnd) {
            // The stream is whole, but the length claims bytes after it: the
            // scan goes on right after the stream, where other blocks may be.
            b.lengthWrong = true;
            b.cut = CutBody{4 + z.consumed, static_cast<int64_t>(limit), true};
        } else {
            b.cut = CutBody{available, sound ? static_cast<int64_t>(limit) : z.produced};
        }
        b.cut->rtf = rtf;
        b.damageAt = b.end = streamEnd;
        return b;
    }

    // Scrambled or stored as is: judged by its start, and read as text to its
    // claimed end before the scan jumps over it (a length that lies runs into
    // foreign bytes, which do not read as text).
    const bool scrambled = IsScrambledFormat(r.ContentFormat);
    const int64_t sampled = std::min<int64_t>(available, kSample);
    const int64_t startReads = TextLength(dataPos, sampled, scrambled, r.Key, false);
    bool rtf = false;
    if (available >= 5) {
        uint8_t start[8];
        ReadSome(dataPos, start, 8);
        if (scrambled) Descramble(r.Key, start, 2);
        rtf = StartsRtf(start, 5);
    }
    b.evidence = available >= 4 && startReads == sampled && (rtf || PlausibleFields(r));
    // Read to its end only when the record may count: a crowd of records
    // inside one long body would otherwise each read the rest of the file.
    if (!proved && !(b.evidence && textProves)) return b;
    int64_t reads = startReads < sampled ? startReads : TextLength(dataPos, available, scrambled, r.Key, true, true);
    if (reads == length) {
        b.end = dataPos + length;
        return b;
    }
    // Only the body's very end may lie outside a scrambled word: a cut
    // keeps whole words, the bytes of a broken one are still scrambled.
    if (scrambled) reads = reads / 4 * 4;
    // Cut by the end of the file, or text only up to the damage: the text
    // read is kept, and the scan goes on right after the record.
    b.cut = CutBody{reads, reads};
    b.cut->rtf = rtf;
    b.damageAt = dataPos + reads;
    return b;
}

int64_t RescueScan::TextLength(int64_t pos, int64_t length, bool scrambled, uint32_t key, bool exact, bool budgeted) {
    constexpr int64_t kChunk = 4096;    // whole words, so each chunk descrambles on its own
    constexpr int64_t kZeroedRun = 64;  // stored zero bytes that no scrambled text holds
    uint8_t chunk[kChunk];
    int64_t done = 0, zeroRun = 0;
    while (done < length) {
        // Bodies read whole cover each byte once in a document; only records
        // crafted to claim each other's bytes spend the budget, and their
        // bodies count as cut where it ends.
        if (budgeted && result_.textExamined >= textBudget_) break;
        int64_t n = ReadSome(pos + done, chunk, std::min(kChunk, length - done));
        if (n <= 0) break;
        result_.textExamined += n;
        // A zeroed sector in a scrambled body descrambles into one word
        // repeated, which may well look like text: the body ends where it starts.
        int64_t zeroedAt = -1;
        for (int64_t w = 0; scrambled && w + 4 <= n; w += 4) {
            zeroRun = LoadLE<uint32_t>(chunk + w) == 0 ? zeroRun + 4 : 0;
            if (zeroRun >= kZeroedRun) {
                zeroedAt = done + w + 4 - zeroRun;
                break;
            }
        }
        if (zeroedAt >= 0 && zeroedAt <= done) return zeroedAt;  // it began in the chunk before
        if (zeroedAt >= 0) n = zeroedAt - done;
        if (scrambled) Descramble(key, chunk, n / 4);
        if (!TextFollows(chunk, static_cast<size_t>(n), done + n == length)) {
            // The text may end inside the chunk: what reads of it, in 64-byte steps.
            for (int64_t at = 0; exact && at < n; at += 64) {
                const int64_t step = std::min<int64_t>(64, n - at);
                if (!TextFollows(chunk + at, static_cast<size_t>(step), done + step == length)) break;
                done += step;
            }
            break;
        }
        done += n;
        if (zeroedAt >= 0) break;
    }
    return done;
}

// A whole block that reading the body would hold in memory anyway, inflated
// the fast way; anything short of a clean, complete stream is judged by
// zlib piece by piece.
RescueScan::Inflated RescueScan::InflateHeld(int64_t pos, int64_t stored, uint64_t declared) {
    if (declared > kEagerInflateRatio * static_cast<uint64_t>(stored) + kInflateSlack)
        return Inflate(pos, stored, false, 0, declared);
    Bytes in(static_cast<size_t>(stored));
    ReadSome(pos, in.data(), stored);
    Bytes out(static_cast<size_t>(declared));
    size_t consumed = 0;
    if (!InflateWhole(in.data(), in.size(), out.data(), out.size(), consumed))
        return Inflate(pos, stored, false, 0, declared);
    Inflated z;
    z.produced = static_cast<int64_t>(declared);
    z.consumed = static_cast<int64_t>(consumed);
    z.streamEnd = true;
    out.resize(std::min(out.size(), kInflateHead));
    z.head = std::move(out);
    return z;
}

void RescueScan::ZlibDeleter::operator()(z_stream* z) const {
    inflateEnd(z);
    delete z;
}

RescueScan::Inflated RescueScan::Inflate(int64_t pos, int64_t stored, bool scrambled, uint32_t key, uint64_t limit) {
    Inflated out;
    if (!zlib_) {
        auto* made = new z_stream{};
        if (inflateInit(made) != Z_OK) {
            delete made;
            throw QbxError(QbxError::Kind::Io, "out of memory inflating");
        }
        zlib_.reset(made);
        output_.resize(64 * 1024);
    } else if (inflateReset(zlib_.get()) != Z_OK) {
        throw QbxError(QbxError::Kind::Io, "cannot reset the inflater");
    }
    z_stream& z = *zlib_;
    z.avail_in = 0;
    Bytes& input = input_;
    Bytes& output = output_;
    // Junk fails in its first bytes: the input is read in chunks that grow
    // from 4 KB, so a candidate costs what its stream gets through.
    int64_t chunk = 4096;
    constexpr int64_t kMaxChunk = 256 * 1024;
    if (input.size() < static_cast<size_t>(kMaxChunk)) input.resize(static_cast<size_t>(kMaxChunk));
    int64_t read = 0;
    // A scrambled block descrambles in whole words from its start; `pos` is
    // 4 bytes in (after the declared length), so chunks stay word-aligned.
    while (static_cast<uint64_t>(out.produced) < limit) {
        if (z.avail_in == 0) {
            if (read == stored) break;
            const int64_t n = ReadSome(pos + read, input.data(), std::min(stored - read, chunk));
            if (n <= 0) break;
            if (scrambled) Descramble(key, input.data(), n / 4);
            read += n;
            chunk = std::min(chunk * 2, kMaxChunk);
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(n);
        }
        const uint64_t room = std::min<uint64_t>(output.size(), limit - static_cast<uint64_t>(out.produced));
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t made = room - z.avail_out;
        if (out.head.size() < kInflateHead)
            out.head.insert(out.head.end(), output.begin(),
                            output.begin() + std::min(made, kInflateHead - out.head.size()));
        out.produced += static_cast<int64_t>(made);
        if (rc == Z_STREAM_END) {
            out.streamEnd = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            out.failed = true;
            break;
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && read == stored) break;  // breaks off
    }
    // At the declared length, the stream's end (its check value) may still follow.
    if (!out.streamEnd && !out.failed && static_cast<uint64_t>(out.produced) == limit) {
        uint8_t one;
        for (int tries = 0; tries < 4 && !out.streamEnd; ++tries) {
            if (z.avail_in == 0 && read < stored) {
                const int64_t n = ReadSome(pos + read, input.data(), std::min<int64_t>(stored - read, 64));
                if (n <= 0) break;
                if (scrambled) Descramble(key, input.data(), n / 4);  // 64 keeps the words aligned
                read += n;
                z.next_in = input.data();
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = &one;
            z.avail_out = 1;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END && z.avail_out == 1) out.streamEnd = true;
            if (rc != Z_OK || z.avail_out == 0) break;
        }
    }
    out.consumed = static_cast<int64_t>(z.total_in);
    return out;
}

const RescueScan::TableCheck& RescueScan::CheckTable(int32_t position) {
    if (const auto known = tables_.find(position); known != tables_.end()) return known->second;
    TableCheck& t = tables_[position];
    uint8_t rawCount[4];
    if (ReadSome(position, rawCount, 4) < 4) return t;
    const int64_t count = LoadLE<int32_t>(rawCount);
    if (count <= 0) {  // no attachments: nothing to prove or lose
        t.blocks.push_back({position, 4});
        return t;
    }
    int64_t at = int64_t{position} + 4;
    std::vector<StoredBlock> data;
    BlockLedger ledger;  // entries of one table never share a data block
    for (int64_t i = 0; i < count; ++i) {
        uint8_t e[kAttachmentFixedSize + 255];
        const int64_t got = ReadSome(at, e, sizeof e);
        if (got < 1 || got < kAttachmentFixedSize + e[0]) break;
        const uint8_t n = e[0];
        AttachmentEntry item;
        Bytes name(e + 1, e + 1 + n);
        item.SaveTime = LoadLE<double>(e + 1 + n);
        item.Key = LoadLE<uint32_t>(e + 1 + n + 8);
        item.Size = LoadLE<int32_t>(e + 1 + n + 12);
        item.DataPos = LoadLE<int32_t>(e + 1 + n + 16);
        Descramble(item.Key, name.data(), n / 4);
        if (n == 0 || name[0] == 0 || !PlausibleField(name.data(), name.size()) || item.Size < 0 ||
            item.DataPos < kHeaderSize || item.DataPos >= size_)
            break;  // the table is damaged from here on
        item.Name = FieldText(name.data(), name.size());
        item.SizeText = AttachmentSizeText(item.Size);
        item.Extension = FileExtension(item.Name);
        // An entry whose data is no block of its own stops the table: each
        // entry kept then stands for stored bytes of its own, so a table
        // claiming millions of entries costs what the file holds.
        const std::optional<StoredBlock> block = DataBlock(item);
        if (!block || !ledger.Claim(*block, "an earlier entry").empty()) break;
        CheckData(item, *block, data);
        if (item.Damage.empty())
            ++t.good;
        else
            ++t.bad;
        t.entries.push_back(std::move(item));
        at += kAttachmentFixedSize + n;
    }
    const int64_t lost = count - static_cast<int64_t>(t.entries.size());
    t.bad += static_cast<int>(std::min<int64_t>(lost, INT32_MAX - t.bad));
    t.damaged = t.bad > 0;
    t.evidence = t.good > 0;
    t.blocks.push_back({position, at - position});
    for (const StoredBlock& block : data) t.blocks.push_back(block);
    if (!t.damaged) t.entries = {};
    return t;
}

// Whether the entry's data block descrambles and inflates to its size; marks
// the entry damaged when not. A block is inflated once however many entries
// point at it, and a block inside another one is refused without inflating.
std::optional<StoredBlock> RescueScan::DataBlock(const AttachmentEntry& item) {
    uint8_t head[4];
    const int64_t length = ReadSome(item.DataPos, head, 4) == 4 ? LoadLE<int32_t>(head) : -1;
    if (length < 6 || length > size_ - item.DataPos - 4) return std::nullopt;
    return StoredBlock{item.DataPos, 4 + length};
}

bool RescueScan::CheckData(AttachmentEntry& item, const StoredBlock& block, std::vector<StoredBlock>& blocks) {
    const std::string what = "data of attachment \"" + item.Name + "\" at position " + std::to_string(item.DataPos);
    const int64_t length = block.length - 4;
    auto known = data_.find(item.DataPos);
    if (known == data_.end()) {
        bool sound = false;
        if (dataLedger_.Claim(block, what).empty()) {
            uint8_t head[8];
            ReadSome(item.DataPos, head, 8);
            Descramble(item.Key, head + 4, 1);
            const uint64_t declared = LoadLE<uint32_t>(head + 4);
            const uint64_t limit = std::min<uint64_t>(declared, kMaxWholeBody);
            // The declared length is the block's first word; the zlib stream
            // follows it, still word-aligned for descrambling.
            const Inflated z = Inflate(item.DataPos + 8, length - 4, true, item.Key, limit);
            sound = !z.failed && static_cast<uint64_t>(z.produced) == limit &&
                    declared <= kMaxInflateRatio * static_cast<uint64_t>(length - 4) + kInflateSlack;
        }
        known = data_.emplace(item.DataPos, sound).first;
    }
    if (!known->second) {
        item.Damage = "damaged document: " + what + " does not inflate";
        return false;
    }
    blocks.push_back(block);
    return true;
}

}  // namespace qbx
