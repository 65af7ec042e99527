// The fixed blocks of a document: header, catalog head, catalog entries, node
// records and attachment entries, read from little-endian bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace qbx {

static_assert(std::endian::native == std::endian::little, "the reader assumes a little-endian host");

constexpr int kHeaderSize = 120;
constexpr int kCatalogHeadSize = 20;
constexpr int kCatalogEntrySize = 8;
constexpr int kNodeRecordSize = 104;
constexpr int kAttachmentFixedSize = 25;  // an entry is 25 bytes plus its name
constexpr int kBookmarkCount = 10;

// A node record's ContentFlag: whether a body block follows the record.
constexpr int32_t kContentNone = 0;
constexpr int32_t kContentBody = 1;

// A node record's ContentFormat: how its body block is stored. 0, 1 and 2
// are scrambled, 2 also marking rich text (RTF) for export; 3 and 4 are
// compressed; any other value is stored as is.
constexpr int32_t kFormatScrambled = 0;
constexpr int32_t kFormatScrambledAlso = 1;
constexpr int32_t kFormatRichText = 2;
constexpr int32_t kFormatCompressed = 3;
constexpr int32_t kFormatCompressedAlso = 4;

inline bool IsScrambledFormat(int32_t format) { return format >= kFormatScrambled && format <= kFormatRichText; }
inline bool IsCompressedFormat(int32_t format) {
    return format == kFormatCompressed || format == kFormatCompressedAlso;
}

// A catalog entry's IconIndex, also the node's picture in the tree: 1 a
// folder, 2 text, 3 a web page, 70 or 71 the recycle bin.
constexpr int32_t kFolderIcon = 1;
constexpr int32_t kTextIcon = 2;
constexpr int32_t kPageIcon = 3;  // an HTML page
constexpr int32_t kRecycleBinIcon = 70;
constexpr int32_t kRecycleBinIconAlso = 71;

inline bool IsRecycleBinIcon(int32_t icon) { return icon == kRecycleBinIcon || icon == kRecycleBinIconAlso; }

template <typename T>
T LoadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

struct DocumentHeader {
    int32_t CatalogPos = 0;
    double EditDate = 0;
    uint32_t Key = 0;
    uint8_t Password[12] = {};  // held descrambled once read
    uint8_t Author[16] = {};    // held descrambled once read
    double BuildDate = 0;
    int32_t Bookmarks[kBookmarkCount] = {};

    static DocumentHeader Parse(const uint8_t* p);
};

struct CatalogHeader {
    uint32_t Key = 0;
    int32_t EntryCount = 0;
    int32_t TextLength = 0;

    static CatalogHeader Parse(const uint8_t* p);
};

struct CatalogEntry {
    int32_t NodePos = 0;
    int32_t IconIndex = 0;
};

struct NodeRecordFields {
    int32_t ContentFormat = 0;
    uint8_t Author[16] = {};
    double PubDate = 0;
    uint32_t Key = 0;
    int32_t ContentFlag = 0;
    uint8_t Keyword[52] = {};
    uint8_t Password[12] = {};
    int32_t AttachPos = 0;

    static NodeRecordFields Parse(const uint8_t* p);
    // Author, keyword and password are scrambled with the record's own key.
    void DescrambleFields();
};

}  // namespace qbx
