// What a library index file's pairs alone say of a query, before any article
// is read from its document: the articles they name. Opened for writing, so
// SQLite rolls back what a killed run left in its journal.
#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>
#include <vector>

#include "library/LibraryPairs.h"

namespace qbx::testing {

inline std::vector<qint64> IndexCandidates(const QString& index, const QString& text) {
    sqlite3* db = nullptr;
    std::vector<qint64> found;
    if (sqlite3_open_v2(QFile::encodeName(index).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        found = CandidateArticles(db, text);
    sqlite3_close(db);
    return found;
}

}  // namespace qbx::testing
