/*
 * Produces raw-deflate parts on disk for a zip and hands them to libzip as data that is already
 * compressed. DeflateToFile compresses a whole buffer in one call with a libdeflate compressor
 * kept per thread. PartDeflater streams pieces through zlib into a new file, keeping the CRC and
 * both sizes as it goes; its DeflatedPart is complete only after Finish. DeflatedSource wraps a
 * finished part in a libzip source callback whose STAT reply carries those stored values, so
 * libzip copies the bytes without compressing them again. WorthDeflating test-compresses a sample
 * to decide whether compression pays.
 */
#include "DeflatedPart.h"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <memory>

#include "ConversionError.h"

namespace qbx {

namespace {

// Lets unique_ptr release a libdeflate compressor through the library's own free call.
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Level 1, made on first use on each thread and freed when that thread ends; one per thread lets
// writers on several threads compress at once without sharing a compressor.
libdeflate_compressor* FastCompressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(libdeflate_alloc_compressor(1));
    return c.get();
}

// Belongs to the libzip source: DeflatedSource creates it and the callback deletes it on
// ZIP_SOURCE_FREE. The file is opened only when libzip opens the source.
struct SourceState {
    DeflatedPart part;
    QFile file;
    zip_error_t error;
};

// Answers each command libzip sends for the part; a failure is recorded in state->error and
// returns -1, and libzip collects the recorded error afterwards through ZIP_SOURCE_ERROR.
zip_int64_t ReadDeflated(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* state = static_cast<SourceState*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        state->file.setFileName(state->part.file);
        if (!state->file.open(QIODevice::ReadOnly)) {
            zip_error_set(&state->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        // QFile's count is passed straight back: 0 at the end of the file, negative on failure
        // with ZIP_ER_READ recorded.
        const qint64 n = state->file.read(static_cast<char*>(data), qint64(length));
        if (n < 0) zip_error_set(&state->error, ZIP_ER_READ, 0);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        state->file.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        // Saying the data is deflated already makes libzip copy it unchanged.
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
        st->size = state->part.size;
        st->comp_size = state->part.compressedSize;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = state->part.crc;
        st->encryption_method = ZIP_EM_NONE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&state->error, data, length);
    // The last command libzip sends: the state deletes itself here, so nothing else may free it
    // once the source exists.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&state->error);
        delete state;
        return 0;
    // Only these commands are offered; any other reaches the default branch and fails with
    // ZIP_ER_OPNOTSUPP.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

DeflatedPart DeflateToFile(const QByteArray& bytes, const QString& file) {
    // The buffer is sized to libdeflate's worst-case bound; a result of 0 means the output did not
    // fit. The CRC and size returned are of the uncompressed bytes, as a zip entry records them.
    QByteArray packed(qsizetype(libdeflate_deflate_compress_bound(FastCompressor(), size_t(bytes.size()))),
                      Qt::Uninitialized);
    const size_t packedSize = libdeflate_deflate_compress(FastCompressor(), bytes.constData(), size_t(bytes.size()),
                                                          packed.data(), size_t(packed.size()));
    if (packedSize == 0) throw ConversionError::CannotWrite(file, QStringLiteral("cannot compress the page"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(packed.constData(), qint64(packedSize)) != qint64(packedSize) || !out.flush())
        throw ConversionError::CannotWrite(file, out);
    return {file, uint32_t(libdeflate_crc32(0, bytes.constData(), size_t(bytes.size()))), uint64_t(bytes.size()),
            uint64_t(packedSize)};
}

// Only the first 64 KiB is sampled, and fewer than 64 bytes never is. It pays when the sample
// packs below nine tenths of itself: a 65536-byte sample must pack under 58982 bytes, so 50000
// passes and 60000 fails.
bool WorthDeflating(const char* head, size_t size) {
    size = std::min<size_t>(size, 64 * 1024);
    if (size < 64) return false;
    QByteArray packed(qsizetype(libdeflate_deflate_compress_bound(FastCompressor(), size)), Qt::Uninitialized);
    const size_t packedSize =
        libdeflate_deflate_compress(FastCompressor(), head, size, packed.data(), size_t(packed.size()));
    return packedSize > 0 && packedSize < size * 9 / 10;
}

// Holds zlib's state, the output file and a 256 KiB output buffer; kept behind a pointer so the
// header needs no zlib.
struct PartDeflater::Stream {
    z_stream z{};
    QFile file;
    char out[256 * 1024];
};

PartDeflater::PartDeflater(const QString& file) : stream_(std::make_unique<Stream>()) {
    part_.file = file;
    stream_->file.setFileName(file);
    // NewOnly refuses a file that already exists instead of overwriting it.
    if (!stream_->file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ConversionError::CannotWrite(file, stream_->file);
    // Raw deflate, as a zip holds it.
    if (deflateInit2(&stream_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ConversionError::CannotWrite(file, QStringLiteral("cannot compress it"));
}

// Releases zlib's state whether or not Finish was called.
PartDeflater::~PartDeflater() { deflateEnd(&stream_->z); }

// Each pass refills the output buffer and writes what deflate produced; a buffer left with room
// means zlib has no more output for this flush. Returns the bytes this call added to the file.
int64_t PartDeflater::Write(int flush) {
    int64_t written = 0;
    z_stream& z = stream_->z;
    do {
        z.next_out = reinterpret_cast<Bytef*>(stream_->out);
        z.avail_out = sizeof stream_->out;
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            throw ConversionError::CannotWrite(part_.file, QStringLiteral("cannot compress it"));
        const qint64 n = qint64(sizeof stream_->out - z.avail_out);
        if (n > 0 && stream_->file.write(stream_->out, n) != n)
            throw ConversionError::CannotWrite(part_.file, stream_->file);
        written += n;
    } while (z.avail_out == 0);
    return written;
}

// The CRC and uncompressed size are chained over every piece. The return may be 0, as zlib can
// hold input back until later calls.
int64_t PartDeflater::Add(const char* data, size_t size) {
    part_.crc = uint32_t(libdeflate_crc32(part_.crc, data, size));
    part_.size += size;
    stream_->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_->z.avail_in = uInt(size);
    const int64_t written = Write(Z_NO_FLUSH);
    part_.compressedSize += uint64_t(written);
    return written;
}

// Z_FINISH with no input left flushes what zlib held and ends the stream; the returned part then
// carries the final CRC and sizes.
DeflatedPart PartDeflater::Finish() {
    stream_->z.avail_in = 0;
    part_.compressedSize += uint64_t(Write(Z_FINISH));
    if (!stream_->file.flush()) throw ConversionError::CannotWrite(part_.file, stream_->file);
    stream_->file.close();
    return part_;
}

// When libzip cannot make the source, the callback will never see ZIP_SOURCE_FREE, so the state is
// freed here and null is returned.
zip_source* DeflatedSource(zip* archive, const DeflatedPart& part) {
    auto* state = new SourceState{part, {}, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, ReadDeflated, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

}  // namespace qbx
