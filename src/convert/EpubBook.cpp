/*
 * Builds an EPUB by staging each zip entry as a Part in items_, most of them files under a
 * ".parts" folder beside the target, and zipping them all in Finish. Begin must come first: it
 * keeps the book's info, plan and context, makes the folder, derives the identifier and queues the
 * fixed entries and the style sheet. Each Article call writes one page with its pictures and
 * attachments, appends its id to spine_, and follows it with the node's web page through
 * pendingSpine_; attachmentParts_ lets a repeated attachment share one entry across articles.
 * Finish writes the navigation, NCX and package documents from plan_, items_ and spine_; the
 * destructor removes the staging folder.
 */
#include "EpubBook.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QUuid>
#include <map>

#include "BookText.h"
#include "ConversionError.h"
#include "OutputBudget.h"
#include "PendingOutput.h"
#include "SafeHtml.h"
#include "XhtmlWriter.h"
#include "text/CodePageText.h"

namespace qbx {

namespace {

// Keyed on the absolute node index, so the nav, NCX, manifest and links all agree: node 12's page
// is "text/12.xhtml", relative to OEBPS/.
QString PageName(int node) { return QStringLiteral("text/%1.xhtml").arg(node); }

}  // namespace

// The staging folder is the target's path plus ".parts", as in "book.epub.parts".
EpubBook::EpubBook(const QString& path) : path_(path), parts_(path + QStringLiteral(".parts")) {}

// Runs when WriteBook resets the writer, so the staging folder is gone before the book is renamed
// into place, and also when a failure or cancel ends the writer early.
EpubBook::~EpubBook() { QDir(parts_).removeRecursively(); }

// Creates the parent folders first, so nested entry names such as "OEBPS/text/12/picture-1.png"
// can be written at once.
QString EpubBook::PartFile(const QString& name) const {
    const QString file = QDir(parts_).filePath(name);
    MakeBookFolder(QFileInfo(file).absolutePath());
    return file;
}

// The file is left uncompressed and the budget is charged its full size; the path returned lets
// the caller's Part point at it.
QString EpubBook::WritePart(const QString& name, const QByteArray& bytes) {
    const QString file = PartFile(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw ConversionError::CannotWrite(file, f);
    if (context_.budget) context_.budget->Charge(bytes.size());
    return file;
}

// Parts added this way are deflated at once, so the budget is charged the compressed size that
// actually sits on disk.
void EpubBook::AddBytes(const QString& name, const QByteArray& bytes, const QString& mediaType, const QString& id) {
    const QString file = PartFile(name);
    items_.push_back({name, file, {}, mediaType, id, true, DeflateToFile(bytes, file)});
    if (context_.budget) context_.budget->Charge(int64_t(items_.back().deflated->compressedSize));
}

void EpubBook::Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) {
    info_ = info;
    plan_ = plan;
    context_ = context;
    if (!MakeBookFolder(parts_)) throw ConversionError::CannotWrite(parts_, QStringLiteral("cannot make the folder"));
    // The same document gives the same identifier.
    identifier_ = QUuid::createUuidV5(QUuid(), info.title + info.author + info.built + info.edited)
                      .toString(QUuid::WithoutBraces);
    // The zip is written in items_ order, so mimetype goes first and uncompressed, as EPUB readers
    // expect; with no media type or id it stays out of the manifest.
    items_.push_back({QStringLiteral("mimetype"), {}, "application/epub+zip", {}, {}, false, {}});
    // Points readers at OEBPS/content.opf, which Finish writes; held in memory and compressed by
    // libzip.
    items_.push_back({QStringLiteral("META-INF/container.xml"),
                      {},
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                      "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
                      "media-type=\"application/oebps-package+xml\"/></rootfiles>\n</container>\n",
                      {},
                      {},
                      true,
                      {}});
    AddBytes(QStringLiteral("OEBPS/style.css"), kBookStyle, QStringLiteral("text/css"), QStringLiteral("css"));
}

// A locked node arrives with null content and a damaged one with a reason, so both get only the
// head markup; pictures and attachments go in only when the content was read without damage.
void EpubBook::Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    const QString folder = QString::number(node.node);
    QString body = ArticleHeadXhtml(info_, node, content, damage);
    if (damage.isEmpty() && content) {
        int pictures = 0;
        // Each picture the body embeds becomes a stored part numbered within the article: node
        // 12's second PNG is "OEBPS/text/12/picture-2.png" and the page links to
        // "12/picture-2.png". Any extension but png is declared as JPEG.
        const PictureStore store = [&](const QByteArray& bytes, const QString& extension) {
            const QString name = QStringLiteral("%1/picture-%2.%3").arg(folder).arg(++pictures).arg(extension);
            const QString type =
                extension == QLatin1String("png") ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
            items_.push_back({QStringLiteral("OEBPS/text/") + name,
                              WritePart(QStringLiteral("OEBPS/text/") + name, bytes),
                              {},
                              type,
                              QStringLiteral("p%1-%2").arg(node.node).arg(pictures),
                              false,
                              {}});
            return name;
        };
        if (content->hasBody)
            body += QStringLiteral("<div class=\"body\">") +
                    BodyToXhtml(content->body, info_.encoding, info_.script, store) + QStringLiteral("</div>\n");
        if (!content->attachments.empty()) {
            // Readers open no attachments: they are listed, and travel inside the book.
            QString list =
                QStringLiteral("<h2 class=\"attachments\">%1</h2>\n<ul>").arg(Word(info_, BookWord::Attachments));
            std::vector<QString> names;
            for (const AttachmentEntry& a : content->attachments)
                names.push_back(DecodeDocumentText(info_.encoding, a.Name));
            // The index of the attachment taken as the node's web page; negative when there is
            // none.
            const int web = WebPageAttachment(names);
            // Kept parallel to the attachments, so WebPage and its link callback can look a part
            // up by attachment index.
            std::vector<Part*> parts;  // the book's copy of each; null when it could not be read
            for (size_t i = 0; i < content->attachments.size(); ++i) {
                const AttachmentEntry& a = content->attachments[i];
                const QString shown = ConvertScript(info_.script, names[i]);
                parts.push_back(nullptr);
                // Data an earlier entry holds is in the book once.
                const uint64_t data = AttachmentData(a);
                // An earlier part is reused only when ReadArticle marked the entry repeated and an
                // earlier article actually put that data in the book; otherwise it is extracted
                // again under this article's name.
                if (const auto earlier = attachmentParts_.find(data);
                    i < content->repeated.size() && content->repeated[i] && earlier != attachmentParts_.end()) {
                    parts.back() = earlier->second;
                    list += QStringLiteral("<li>%1</li>").arg(XmlEscaped(shown));
                    continue;
                }
                // Named by node and position, with the shown name's extension lowercased and
                // stripped to letters and digits: "Report.P-DF" as node 7's first attachment
                // becomes "OEBPS/text/7/files/a1.pdf".
                const QString name =
                    QStringLiteral("OEBPS/text/%1/files/a%2").arg(folder).arg(i + 1) +
                    (QFileInfo(shown).suffix().isEmpty()
                         ? QString()
                         : u'.' + QFileInfo(shown).suffix().toLower().remove(QRegularExpression("[^a-z0-9]")));
                const QString file = QDir(parts_).filePath(name);
                // Deflated where that helps; the web page and its pictures
                // stay as they are, to be read again for the page.
                static const QRegularExpression picture(QStringLiteral("\\.(png|jpe?g|gif|bmp)$"),
                                                        QRegularExpression::CaseInsensitiveOption);
                const bool readAgain = int(i) == web || picture.match(names[i]).hasMatch();
                std::optional<DeflatedPart> deflated;
                // A non-empty reason means the attachment could not be extracted: it is listed as
                // damaged and its slot in parts stays null, so the web page cannot show it.
                if (const QString why = ExtractForBook(context_, node, a, file, readAgain ? nullptr : &deflated);
                    !why.isEmpty()) {
                    list += DamagedAttachmentItem(shown, why);
                    continue;
                }
                // Declared as plain bytes: a reader never shows them, and a
                // damaged picture declared as a picture fails the book.
                items_.push_back({name,
                                  file,
                                  {},
                                  QStringLiteral("application/octet-stream"),
                                  QStringLiteral("a%1-%2").arg(node.node).arg(i + 1),
                                  false,
                                  deflated});
                // Recorded by its data, so a later article whose entry repeats this one points at
                // the same part instead of writing it again.
                parts.back() = &items_.back();
                attachmentParts_.emplace(data, parts.back());
                list += QStringLiteral("<li>%1</li>").arg(XmlEscaped(shown));
            }
            // The link to the web page, when there is one, goes above the attachment list.
            body += WebPage(node, names, parts) + list + QStringLiteral("</ul>\n");
        }
    }
    // A protected node's page is its title alone: the contents link to every node.
    const QString id = QStringLiteral("n%1").arg(node.node);
    AddBytes(QStringLiteral("OEBPS/") + PageName(node.node),
             XhtmlPage(info_.language, node.title, QStringLiteral("../style.css"), body).toUtf8(),
             QStringLiteral("application/xhtml+xml"), id);
    spine_.push_back(id);
    // The web page reads after its article.
    spine_.insert(spine_.end(), pendingSpine_.begin(), pendingSpine_.end());
    pendingSpine_.clear();
}

