/*
 * Writes the book as a folder of linked pages, and every file goes through WriteFile, which also
 * charges the output budget. Begin keeps the book info, plan and context, then writes style.css
 * and index.html with the contents tree. Article is then called for each node in plan order: it
 * moves at_ forward to that node, writes nothing more for a protected one, and otherwise writes
 * its page with pictures, attachments, any web page and previous/next links. Attachment data and
 * web pages are shared across articles through placed_ and pages_. Finish has nothing left to do.
 */
#include "HtmlBook.h"

#include <QDir>
#include <QFile>

#include "BookText.h"
#include "ConversionError.h"
#include "OutputBudget.h"
#include "PendingOutput.h"
#include "SafeHtml.h"
#include "XhtmlWriter.h"
#include "text/AttachmentNames.h"
#include "text/CodePageText.h"

namespace qbx {

namespace {

// Both the address and the text are escaped, so a title holding markup shows as plain text.
QString Link(const QString& href, const QString& text) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(XmlEscaped(href), XmlEscaped(text));
}

}  // namespace

// Makes any missing folders first, and throws CannotWrite if the open, a short write or the flush
// fails; only a full write is charged to the budget.
void HtmlBook::WriteFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = QDir(folder_).filePath(relative);
    MakeBookFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw ConversionError::CannotWrite(path, file);
    if (context_.budget) context_.budget->Charge(bytes.size());
}

// `up` leads from the page back to the book's folder: empty for index.html and "../" for pages in
// articles/, so the stylesheet link resolves from either.
QString HtmlBook::Page(const QString& title, const QString& body, const QString& up) const {
    return XhtmlPage(info_.language, title, up + QStringLiteral("style.css"),
                     QStringLiteral("<div class=\"site\">\n%1\n</div>").arg(body));
}

void HtmlBook::Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) {
    info_ = info;
    plan_ = plan;
    context_ = context;
    WriteFile(QStringLiteral("style.css"), kBookStyle);

    // The contents: the tree as nested lists, each branch folded in <details>.
    QString tree = QStringLiteral("<ul class=\"tree\">");
    WalkContents(
        plan.size(), [&](size_t i) { return plan[i].depth; },
        [&](size_t i, bool branch) {
            const PlannedNode& n = plan[i];
            const QString label = n.number + u' ' + n.title;
            const QString entry =
                n.locked ? XmlEscaped(label + Word(info, BookWord::Protected)) : Link(PageOf(n.node), label);
            tree +=
                branch
                    ? QStringLiteral("<li><details open=\"open\"><summary>%1</summary><ul class=\"tree\">").arg(entry)
                    : QStringLiteral("<li>%1</li>").arg(entry);
        },
        [&] { tree += QStringLiteral("</ul></details></li>"); });
    tree += QStringLiteral("</ul>");
    QStringList about;
    if (!info.author.isEmpty()) about << XmlEscaped(info.author);
    if (!info.edited.isEmpty()) about << info.edited;
    const QString body = QStringLiteral("<h1>%1</h1>\n<p class=\"meta\">%2</p>\n<nav>%3</nav>")
                             .arg(XmlEscaped(info.title), about.join(QStringLiteral(" · ")), tree);
    WriteFile(QStringLiteral("index.html"), Page(info.title, body, QString()).toUtf8());
}

