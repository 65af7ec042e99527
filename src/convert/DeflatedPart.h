// A part of a zip deflated before the zip is written, so libzip copies it as
// it stands instead of compressing it again at the end: the book's pages are
// compressed as they are made, with libdeflate (several times zlib's speed).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

struct zip;
struct zip_source;

namespace qbx {

struct DeflatedPart {
    QString file;  // raw deflate data on disk
    uint32_t crc = 0;
    uint64_t size = 0;  // before compression
    uint64_t compressedSize = 0;
};

// Deflates `bytes` at a fast level into `file`; throws ConversionError when
// the file cannot be written.
DeflatedPart DeflateToFile(const QByteArray& bytes, const QString& file);

// Whether deflating bytes that start as `head` is worth it: pictures,
// archives and the like are mostly compressed already.
bool WorthDeflating(const char* head, size_t size);

// Deflates what it is given piece by piece into `file`, for parts too large
// to hold at once. Raises ConversionError when the file cannot be written.
class PartDeflater {
public:
    explicit PartDeflater(const QString& file);
    ~PartDeflater();
    PartDeflater(const PartDeflater&) = delete;
    PartDeflater& operator=(const PartDeflater&) = delete;
    // The bytes this piece added to the file.
    int64_t Add(const char* data, size_t size);
    DeflatedPart Finish();

private:
    int64_t Write(int flush);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    DeflatedPart part_;
};

// A libzip source that hands over the part's deflated bytes as they are.
zip_source* DeflatedSource(zip* archive, const DeflatedPart& part);

}  // namespace qbx
