// Windows metafiles (\wmetafile pictures in RTF) drawn through libwmf into a
// PNG the view can show. Enhanced metafiles have no renderer here.
#pragma once

#include <QByteArray>

namespace qbx {

// The metafile `wmf` drawn at `width` x `height` pixels (each at most 2000)
// as a PNG; empty when it cannot be drawn (damaged, empty, too large).
QByteArray WmfToPng(const QByteArray& wmf, int width, int height);

}  // namespace qbx
