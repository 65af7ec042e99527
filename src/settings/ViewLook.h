// Settings colours and fonts applied to Qt widgets and read back from them.
#pragma once

#include <QColor>
#include <QFont>

#include "Settings.h"

namespace qbx {

// An RGB colour (0x00BBGGRR), or a system colour taken from the palette.
QColor QColorFromStored(StoredColor color);
StoredColor StoredColorFromQColor(const QColor& color);

QFont FontFromRecord(const FontRecord& record);
// Keeps the record's colour and character set; takes face, size and style from `font`.
FontRecord RecordFromFont(const QFont& font, StoredColor color, int32_t charset);

}  // namespace qbx
