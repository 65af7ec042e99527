#include "DeflatedPart.h"

#include <libdeflate.h>
#include <zip.h>

#include <QFile>
#include <memory>

#include "ConversionError.h"

namespace qbx {

namespace {

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* FastCompressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(libdeflate_alloc_compressor(1));
    return c.get();
}

struct SourceState {
    DeflatedPart part;
    QFile file;
    zip_error_t error;
};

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
    case ZIP_SOURCE_FREE:
        zip_error_fini(&state->error);
        delete state;
        return 0;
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
