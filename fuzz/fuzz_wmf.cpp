// Draws arbitrary bytes as a Windows metafile, as the RTF reader does for a
// \wmetafile picture. The first two bytes pick the size it is drawn at.
#include <QByteArray>
#include <cstdint>

#include "text/WmfPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int width = 1 + data[0] % 64 * 4, height = 1 + data[1] % 64 * 4;
    const QByteArray wmf(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    (void)qbx::WmfToPng(wmf, width, height);
    return 0;
}
