// What the library's index and its search share about the files they read.
#pragma once

#include <QDateTime>
#include <QFileInfo>

namespace qbx {

inline qint64 ModifiedMs(const QFileInfo& info) { return info.lastModified().toMSecsSinceEpoch(); }

// A document whose file is gone while its folder is still there was deleted
// or moved away; one whose folder is gone may come back (a disk plugged in).
inline bool FolderGone(const QString& path) { return !QFileInfo(QFileInfo(path).absolutePath()).isDir(); }

}  // namespace qbx