// The node's web page as a page of its own after the article. It shows the
// node's pictures it names (once they read as pictures); links to other files
// go, as a book may only link to its pages.
QString EpubBook::WebPage(const PlannedNode& node, const std::vector<QString>& names, const std::vector<Part*>& parts) {
    // Nothing is made when there is no web page, it could not be extracted, or it was deflated and
    // so cannot be read back.
    const int web = WebPageAttachment(names);
    if (web < 0 || !parts[size_t(web)] || parts[size_t(web)]->deflated) return {};
    // A page an earlier article has already is linked, not made again.
    QString& made = webPages_[parts[size_t(web)]];
    if (!made.isEmpty()) return made;
    QFile source(parts[size_t(web)]->file);
    source.open(QIODevice::ReadOnly);
    std::map<int, QString> pictures;  // each picture is checked once, however often the page shows it
    // The sanitizer asks about each link; only pictures that are other extracted, undeflated
    // attachments of this node keep a target, and an empty answer drops the link.
    const SafePage page =
        SanitizeWebPage(source.readAll(), IconvNameOf(info_.encoding), [&](const QString& href, bool picture) {
            const int i = LinkedAttachment(href, names);
            if (!picture || i < 0 || i == web || !parts[size_t(i)] || parts[size_t(i)]->deflated) return QString();
            if (const auto known = pictures.find(i); known != pictures.end()) return known->second;
            // Inserted before the checks, so a picture that fails keeps an empty answer and is not
            // read again.
            QString& shown = pictures[i];
            Part& part = *parts[size_t(i)];
            QImageReader reader(part.file);
            const QByteArray format = reader.format();
            const char* type = format == "png"    ? "image/png"
                               : format == "jpeg" ? "image/jpeg"
                               : format == "gif"  ? "image/gif"
                                                  : nullptr;
            // Accepted only when QImageReader names it PNG, JPEG or GIF and decodes it; its media
            // type then replaces application/octet-stream, so the manifest declares it as that
            // image. The link is relative to text/: "OEBPS/text/7/files/a2.png" becomes
            // "7/files/a2.png".
            if (!type || reader.read().isNull()) return QString();
            part.mediaType = QLatin1String(type);
            shown = part.name.mid(QStringLiteral("OEBPS/text/").size());
            return shown;
        });
    const QString title = page.title.isEmpty() ? node.title : page.title;
    const QString id = QStringLiteral("w%1").arg(node.node);
    // Queued in pendingSpine_, so Article places it right after its own page; its id is "w" plus
    // the node index.
    const QString name = QStringLiteral("text/%1-page.xhtml").arg(node.node);
    AddBytes(QStringLiteral("OEBPS/") + name,
             XhtmlPage(info_.language, title, QStringLiteral("../style.css"), page.body).toUtf8(),
             QStringLiteral("application/xhtml+xml"), id);
    pendingSpine_.push_back(id);
    // Relative to the article's page, which sits beside it in text/.
    made = QStringLiteral("<p><a href=\"%1-page.xhtml\">%2</a></p>\n")
               .arg(node.node)
               .arg(XmlEscaped(Word(info_, BookWord::WebPage) + title));
    return made;
}

