// A rescue read: opens a damaged document with whatever survives of it. The
// node records are found by scanning (RescueScan), placed in the tree by the
// catalog where its text survives, or listed in file order under a top node
// "Recovered articles" with guessed titles. The result is an ordinary
// DocumentSession, so display, search, export, conversion and the library
// work on it unchanged, and a report of what was found and lost.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "DocumentSession.h"
#include "QbxDocument.h"
#include "RescueReport.h"

namespace qbx {

struct RescueOpening {
    // Opened, or why not: a header that survives asks for the document's
    // password as an ordinary opening does.
    OpenResult result;
    std::unique_ptr<DocumentSession> session;
    RescueReport report;
};

struct RescueOptions {
    // The stored title of the top node the catalog cannot place articles
    // under (ASCII reads the same in every document encoding); the window
    // shows its own text for it (QbxCatalog::RecoveredTop).
    std::string recoveredTitle = "Recovered articles";
};

// Sets the words a cut text of a rescued document ends with (empty: none),
// in `encoding`; a document read whole has none.
void SetCutMark(const QbxDocument& document, TextEncoding encoding, std::string text);

RescueOpening RescueDocument(const std::string& path, int64_t baseOffset,
                             const std::optional<std::string>& password = std::nullopt,
                             const RescueOptions& options = {});

}  // namespace qbx
