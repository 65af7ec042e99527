// Opens arbitrary bytes as a document and walks all of it: catalog, every node
// record and body, every attachment list and every attachment into memory;
// then rescues what it can of the same bytes and walks the rescued tree.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "document/QbxDocument.h"
#include "document/QbxError.h"
#include "document/RescueRead.h"
#include "support/DocumentWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("qbxfuzz", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        if (const auto doc = qbx::QbxDocument::OpenFile(path, 0)) qbx::testing::WalkDocument(*doc);
    } catch (const qbx::QbxError&) {
    }
    try {
        const qbx::RescueOpening rescue = qbx::RescueDocument(path, 0);
        if (!rescue.session) return 0;
        const qbx::DocumentSession& session = *rescue.session;
        for (int i = 0; i < session.NodeCount(); ++i) {
            try {
                const qbx::NodeRecord node = session.Document().ReadNode(session.RecordPosition(i));
                session.Document().ReadBody(node);
                if (node.AttachPos > 0)
                    for (const qbx::AttachmentEntry& a : session.Document().ReadAttachments(node.AttachPos))
                        session.Document().ReadAttachmentData(a);
            } catch (const qbx::QbxError&) {
            }
        }
        (void)rescue.report.Text();
    } catch (const qbx::QbxError&) {
    }
    return 0;
}
