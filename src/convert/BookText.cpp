/*
 * Builds the pieces every book format shares. These are an article's shown text, its properties
 * line and heading in XHTML, the notice for damage, and the few words a book says in simplified or
 * traditional form. It also matches attachment names against a web page or a link, gives active
 * file types an inert name, and streams an attachment to disk. That streaming counts each piece
 * against the output budget and turns damage into a notice. ExtractForBook needs `context.session`
 * set. Its damage report goes to `context.damaged` when set, and its reason is returned either
 * way.
 */
#include "BookText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "ConversionError.h"
#include "OutputBudget.h"
#include "PendingOutput.h"
#include "XhtmlWriter.h"
#include "document/BodyStream.h"
#include "document/QbxError.h"
#include "text/BodyText.h"

namespace qbx {

QString ShownBodyText(const ArticleContent& content, const BookInfo& info) {
    if (!content.hasBody) return {};
    // Decoded with the document's encoding first; the script conversion runs last, on text with
    // the picture marks already removed.
    QString text = BodyDisplayedText(content.body, info.encoding);
    text.remove(QChar::ObjectReplacementCharacter);  // pictures have no text
    return ConvertScript(info.script, text);
}

QString PropertiesLine(const ArticleContent& content) {
    QStringList parts;
    // The order is author, date, keyword, skipping empty ones. When all are empty the result is
    // empty, and ArticleHeadXhtml then writes no properties paragraph.
    for (const QString& p : {content.author, content.date, content.keyword})
        if (!p.isEmpty()) parts << p;
    return parts.join(QStringLiteral(" · "));
}

QString DamageNotice(const QString& why) { return QStringLiteral("[This article could not be read: %1]").arg(why); }

QString Word(const BookInfo& info, BookWord word) {
    // Only "zh-TW" gets traditional forms; "zh-CN" and "ja" books both get the simplified ones.
    const bool traditional = info.language == QLatin1String("zh-TW");
    switch (word) {
    case BookWord::Attachments:
        return QStringLiteral("附件");
    case BookWord::WebPage:
        return traditional ? QStringLiteral("網頁：") : QStringLiteral("网页：");
    case BookWord::Contents:
        return traditional ? QStringLiteral("目錄") : QStringLiteral("目录");
    case BookWord::Protected:
        return traditional ? QStringLiteral("（受保護）") : QStringLiteral("（受保护）");
    }
    // Reached only for a value outside the enum's four words.
    return {};
}

QString InertFileName(const QString& name) {
    // Compared against the lower-cased extension, so "Page.HTM" becomes "Page.HTM.txt".
    static const QStringList active = {"htm", "html", "shtml", "xhtml", "xht", "svg",   "svgz", "xml",
                                       "xsl", "xslt", "js",    "mjs",   "mht", "mhtml", "hta",  "php"};
    // Only the last extension counts: "a.html.pdf" stays as it is, and ".bashrc" has the extension
    // "bashrc" and keeps its name.
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without an extension is sniffed by its content: it goes as text too.
    if (dot < 0) return name + QStringLiteral(".txt");
    return active.contains(name.mid(dot + 1).toLower()) ? name + QStringLiteral(".txt") : name;
}

int WebPageAttachment(const std::vector<QString>& names) {
    // The first match in list order wins. Lower-casing first makes ".HTML" match too.
    for (size_t i = 0; i < names.size(); ++i) {
        const QString lower = names[i].toLower();
        if (lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".html"))) return int(i);
    }
    return -1;
}

