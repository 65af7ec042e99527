/*
 * Gives the window one cursor over a shared QbxDocument. The header is copied at construction, and
 * the catalog head, last node record and last attachment list are copied as they are read. Every
 * read goes through Open(), which raises an Io error when the file did not open. ReadNodeContent
 * reads the body of whatever record the last ReadNode stored in Node.
 */
#include "DocumentCursor.h"

#include "QbxError.h"

namespace qbx {

DocumentCursor::DocumentCursor(const std::string& fileName, int64_t baseOffset)
    : FileName(fileName), BaseOffset(baseOffset), document_(QbxDocument::OpenFile(fileName, baseOffset)) {
    // When the open failed, Header keeps its default value.
    if (document_) Header = document_->Header();
}

const QbxDocument& DocumentCursor::Open() const {
    if (!document_) throw QbxError(QbxError::Kind::Io, "the document \"" + FileName + "\" is not open");
    return *document_;
}

void DocumentCursor::ReadCatalog(std::vector<uint8_t>& text, std::vector<uint8_t>& entries) {
    RawCatalog catalog = Open().ReadCatalog();
    CatalogHead = catalog.Head;
    text = std::move(catalog.Text);
    entries = std::move(catalog.Entries);
}

void DocumentCursor::ReadNode(int32_t position) { Node = Open().ReadNode(position); }

void DocumentCursor::ReadNodeContent(std::vector<uint8_t>& stream) { stream = Open().ReadBody(Node); }

std::string DocumentCursor::ReadNodePassword(int32_t position) { return Open().ReadNodePassword(position); }

std::vector<AttachmentEntry> DocumentCursor::LoadAttachmentList(int32_t position) {
    Attachments.clear();  // a damaged table leaves no list of the node before
    Attachments = Open().ReadAttachments(position);
    return Attachments;
}

std::vector<uint8_t> DocumentCursor::ExtractAttachmentData(const AttachmentEntry& item) {
    return Open().ReadAttachmentData(item);
}

void DocumentCursor::ExtractAttachment(const std::string& fileName, const AttachmentEntry& item) {
    Open().ExtractAttachment(fileName, item);
}

void DocumentCursor::ExtractAttachment(const std::string& fileName, int index) {
    // The index is checked against the list from the last LoadAttachmentList, so before any load,
    // or after a load that raised, every index raises.
    if (index < 0 || static_cast<size_t>(index) >= Attachments.size())
        throw QbxError(QbxError::Kind::Io, "there is no attachment " + std::to_string(index));
    ExtractAttachment(fileName, Attachments[static_cast<size_t>(index)]);
}

}  // namespace qbx
