#include "DocumentWalk.h"

#include "document/QbxCatalog.h"
#include "document/QbxError.h"

namespace qbx::testing {

WalkResult WalkDocument(DocumentCursor& doc) {
    WalkResult result;
    QbxCatalog catalog;
    try {
        std::vector<uint8_t> text, entries;
        doc.ReadCatalog(text, entries);
        catalog = BuildCatalog(std::move(text), entries);
    } catch (const QbxError& e) {
        result.errors.push_back(e.what());
        return result;
    }
    result.nodes = catalog.Count();
    for (const CatalogNode& node : catalog.Nodes) {
        try {
            doc.ReadNodePassword(node.NodePos);
            doc.ReadNode(node.NodePos);
            if (doc.Node.ContentFlag == 1) {
                std::vector<uint8_t> body;
                doc.ReadNodeContent(body);
            }
            if (doc.Node.AttachPos != 0)
                for (const AttachmentEntry& item : doc.LoadAttachmentList(doc.Node.AttachPos)) {
                    try {
                        doc.ExtractAttachmentData(item);
                    } catch (const QbxError& e) {
                        result.errors.push_back(e.what());
                    }
                }
        } catch (const QbxError& e) {
            result.errors.push_back(e.what());
        }
    }
    return result;
}

}  // namespace qbx::testing