int LinkedAttachment(const QString& href, const std::vector<QString>& names) {
    QString path = href;
    // Cuts at whichever of '?' and '#' comes first, for example "pics/a%20b.png?x#y" becomes
    // "pics/a%20b.png".
    path.truncate(std::min(path.indexOf(u'?') < 0 ? path.size() : path.indexOf(u'?'),
                           path.indexOf(u'#') < 0 ? path.size() : path.indexOf(u'#')));
    // Decoded only after the cut, so an encoded "%3F" stays part of the name. For example,
    // "a%20b.png" becomes "a b.png".
    path = QUrl::fromPercentEncoding(path.toUtf8());
    // Keeps the last segment after either kind of slash. A link ending in a slash leaves nothing
    // and gives -1.
    const QString file = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    if (file.isEmpty()) return -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const QString& n = names[i];
        // Attachment names are reduced to their last segment the same way, then compared ignoring
        // case.
        if (n.mid(std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\')) + 1).compare(file, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ExtractForBook(const BookContext& context, const PlannedNode& node, const AttachmentEntry& a,
                       const QString& path, std::optional<DeflatedPart>* deflated) {
    if (!MakeBookFolder(QFileInfo(path).absolutePath()))
        throw ConversionError::CannotWrite(path, QStringLiteral("cannot make its folder"));
    QFile out(path);
    std::unique_ptr<PartDeflater> deflater;
    try {
        // A piece at a time, each counted as it is written: an attachment that
        // inflates a thousandfold stops at the bound instead of filling the disk.
        BodyStream data(context.session->Document(), a);
        // The choice between deflating and writing raw is made from the first piece alone. The
        // file is opened even when that piece is empty, so an empty attachment still gives an
        // empty file. NewOnly makes an existing file at `path` an error instead of overwriting it.
        bool first = true;
        do {
            // Pieces of at most 1 << 20 = 1,048,576 bytes.
            const Bytes piece = data.Next(1 << 20);
            const char* bytes = reinterpret_cast<const char*>(piece.data());
            if (first) {
                if (deflated && WorthDeflating(bytes, piece.size()))
                    deflater = std::make_unique<PartDeflater>(path);
                else if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throw ConversionError::CannotWrite(path, out);
                first = false;
            }
            if (piece.empty()) break;
            // The budget is charged what reaches the disk: with a deflater, the compressed count
            // Add returns, not the piece's size.
            int64_t written = int64_t(piece.size());
            if (deflater)
                written = deflater->Add(bytes, piece.size());
            else if (out.write(bytes, qint64(piece.size())) != qint64(piece.size()))
                throw ConversionError::CannotWrite(path, out);
            if (context.budget) context.budget->Charge(written);
        } while (!data.AtEnd());
        if (deflater) {
            *deflated = deflater->Finish();
            if (context.budget) context.budget->Charge(1024);  // the rest of what Finish wrote: a few bytes
        } else if (!out.flush()) {
            throw ConversionError::CannotWrite(path, out);
        }
        // An empty result means the attachment was written whole.
        return {};
    } catch (const QbxError& e) {
        // The file is closed and the deflater destroyed before removing `path`, so no partial file
        // is left behind.
        out.close();
        deflater.reset();
        QFile::remove(path);
        // A file that cannot be read is no damage of the article: the book
        // stops, and the path never ends up inside it.
        if (e.kind() != QbxError::Kind::Damaged)
            throw ConversionError::CannotWrite(path, QString::fromLocal8Bit(e.what()));
        const QString why = QString::fromLocal8Bit(e.what());
        if (context.damaged) context.damaged(node, why);
        return why;
    }
}

QString DamagedAttachmentItem(const QString& name, const QString& why) {
    // Both the name and the notice are escaped, since either may hold markup characters.
    return QStringLiteral("<li>%1 <span class=\"notice\">%2</span></li>")
        .arg(XmlEscaped(name), XmlEscaped(DamageNotice(why)));
}

QString ArticleHeadXhtml(const BookInfo& info, const PlannedNode& node, const ArticleContent* content,
                         const QString& damage) {
    QString head = QStringLiteral("<h1>%1</h1>\n").arg(XmlEscaped(node.number + u' ' + node.title));
    // Damage outranks protection, and both replace the properties line.
    if (!damage.isEmpty())
        return head + QStringLiteral("<p class=\"notice\">%1</p>\n").arg(XmlEscaped(DamageNotice(damage)));
    if (node.locked)
        return head + QStringLiteral("<p class=\"meta\">%1</p>\n").arg(XmlEscaped(Word(info, BookWord::Protected)));
    // Without content there is no properties line, only the heading.
    const QString meta = content ? PropertiesLine(*content) : QString();
    if (!meta.isEmpty()) head += QStringLiteral("<p class=\"meta\">%1</p>\n").arg(XmlEscaped(meta));
    return head;
}

}  // namespace qbx
