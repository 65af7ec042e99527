// An attachment's stored name as a plain file name, for every place that
// turns one into a path (the window's extraction and saving, the books).
#pragma once

#include <QString>
#include <vector>

namespace qbx {

// No folder parts ("/" or "\"), no drive, no ".." or NUL; a name that ends up
// empty becomes "attachment"; a name longer than file names may be (255 bytes)
// is cut, keeping its extension.
QString SafeFileNameOfAttachment(const QString& name);

// SafeFileNameOfAttachment of each, made unique within the list (without
// regard to case): a later name that is taken gets "-2", "-3", ... before its
// extension, so no two files of one folder overwrite each other.
std::vector<QString> AttachmentFileNames(const std::vector<QString>& names);

}  // namespace qbx
