// DocumentSession: one open document as the window, qbxtool and workers share
// it: the read-only document, its catalog, the nodes the user unlocked and the
// bookmarks of this session. Opening goes through one path for all of them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DocumentEncoding.h"
#include "QbxCatalog.h"
#include "QbxDocument.h"

namespace qbx {

class DocumentSession {
public:
    // Reads and builds the catalog of an opened document; a damaged catalog raises.
    explicit DocumentSession(std::shared_ptr<const QbxDocument> document);
    // A session over a catalog built elsewhere (a rescue read); the stored
    // bookmarks count only when `keepBookmarks` (the catalog is the stored one).
    DocumentSession(std::shared_ptr<const QbxDocument> document, QbxCatalog catalog, bool keepBookmarks);

    // Opens `path` with the document at `baseOffset` as QbxDocument::Open
    // does; when it opened, `session` holds it with its catalog read.
    struct Opening {
        OpenResult result;
        std::unique_ptr<DocumentSession> session;
    };
    static Opening Open(const std::string& path, int64_t baseOffset,
                        const std::optional<std::string>& password = std::nullopt);

    const QbxDocument& Document() const { return *document_; }
    std::shared_ptr<const QbxDocument> SharedDocument() const { return document_; }
    const QbxCatalog& Catalog() const { return *catalog_; }
    // The catalog, kept alive for work that outlives a close.
    std::shared_ptr<const QbxCatalog> SharedCatalog() const { return catalog_; }
    const std::string& FileName() const { return document_->FileName(); }
    int NodeCount() const { return catalog_->Count(); }
    int RecycleBin() const { return catalog_->RecycleBin; }
    // Whether a rescue read made this session from a damaged document.
    bool Rescued() const { return document_->Rescued() != nullptr; }
    bool IsRecycleBin(int node) const { return catalog_->IsRecycleBin(node); }

    // The encoding the document's text is read and searched in; GB18030
    // until the opener resolves the user's choice.
    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }
    // The start of the titles, for telling their encoding.
    std::string_view TitleSample() const;

    // A node's record position; the node must exist.
    int32_t RecordPosition(int node) const;
    // The node's own password: empty for none, and always for the recycle bin.
    std::string NodePassword(int node) const;
    // Whether the node has a password of its own: its record, and what lies
    // below it, stay hidden until the password is given. Never the recycle
    // bin. The window, qbxtool, branch export, conversion and the library
    // all decide by this (or by NodePassword).
    bool Protected(int node) const { return !NodePassword(node).empty(); }
    // Whether the user gave the node's password in this session.
    bool Unlocked(int node) const;
    void Unlock(int node);

    // The bookmarks, slots 1..10: the stored ones to start with, changed for
    // this session only. A node index, or -1 (a stored index beyond the last
    // node is no bookmark).
    int Bookmark(int slot) const;
    void SetBookmark(int slot, int node);

private:
    void Start(bool keepBookmarks);

    std::shared_ptr<const QbxDocument> document_;
    std::shared_ptr<const QbxCatalog> catalog_;
    std::vector<bool> unlocked_;
    std::array<int, kBookmarkCount> bookmarks_{};
    TextEncoding encoding_ = TextEncoding::Gb18030;
};

}  // namespace qbx
