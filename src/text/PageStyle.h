// How the reader's page is set: the colour text is kept readable on (none:
// colours as authored) and the line height in percent of the font's.
#pragma once

#include <QColor>

namespace qbx {

struct PageStyle {
    QColor background;
    int lineHeight = 100;
};

}  // namespace qbx
