// How the library reads a document, the same way when it indexes it and
// when it checks a hit against it: where the document starts in its file (a
// stand-alone book has a program before it), a rescue read for a damaged
// one, and an article's title and displayed text.
#pragma once

#include <QString>
#include <memory>

#include "document/DocumentSession.h"

namespace qbx {

struct LibraryOpening {
    enum class Result { NotADocument, Opened, Rescued, Password, Damaged };
    Result result = Result::NotADocument;
    std::unique_ptr<DocumentSession> session;  // when opened or rescued
    QString damage;                            // damaged: why; rescued: what the rescue lost
};

// Opens `path` as the library reads it. A file named ".qbx" or a book is
// looked at; when it does not open, `named` (a ".qbx" name, or a file the
// index knows) makes it damaged, otherwise it is no document.
LibraryOpening OpenForLibrary(const QString& path, bool named);

bool IsQbxName(const QString& path);

// The displayed text of `record`'s body, pictures left out (empty for an
// article without a body); raises when the body cannot be read or is too
// large to index.
QString ArticleText(const DocumentSession& session, const NodeRecord& record);

}  // namespace qbx
