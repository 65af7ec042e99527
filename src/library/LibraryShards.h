// What the library's index and its search share: the words are split by
// document into a fixed number of shards, so taking one document's words
// out means making one shard again, not the whole index.
#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <string>

namespace qbx {

constexpr int kShards = 16;

inline int ShardOf(qint64 document) { return int(document % kShards); }
inline std::string ShardTable(int shard) { return "words" + std::to_string(shard); }

inline qint64 ModifiedMs(const QFileInfo& info) { return info.lastModified().toMSecsSinceEpoch(); }

// A document whose file is gone while its folder is still there was deleted
// or moved away; one whose folder is gone may come back (a disk plugged in).
inline bool FolderGone(const QString& path) { return !QFileInfo(QFileInfo(path).absolutePath()).isDir(); }

}  // namespace qbx
