// The open document. Opening and closing are the only places that create and free it.
#pragma once

#include <QString>
#include <memory>

#include "document/DocumentCursor.h"

namespace qbx {

// Date-times as the window shows them, in the program's locale: the short
// date, and unless the time is midnight a blank and the long time without a
// time-zone name (stored times have none).
QString DateTimeText(double oleDate);
QString DateText(double oleDate);

}  // namespace qbx
