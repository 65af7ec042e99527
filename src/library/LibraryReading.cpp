#include "LibraryReading.h"

#include <QFile>

#include "document/BodyStream.h"
#include "document/BookOffset.h"
#include "document/QbxError.h"
#include "document/RescueRead.h"
#include "text/BodyText.h"

namespace qbx {

namespace {

// The largest body whose text is indexed: indexing takes many times a body's
// size in memory, and no real article comes near it.
constexpr int64_t kMaxIndexedBody = int64_t{16} << 20;

}  // namespace

bool IsQbxName(const QString& path) { return path.endsWith(QLatin1String(".qbx"), Qt::CaseInsensitive); }

LibraryOpening OpenForLibrary(const QString& path, bool named) {
    // A stand-alone book is recognised by its content; anything else that is
    // not named ".qbx" and does not open is no document.
    const std::string file = QFile::encodeName(path).toStdString();
    int64_t offset = 0;
    if (IsQbxName(path)) {
        offset = DocumentBaseOffset(file);
    } else if (const auto book = BookDocumentOffset(file)) {
        offset = *book;
    } else {
        return {};
    }

    LibraryOpening opening;
    DocumentSession::Opening opened;
    try {
        opened = DocumentSession::Open(file, offset);
        if (opened.result.status == OpenResult::Status::CannotRead)
            opening.damage = QString::fromStdString(opened.result.message);
    } catch (const QbxError& e) {
        opening.damage = QString::fromUtf8(e.what());
    }
    if (!opening.damage.isEmpty() && !named) return {};
    if (opening.damage.isEmpty()) {
        opening.result = opened.result.status == OpenResult::Status::Opened ? LibraryOpening::Result::Opened
                                                                            : LibraryOpening::Result::Password;
        opening.session = std::move(opened.session);
        return opening;
    }

    // A damaged document gives what a rescue read finds in it.
    RescueOpening rescue = RescueDocument(file, offset);
    if (rescue.result.status == OpenResult::Status::Opened && rescue.report.articles > 0) {
        const RescueReport& r = rescue.report;
        opening.damage =
            QStringLiteral("rescued: articles found: %1; bodies cut: %2; attachments damaged: %3; records lost: %4")
                .arg(r.articles)
                .arg(r.cutBodies)
                .arg(r.badAttachments)
                .arg(r.lostRecords);
        opening.result = LibraryOpening::Result::Rescued;
        opening.session = std::move(rescue.session);
    } else if (rescue.result.status == OpenResult::Status::NeedsPassword) {
        opening.damage.clear();  // its password keeps it out, as any other's
        opening.result = LibraryOpening::Result::Password;
    } else {
        opening.result = LibraryOpening::Result::Damaged;
    }
    return opening;
}

QString ArticleText(const DocumentSession& session, const NodeRecord& record) {
    if (record.ContentFlag != kContentBody) return {};
    const QbxDocument& doc = session.Document();
    // Indexing costs many times a body's size: a body too large for that
    // leaves its title alone, counted among the unreadable.
    if (const int64_t size = BodyStream(doc, record).Size(); size > kMaxIndexedBody)
        ThrowTooLarge("body of the node at position " + std::to_string(record.Position), size, kMaxIndexedBody);
    const Bytes body = doc.ReadBody(record);
    QString text = BodyDisplayedText({reinterpret_cast<const char*>(body.data()), body.size()}, session.Encoding());
    text.remove(QChar::ObjectReplacementCharacter);  // pictures have no text
    return text;
}

}  // namespace qbx
