// DocumentCursor: the window's cursor over one open document. It keeps a copy of
// the header, the catalog head, the node record last read and the attachment
// list last loaded, and reads through a shared QbxDocument, whose const reads
// workers and tools use directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QbxDocument.h"

namespace qbx {

class DocumentCursor {
public:
    // Opens the file read-only. When the open fails nothing is raised and
    // IsOpen() is false; a file too short for a header raises.
    DocumentCursor(const std::string& fileName, int64_t baseOffset);

    bool IsOpen() const { return document_ != nullptr; }
    std::string PasswordText() const { return FieldText(Header.Password); }
    std::string AuthorText() const { return FieldText(Header.Author); }
    // The document itself, to share with work done elsewhere.
    std::shared_ptr<const QbxDocument> Document() const { return document_; }

    // Fills `text` with the descrambled title text and `entries` with the raw
    // entry array; both are emptied for a catalog whose TextLength is 0.
    void ReadCatalog(std::vector<uint8_t>& text, std::vector<uint8_t>& entries);

    // Reads the record at `position` into Node.
    void ReadNode(int32_t position);

    // Reads the body block after the record last read by ReadNode:
    // descrambled (formats 0-2), inflated (3, 4) or as stored (any other).
    void ReadNodeContent(std::vector<uint8_t>& stream);

    // The password of the record at `position`; Node is left unchanged.
    std::string ReadNodePassword(int32_t position);

    // The attachment table at `position`, in table order. The list is also kept
    // so that ExtractAttachment can take an index into it.
    std::vector<AttachmentEntry> LoadAttachmentList(int32_t position);

    // The attachment's file content in memory.
    std::vector<uint8_t> ExtractAttachmentData(const AttachmentEntry& item);
    // Writes it to `fileName`, creating or replacing the file. Damaged data is
    // detected before the file is touched.
    void ExtractAttachment(const std::string& fileName, const AttachmentEntry& item);
    void ExtractAttachment(const std::string& fileName, int index);

    DocumentHeader Header;
    CatalogHeader CatalogHead;
    NodeRecord Node;
    std::string FileName;
    int RecycleBinNode = -1;  // absolute index of the recycle bin, set by whoever builds the tree
    int64_t BaseOffset = 0;
    std::vector<AttachmentEntry> Attachments;  // the list last loaded

private:
    const QbxDocument& Open() const;  // raises when the file is not open

    std::shared_ptr<const QbxDocument> document_;
};

}  // namespace qbx
