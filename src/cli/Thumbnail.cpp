#include "Thumbnail.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextDocumentFragment>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "document/BodyStream.h"
#include "document/BookOffset.h"
#include "document/DocumentSession.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "text/BodyText.h"
#include "text/TextEncoding.h"

namespace qbx {
namespace {

// A file manager waits for a thumbnail, and the document may be anything:
// the work is cut short well before anyone notices.
constexpr unsigned kWallSeconds = 20;
constexpr rlim_t kCpuSeconds = 10;
constexpr rlim_t kAddressSpace = rlim_t(2) << 30;
// What is read of the document: nodes looked at, body bytes, picture bytes.
constexpr int kNodesLooked = 200;
constexpr size_t kBodyBytes = 64 * 1024;
constexpr int64_t kPictureBytes = 16 << 20;
constexpr int kPictureAllocationMegabytes = 128;
constexpr int kTextChars = 2000;
constexpr int kLargestSize = 2048;

// What the first page shows: the document's title and either the start of
// its first article or its first picture.
struct FirstPage {
    QString title, article, text;  // `article`: the article's own title, when not the first node
    QImage picture;
};

bool IsPictureName(const std::string& extension) {
    static const char* const kinds[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp"};
    const QString e = QString::fromStdString(extension).toLower();
    for (const char* kind : kinds)
        if (e == QLatin1String(kind)) return true;
    return false;
}

QString StartOfBody(const QbxDocument& doc, const NodeRecord& record, TextEncoding encoding) {
    BodyStream stream(doc, record);
    const Bytes piece = stream.Next(kBodyBytes);
    const std::string_view bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
    QString text = BodyDisplayedText(bytes, encoding);
    // A web page shows as the text it holds, not its markup.
    if (text.trimmed().startsWith(u'<')) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return text.left(kTextChars).trimmed();
}

QImage FirstPicture(const QbxDocument& doc, int32_t attachPos) {
    if (attachPos == 0) return {};
    for (const AttachmentEntry& item : doc.ReadAttachments(attachPos)) {
        if (!IsPictureName(item.Extension) || !item.Damage.empty() || item.Size <= 0 || item.Size > kPictureBytes)
            continue;
        BodyStream stream(doc, item);
        QByteArray bytes;
        while (!stream.AtEnd() && bytes.size() < kPictureBytes) {
            const Bytes piece = stream.Next();
            if (piece.empty()) break;
            bytes.append(reinterpret_cast<const char*>(piece.data()), qsizetype(piece.size()));
        }
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QImage picture;
        if (reader.read(&picture)) return picture;
    }
    return {};
}

FirstPage ReadFirstPage(const DocumentSession& session) {
    const QbxCatalog& catalog = session.Catalog();
    const QbxDocument& doc = session.Document();
    FirstPage page;
    if (catalog.Count() == 0) return page;
    page.title = QString::fromStdString(DocumentTextToUtf8(session.Encoding(), catalog.Title(0)));
    for (int i = 0; i < catalog.Count() && i < kNodesLooked; ++i) {
        // A node with a password hides its record and its branch; the recycle bin is no article.
        if (session.Protected(i) || session.IsRecycleBin(i)) {
            i = catalog.SubtreeEnd(i) - 1;
            continue;
        }
        const NodeRecord record = doc.ReadNode(session.RecordPosition(i));
        if (record.ContentFlag == kContentBody) page.text = StartOfBody(doc, record, session.Encoding());
        if (page.text.isEmpty()) page.picture = FirstPicture(doc, record.AttachPos);
        if (!page.text.isEmpty() || !page.picture.isNull()) {
            if (i > 0) page.article = QString::fromStdString(DocumentTextToUtf8(session.Encoding(), catalog.Title(i)));
            return page;
        }
    }
    return page;
}

// A portrait page: the title in bold at the top, the text or the picture below.
QImage DrawPage(const FirstPage& page, int size) {
    const int width = std::max(1, size * 3 / 4), height = size;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0xb0, 0xb0, 0xb0));
    painter.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    const int margin = std::max(2, size / 16);
    QRect area(margin, margin, width - 2 * margin, height - 2 * margin);
    painter.setClipRect(area);
    painter.setPen(Qt::black);

