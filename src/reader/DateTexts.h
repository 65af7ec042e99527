// Dates and times as the window shows them.
#pragma once

#include <QString>

namespace qbx {

// Date-times as the window shows them, in the program's locale: the short
// date, and unless the time is midnight a blank and the long time without a
// time-zone name (stored times have none).
QString DateTimeText(double oleDate);
QString DateText(double oleDate);

}  // namespace qbx