// Nested lists follow the plan's depths: a branch leaves its item and a new list open, and the
// closing callback ends both.
QString EpubBook::NavDocument() const {
    QString list = QStringLiteral("<ol>");
    WalkContents(
        plan_.size(), [&](size_t i) { return plan_[i].depth; },
        [&](size_t i, bool branch) {
            const PlannedNode& n = plan_[i];
            list += QStringLiteral("<li><a href=\"%1\">%2</a>")
                        .arg(PageName(n.node), XmlEscaped(n.number + u' ' + n.title));
            list += branch ? QStringLiteral("<ol>") : QStringLiteral("</li>");
        },
        [&] { list += QStringLiteral("</ol></li>"); });
    list += QStringLiteral("</ol>");
    const QString body =
        QStringLiteral("<nav epub:type=\"toc\" id=\"toc\"><h1>%1</h1>%2</nav>").arg(XmlEscaped(info_.title), list);
    return XhtmlPage(info_.language, info_.title, QStringLiteral("style.css"), body);
}

QString EpubBook::NcxDocument() const {
    QString points;
    // Starts at 1 and takes one more than the deepest node: a plan reaching "1.2.3" at depth 2
    // declares a depth of 3. playOrder is the node's 1-based place in the plan.
    int maxDepth = 1;
    WalkContents(
        plan_.size(), [&](size_t i) { return plan_[i].depth; },
        [&](size_t i, bool branch) {
            const PlannedNode& n = plan_[i];
            maxDepth = std::max(maxDepth, n.depth + 1);
            points += QStringLiteral(
                          "<navPoint id=\"np%1\" playOrder=\"%2\"><navLabel><text>%3</text></navLabel>"
                          "<content src=\"%4\"/>")
                          .arg(n.node)
                          .arg(i + 1)
                          .arg(XmlEscaped(n.number + u' ' + n.title), PageName(n.node));
            if (!branch) points += QStringLiteral("</navPoint>");
        },
        [&] { points += QStringLiteral("</navPoint>"); });
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"%1\">\n"
               "<head><meta name=\"dtb:uid\" content=\"urn:uuid:%2\"/><meta name=\"dtb:depth\" content=\"%3\"/>"
               "<meta name=\"dtb:totalPageCount\" content=\"0\"/><meta name=\"dtb:maxPageNumber\" content=\"0\"/>"
               "</head>\n<docTitle><text>%4</text></docTitle>\n<navMap>%5</navMap>\n</ncx>\n")
        .arg(info_.language, identifier_)
        .arg(maxDepth)
        .arg(XmlEscaped(info_.title), points);
}

