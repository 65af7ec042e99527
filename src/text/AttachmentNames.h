// An attachment's stored name as a plain file name, for every place that
// turns one into a path (the window's extraction, the books).
#pragma once

#include <QString>

namespace qbx {

// No folder parts ("/" or "\"), no drive, no ".." or NUL; a name that ends up
// empty becomes "attachment".
QString SafeFileNameOfAttachment(const QString& name);

}  // namespace qbx
