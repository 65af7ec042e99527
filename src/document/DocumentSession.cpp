/*
 * Holds one open document with its catalog, built once and shared as const, plus per-node unlock
 * flags and bookmarks for this session. Both constructors end in Start, which marks every node
 * locked and takes the bookmarks from the header or clears them. Open wraps QbxDocument::Open and
 * builds a session only for the Opened status. For any other status the result comes back with a
 * null session.
 */
#include "DocumentSession.h"

#include "QbxError.h"

#include <algorithm>

namespace qbx {

DocumentSession::DocumentSession(std::shared_ptr<const QbxDocument> document) : document_(std::move(document)) {
    RawCatalog raw = document_->ReadCatalog();
    catalog_ = std::make_shared<const QbxCatalog>(BuildCatalog(std::move(raw.Text), raw.Entries));
    Start(true);
}

DocumentSession::DocumentSession(std::shared_ptr<const QbxDocument> document, QbxCatalog catalog, bool keepBookmarks)
    : document_(std::move(document)), catalog_(std::make_shared<const QbxCatalog>(std::move(catalog))) {
    Start(keepBookmarks);
}

void DocumentSession::Start(bool keepBookmarks) {
    unlocked_.assign(static_cast<size_t>(catalog_->Count()), false);
    for (int slot = 1; slot <= kBookmarkCount; ++slot) {
        // A stored index counts only when it names an existing node. With 50 nodes, a stored 50 or
        // -7 becomes -1.
        const int32_t stored = keepBookmarks ? document_->Header().Bookmarks[slot - 1] : -1;
        bookmarks_[static_cast<size_t>(slot - 1)] = stored >= 0 && stored < catalog_->Count() ? stored : -1;
    }
}

DocumentSession::Opening DocumentSession::Open(const std::string& path, int64_t baseOffset,
                                               const std::optional<std::string>& password) {
    Opening opening;
    opening.result = QbxDocument::Open(path, baseOffset, password);
    if (opening.result.status == OpenResult::Status::Opened)
        opening.session = std::make_unique<DocumentSession>(opening.result.document);
    return opening;
}

std::string_view DocumentSession::TitleSample() const { return qbx::TitleSample(catalog_->Text); }

int32_t DocumentSession::RecordPosition(int node) const {
    // at() raises std::out_of_range for a node index past the catalog.
    return catalog_->Nodes.at(static_cast<size_t>(node)).NodePos;
}

std::string DocumentSession::NodePassword(int node) const {
    // The recycle bin's record is never read for a password.
    if (catalog_->IsRecycleBin(node)) return {};
    return document_->ReadNodePassword(RecordPosition(node));
}

bool DocumentSession::Unlocked(int node) const {
    // An index outside the catalog reads as locked, and Unlock ignores it.
    return node >= 0 && node < NodeCount() && unlocked_[static_cast<size_t>(node)];
}

void DocumentSession::Unlock(int node) {
    if (node >= 0 && node < NodeCount()) unlocked_[static_cast<size_t>(node)] = true;
}

int DocumentSession::Bookmark(int slot) const {
    if (slot < 1 || slot > kBookmarkCount) return -1;
    return bookmarks_[static_cast<size_t>(slot - 1)];
}

void DocumentSession::SetBookmark(int slot, int node) {
    if (slot < 1 || slot > kBookmarkCount) return;
    // A slot outside 1..kBookmarkCount is ignored. A node index outside the catalog clears the
    // slot to -1.
    bookmarks_[static_cast<size_t>(slot - 1)] = node >= 0 && node < NodeCount() ? node : -1;
}

}  // namespace qbx
