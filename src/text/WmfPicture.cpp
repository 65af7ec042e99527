/*
 * Renders a Windows metafile to PNG bytes. The header and every record are first checked against
 * the buffer's size, and only then is the metafile given to libwmf with its gd device. The calls
 * run in a set order: create the API, open the memory buffer, scan for the bounding box, point the
 * device at PNG output sized as asked, then play. The PNG arrives in chunks through a sink
 * callback that collects them into a local buffer.
 */
#include "WmfPicture.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cstdint>
#include <cstring>

namespace qbx {

namespace {

// Limits both sides of the output, so the largest picture is 2000 x 2000 pixels.
constexpr int kMaxSide = 2000;

uint16_t Word16(const QByteArray& b, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Word32(const QByteArray& b, qsizetype at) { return Word16(b, at) | uint32_t{Word16(b, at + 2)} << 16; }

// Only metafiles whose records lie inside their bytes and that end with the
// end-of-file record go to the library: it trusts the sizes it reads.
bool LooksSound(const QByteArray& wmf) {
    qsizetype at = 0;
    // A placeable header takes 22 bytes and is known by this key; the standard header follows it.
    if (wmf.size() >= 22 && Word32(wmf, 0) == 0x9AC6CDD7u) at = 22;  // a placeable header first
    if (wmf.size() < at + 18) return false;
    const uint16_t type = Word16(wmf, at), headerWords = Word16(wmf, at + 2);
    // The standard header is 18 bytes: type 1 or 2, then its own size, which must be 9 words.
    if ((type != 1 && type != 2) || headerWords != 9) return false;
    at += 18;
    while (at + 6 <= wmf.size()) {
        const uint32_t words = Word32(wmf, at);
        const uint16_t function = Word16(wmf, at + 4);
        // A record's size is given in 16-bit words and includes its own 6-byte (3-word) prefix.
        // Fewer than 3 words would not move past that prefix. With 100 bytes left, at most 50
        // words are accepted.
        if (words < 3 || words > uint32_t(wmf.size() - at) / 2) return false;
        if (function == 0) return true;  // the end-of-file record
        at += qsizetype(words) * 2;
    }
    // Running out of bytes before an end-of-file record rejects the metafile.
    return false;
}

struct Output {
    QByteArray png;
};

// Returns the full length so the library treats every chunk as written.
int CollectPng(void* context, char* buffer, int length) {
    if (length > 0) static_cast<Output*>(context)->png.append(buffer, length);
    return length;
}

}  // namespace

QByteArray WmfToPng(const QByteArray& wmf, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !LooksSound(wmf)) return {};
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    Output output;
    QByteArray input = wmf;  // the library reads from a non-const buffer
    wmf_gd_t* device = WMF_GD_GetData(api);
    wmfD_Rect box{};
    const bool opened = (device->flags & WMF_GD_SUPPORTS_PNG) &&
                        wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), input.size()) == wmf_E_None;
    // The scan finds the bounding box that the device is given below before playing.
    bool drawn = opened && wmf_scan(api, 0, &box) == wmf_E_None;
    if (drawn) {
        device->type = wmf_gd_png;
        device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
        device->sink.context = &output;
        device->sink.function = CollectPng;
        device->bbox = box;
        device->width = static_cast<unsigned int>(width);
        device->height = static_cast<unsigned int>(height);
        drawn = wmf_play(api, 0, &box) == wmf_E_None;
    }
    // The buffer is closed only if it was opened, but the API is destroyed on every path after it
    // was created.
    if (opened) wmf_mem_close(api);
    wmf_api_destroy(api);
    return drawn ? output.png : QByteArray();
}

}  // namespace qbx
