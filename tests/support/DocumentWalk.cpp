/*
 * Reads every part of a document and gathers each QbxError message, so a test can check that
 * damaged input yields errors rather than crashes. If the catalog cannot be read, the walk ends
 * with no nodes counted. Otherwise each node's password, record, body and attachments are read. An
 * error in one node or one attachment is recorded without stopping the rest.
 */
#include "DocumentWalk.h"

#include "document/BodyStream.h"
#include "document/QbxCatalog.h"
#include "document/QbxError.h"

namespace qbx::testing {

WalkResult WalkDocument(const QbxDocument& doc) {
    WalkResult result;
    QbxCatalog catalog;
    try {
        RawCatalog raw = doc.ReadCatalog();
        catalog = BuildCatalog(std::move(raw.Text), raw.Entries);
    } catch (const QbxError& e) {
        result.errors.push_back(e.what());
        return result;
    }
    result.nodes = catalog.Count();
    for (const CatalogNode& node : catalog.Nodes) {
        try {
            doc.ReadNodePassword(node.NodePos);
            const NodeRecord record = doc.ReadNode(node.NodePos);
            if (record.ContentFlag == 1) {
                try {  // piece by piece too; the whole read below reports any damage
                    BodyStream stream(doc, record);
                    while (!stream.AtEnd()) stream.Next(4096);
                } catch (const QbxError&) {
                }
                doc.ReadBody(record);
            }
            // An AttachPos of 0 marks a node without attachments.
            if (record.AttachPos != 0)
                for (const AttachmentEntry& item : doc.ReadAttachments(record.AttachPos)) {
                    try {
                        doc.ReadAttachmentData(item);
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