    QFont titleFont;
    titleFont.setPixelSize(std::max(4, size / 14));
    titleFont.setBold(true);
    painter.setFont(titleFont);
    QRect used;
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, page.title, &used);
    area.setTop(used.bottom() + margin / 2);
    if (!page.article.isEmpty()) {
        QFont articleFont = titleFont;
        articleFont.setPixelSize(std::max(3, size / 20));
        painter.setFont(articleFont);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, page.article, &used);
        area.setTop(used.bottom() + margin / 2);
    }

    if (!page.picture.isNull()) {
        const QImage fitted = page.picture.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint(area.left() + (area.width() - fitted.width()) / 2, area.top()), fitted);
    } else {
        QFont textFont;
        textFont.setPixelSize(std::max(3, size / 24));
        painter.setFont(textFont);
        painter.setPen(QColor(0x30, 0x30, 0x30));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, page.text);
    }
    painter.end();
    return image;
}

int ParseSize(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 8 || v > kLargestSize)
        throw UsageError("SIZE must be a number of pixels from 8 to " + std::to_string(kLargestSize) + ", not \"" +
                         text + "\"");
    return int(v);
}

}  // namespace

void BoundThumbnailWork() {
    rlimit cpu{kCpuSeconds, kCpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QBX_SANITIZED 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(QBX_SANITIZED)
    // The sanitizers reserve terabytes of address space up front.
    rlimit memory{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // Ends the process (and with it the work) however it hangs; nothing is
    // written before the alarm is called off.
    std::signal(SIGALRM, SIG_DFL);
    alarm(kWallSeconds);
    QImageReader::setAllocationLimit(kPictureAllocationMegabytes);
}

void Thumbnail(const ToolOptions& o, std::ostream&) {
    if (o.args.size() != 3) throw UsageError("thumbnail takes DOC OUT.png SIZE");
    const std::string& path = o.args[0];
    const std::string& out = o.args[1];
    const int size = ParseSize(o.args[2]);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) ThrowIo("cannot open the document", path, errno);
    if (!S_ISREG(st.st_mode))
        throw QbxError(QbxError::Kind::Io, "cannot open the document \"" + path + "\": not a regular file");
    const int64_t offset = o.offset ? *o.offset : DocumentBaseOffset(path);
    DocumentSession::Opening opening = DocumentSession::Open(path, offset);
    switch (opening.result.status) {
    case OpenResult::Status::Opened:
        break;
    case OpenResult::Status::NeedsPassword:
    case OpenResult::Status::WrongPassword:
        // What a document with a password holds is shown to no one without it.
        throw PasswordError("the document has a password: no thumbnail");
    case OpenResult::Status::CannotRead:
        if (opening.result.damaged) throw QbxError(QbxError::Kind::Damaged, opening.result.message);
        ThrowIo("cannot open the document", path, opening.result.systemError ? opening.result.systemError : EACCES);
    }
    DocumentSession& session = *opening.session;
    session.SetEncoding(ResolveEncoding(o.encoding, session.TitleSample()));

    QImage image = DrawPage(ReadFirstPage(session), size);
    // Cache entries name what they picture, so a file manager can use the file as it stands.
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    image.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(QUrl::fromLocalFile(absolute).toEncoded()));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(qint64(st.st_mtime)));
    image.setText(QStringLiteral("Software"), QStringLiteral("qbxtool"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw QbxError(QbxError::Kind::Io, "cannot encode the thumbnail");
    alarm(0);
    WriteFileSafely(out, png.constData(), size_t(png.size()));
}

}  // namespace qbx
