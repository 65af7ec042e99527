// A document whose entries share one block converts to a book the size of the
// document: the block goes in once, the other entries as damaged notices.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>

#include "convert/Converter.h"
#include "support/DiskUsage.h"
#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

TEST(SharedBlockConvertTest, EveryFormatWritesASharedBlockOnce) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string document;
        size_t damagedBodies;  // articles whose body another one already used
    };
    // 200 KB that compresses badly, 40 references: 8 MB if read each time.
    std::string body(200000, ' ');
    uint32_t seed = 1;
    for (char& ch : body) ch = char('a' + (seed = seed * 1103515245 + 12345) % 26);
    const Case cases[] = {
        {"attachments of one node", SharedAttachmentDocument(40, body), 0},
        {"bodies and attachments of many nodes", SharedBodyDocument(40, body), 39},
    };
    const std::pair<BookFormat, const char*> formats[] = {{BookFormat::Html, "site"},
                                                          {BookFormat::Epub, "book.epub"},
                                                          {BookFormat::Text, "book.txt"},
                                                          {BookFormat::Pdf, "book.pdf"}};
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".qbx");
        WriteFile(path, c.document);
        auto opening = DocumentSession::Open(path, 0);
        ASSERT_TRUE(opening.session);
        for (const auto& [format, target] : formats) {
            SCOPED_TRACE(std::string(c.name) + " as " + target);
            const QString out = QString::fromStdString(dir.File(std::string(c.name) + "-" + target));
            const ConversionReport report = ConvertDocument(*opening.session, {.target = out, .format = format});
            size_t damagedBodies = 0;
            for (const auto& [node, why] : report.damaged)
                damagedBodies += why.contains(QStringLiteral("body of the node")) ? 1 : 0;
            EXPECT_EQ(damagedBodies, c.damagedBodies);
            EXPECT_LT(BytesUnder(out), 3 * qint64(body.size()) + 200000);
        }
    }
}

}  // namespace
}  // namespace qbx