// Items with no media type or id stay out of the manifest: mimetype, container.xml and the three
// documents Finish adds; nav and ncx are declared by hand instead. mid(6) drops the "OEBPS/"
// prefix.
QString EpubBook::PackageDocument() const {
    QString manifest = QStringLiteral(
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
        "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n");
    for (const Part& p : items_) {
        if (p.mediaType.isEmpty() || p.id.isEmpty()) continue;
        manifest += QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"%3\"/>\n")
                        .arg(p.id, XmlEscaped(p.name.mid(6)), p.mediaType);  // relative to OEBPS/
    }
    QString spine;
    for (const QString& id : spine_) spine += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
    // When the edited date is missing or does not parse, the current UTC time stands in for
    // dcterms:modified.
    const QDateTime edited = QDateTime::fromString(info_.edited, Qt::ISODate);
    const QString modified = (edited.isValid() ? edited : QDateTime::currentDateTimeUtc())
                                 .toUTC()
                                 .toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ"));
    QString metadata = QStringLiteral(
                           "<dc:identifier id=\"uid\">urn:uuid:%1</dc:identifier>\n"
                           "<dc:title>%2</dc:title>\n<dc:language>%3</dc:language>\n"
                           "<meta property=\"dcterms:modified\">%4</meta>\n")
                           .arg(identifier_, XmlEscaped(info_.title), info_.language, modified);
    if (!info_.author.isEmpty())
        metadata += QStringLiteral("<dc:creator>%1</dc:creator>\n").arg(XmlEscaped(info_.author));
    if (!info_.built.isEmpty()) metadata += QStringLiteral("<dc:date>%1</dc:date>\n").arg(info_.built);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"uid\" "
               "xml:lang=\"%1\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n%2</metadata>\n"
               "<manifest>\n%3</manifest>\n<spine toc=\"ncx\">%4</spine>\n</package>\n")
        .arg(info_.language, metadata, manifest, spine);
}