void HtmlBook::Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    // The neighbours that have pages: protected nodes have none.
    auto neighbour = [&](size_t from, int step) -> const PlannedNode* {
        // Uses long so that stepping down past 0 ends the loop instead of wrapping; from entry 3
        // going back it tries 2, 1 and 0 and returns the first node that is not protected.
        for (long i = long(from) + step; i >= 0 && i < long(plan_.size()); i += step)
            if (!plan_[size_t(i)].locked) return &plan_[size_t(i)];
        return nullptr;
    };
    while (at_ < plan_.size() && plan_[at_].node != node.node) ++at_;
    if (node.locked) return;  // its title in the contents is all

    // The node number names both the page, articles/<node>.html, and the folder beside it that
    // holds its pictures and files.
    const QString pageName = QStringLiteral("%1").arg(node.node);
    QString body = ArticleHeadXhtml(info_, node, content, damage);
    if (damage.isEmpty() && content) {
        int pictures = 0;
        const PictureStore store = [&](const QByteArray& bytes, const QString& extension) {
            // Pictures are numbered from 1 for each article: the second png of node 7 goes to
            // articles/7/picture-2.png, and the name is returned relative to articles/, where the
            // page lives.
            const QString name = QStringLiteral("%1/picture-%2.%3").arg(pageName).arg(++pictures).arg(extension);
            WriteFile(QStringLiteral("articles/") + name, bytes);
            return name;
        };
        if (content->hasBody)
            body += QStringLiteral("<div class=\"body\">") +
                    BodyToXhtml(content->body, info_.encoding, info_.script, store) + QStringLiteral("</div>\n");
        if (!content->attachments.empty()) {
            std::vector<QString> names, inert;
            for (const AttachmentEntry& a : content->attachments) {
                names.push_back(DecodeDocumentText(info_.encoding, a.Name));
                // names[i] is shown to the reader, and the files on disk are named from the inert
                // forms.
                inert.push_back(InertFileName(names.back()));
            }
            // The raw files are downloads: none runs when opened from the site.
            const std::vector<QString> files = AttachmentFileNames(inert);
            // Where each went, relative to articles/; empty when it could not be read.
            std::vector<QString> placed(names.size());
            QString list =
                QStringLiteral("<h2 class=\"attachments\">%1</h2>\n<ul>").arg(Word(info_, BookWord::Attachments));
            for (size_t i = 0; i < names.size(); ++i) {
                // Data an earlier entry holds is in the site once, and linked from each page.
                const uint64_t data = AttachmentData(content->attachments[i]);
                // An entry is linked to earlier data only when the content marks it repeated and
                // that data was already extracted; otherwise it is extracted again into this
                // article's files folder.
                if (const auto earlier = placed_.find(data);
                    i < content->repeated.size() && content->repeated[i] && earlier != placed_.end()) {
                    placed[i] = earlier->second;
                    list += QStringLiteral("<li>%1</li>").arg(Link(placed[i], names[i]));
                    continue;
                }
                const QString relative = pageName + QStringLiteral("/files/") + files[i];
                const QString path = QDir(folder_).filePath(QStringLiteral("articles/") + relative);
                // An empty reason means the file was written; on failure placed[i] stays empty and
                // the data is not recorded, so a later repeat tries to extract it again.
                const QString why = ExtractForBook(context_, node, content->attachments[i], path);
                if (why.isEmpty()) placed_.emplace(data, placed[i] = relative);
                list += why.isEmpty() ? QStringLiteral("<li>%1</li>").arg(Link(relative, names[i]))
                                      : DamagedAttachmentItem(names[i], why);
            }
            // The web page goes in as a page of its own, beside its files.
            const int web = WebPageAttachment(names);
            // pages_ is keyed by where the web page file went, so an article whose web page reuses
            // earlier data links the page already made.
            const auto madePage = web >= 0 ? pages_.find(placed[size_t(web)]) : pages_.end();
            if (madePage != pages_.end()) {  // an earlier article's web page: linked, not made again
                body += madePage->second;
            } else if (web >= 0 && !placed[size_t(web)].isEmpty()) {
                QFile source(QDir(folder_).filePath(QStringLiteral("articles/") + placed[size_t(web)]));
                source.open(QIODevice::ReadOnly);
                const SafePage page =
                    SanitizeWebPage(source.readAll(), IconvNameOf(info_.encoding), [&](const QString& href, bool) {
                        const int i = LinkedAttachment(href, names);
                        return i >= 0 && i != web && !placed[size_t(i)].isEmpty()
                                   ? QStringLiteral("../") + placed[size_t(i)]
                                   : QString();
                    });
                const QString title = page.title.isEmpty() ? node.title : page.title;
                // From articles/<node>/page.html the stylesheet is two folders up, and the back
                // link leads to the article's own page beside that folder.
                WriteFile(QStringLiteral("articles/%1/page.html").arg(pageName),
                          XhtmlPage(info_.language, title, QStringLiteral("../../style.css"),
                                    QStringLiteral("<div class=\"site\">\n%1\n<nav class=\"steps\">%2</nav>\n</div>")
                                        .arg(page.body, Link(QStringLiteral("../%1.html").arg(node.node),
                                                             QStringLiteral("← ") + node.title)))
                              .toUtf8());
                const QString link =
                    QStringLiteral("<p>%1</p>\n")
                        .arg(Link(pageName + QStringLiteral("/page.html"), Word(info_, BookWord::WebPage) + title));
                // The link is relative to articles/, so any later article page can reuse it as it
                // stands.
                pages_.emplace(placed[size_t(web)], link);
                body += link;
            }
            body += list + QStringLiteral("</ul>\n");
        }
    }
    QString steps = QStringLiteral("<nav class=\"steps\">");
    const PlannedNode* previous = neighbour(at_, -1);
    const PlannedNode* next = neighbour(at_, 1);
    // An empty span stands in for a missing previous or next link, so the contents link keeps its
    // middle place.
    steps += previous ? Link(QStringLiteral("%1.html").arg(previous->node), QStringLiteral("← ") + previous->title)
                      : QStringLiteral("<span></span>");
    steps += Link(QStringLiteral("../index.html"), Word(info_, BookWord::Contents));
    steps += next ? Link(QStringLiteral("%1.html").arg(next->node), next->title + QStringLiteral(" →"))
                  : QStringLiteral("<span></span>");
    steps += QStringLiteral("</nav>");
    WriteFile(PageOf(node.node), Page(node.title, body + steps, QStringLiteral("../")).toUtf8());
}

// Every file is written as its article comes, so nothing remains to be done at the end.
void HtmlBook::Finish() {}

}  // namespace qbx
