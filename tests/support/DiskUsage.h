// What a book takes on disk: a file's size, or every file under a folder
// (hidden ones too), for tests that bound what a conversion writes.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>

namespace qbx::testing {

inline qint64 BytesUnder(const QString& path) {
    if (QFileInfo(path).isFile()) return QFileInfo(path).size();
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) total += QFileInfo(it.next()).size();
    return total;
}

}  // namespace qbx::testing