// Added after every article, so the navigation and package documents list every page and item.
void EpubBook::Finish() {
    AddBytes(QStringLiteral("OEBPS/nav.xhtml"), NavDocument().toUtf8(), {}, {});
    AddBytes(QStringLiteral("OEBPS/toc.ncx"), NcxDocument().toUtf8(), {}, {});
    AddBytes(QStringLiteral("OEBPS/content.opf"), PackageDocument().toUtf8(), {}, {});

    // The zip holds the parts again until they go.
    if (context_.budget) {
        int64_t parts = 0;
        // Each part counts at its size on disk: the compressed size when deflated, the in-memory
        // bytes when it has no file, else the file's size.
        for (const Part& p : items_)
            parts += p.deflated         ? int64_t(p.deflated->compressedSize)
                     : p.file.isEmpty() ? p.bytes.size()
                                        : QFileInfo(p.file).size();
        context_.budget->Charge(parts);
    }
    int error = 0;
    // libzip writes nothing until zip_close; any failure goes through fail, which discards the
    // archive so no partial zip is left.
    zip_t* zip = zip_open(QFile::encodeName(path_).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw ConversionError::CannotWrite(path_, QStringLiteral("cannot start the zip file"));
    auto fail = [&](const QString& why) {
        zip_discard(zip);
        throw ConversionError::CannotWrite(path_, why);
    };
    for (const Part& p : items_) {
        // A deflated part is copied as it stands, an in-memory one is read from items_, which
        // outlives the archive, and a plain file is read from disk when the zip closes.
        zip_source_t* source = p.deflated ? DeflatedSource(zip, *p.deflated)
                               : p.file.isEmpty()
                                   ? zip_source_buffer(zip, p.bytes.constData(), zip_uint64_t(p.bytes.size()), 0)
                                   : zip_source_file(zip, QFile::encodeName(p.file).constData(), 0, -1);
        if (!source) fail(QString::fromUtf8(zip_strerror(zip)));
        const zip_int64_t index = zip_file_add(zip, p.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A source the archive did not accept is still the caller's, so it is freed before
        // failing.
        if (index < 0) {
            zip_source_free(source);
            fail(QString::fromUtf8(zip_strerror(zip)));
        }
        // Pictures are compressed already; the container deflates fast, and
        // the pages and attachments that compress are deflated already.
        if (!p.deflated &&
            zip_set_file_compression(zip, zip_uint64_t(index), p.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     p.compress ? 1 : 0) != 0)
            fail(QString::fromUtf8(zip_strerror(zip)));
    }
    // The sources are read and the zip written here, so a full disk or an unreadable part shows up
    // at this call.
    if (zip_close(zip) != 0) fail(QString::fromUtf8(zip_strerror(zip)));
}

}  // namespace qbx
