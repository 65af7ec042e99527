/*
 * Provides the fallback page view built on QTextBrowser, and the rules for which attachment the
 * web view shows. The browser resolves every resource and link against its current source and
 * loads only what PageMayLoad allows for the folder set through SetPageFolder; web links go to the
 * outside browser instead. ClassifyExtension sorts extensions, ChooseViewAttachment uses it to
 * pick from a node's names, and WebViewCanShow decides for a file once it is extracted.
 */
#include "WebView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>

#include "shell/Desktop.h"

namespace qbx {
namespace {

// Without a browser engine: pages and pictures through Qt's rich text, read
// from the node's folder only.
class FolderBrowser : public QTextBrowser {
public:
    explicit FolderBrowser(QWidget* parent) : QTextBrowser(parent) {}
    QString folder;

    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = source().resolved(name);
        // A refused resource returns an empty QVariant, so nothing is shown for it.
        return PageMayLoad(url, folder) ? QTextBrowser::loadResource(type, url) : QVariant();
    }
};

class TextBrowserPageView : public PageView {
public:
    explicit TextBrowserPageView(QWidget* parent) : browser_(new FolderBrowser(parent)) {
        browser_->setObjectName(QStringLiteral("HtmlView"));
        // Links do not navigate by themselves; the anchorClicked handler decides where each one
        // goes.
        browser_->setOpenLinks(false);
        browser_->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(browser_, &QTextBrowser::anchorClicked, browser_, [this](const QUrl& link) {
            const QUrl url = browser_->source().resolved(link);
            if (IsWebLink(url))
                OpenInBrowser(url.toString());
            else
                Navigate(url);
        });
    }
    QWidget* Widget() override { return browser_; }
    void Navigate(const QUrl& url) override {
        // A local file that is refused leaves the current page in place, while any non-local URL
        // clears the browser.
        if (url.isLocalFile() && PageMayLoad(url, browser_->folder))
            browser_->setSource(url);
        else if (!url.isLocalFile())
            browser_->clear();
    }
    // An empty folder is what DropPageFiles sets when the page's files are removed.
    void SetPageFolder(const QString& folder) override { browser_->folder = folder; }

private:
    FolderBrowser* browser_;
};

}  // namespace

std::unique_ptr<PageView> MakeTextBrowserView(QWidget* parent) { return std::make_unique<TextBrowserPageView>(parent); }

ViewClass ClassifyExtension(const QString& extension) {
    static const QString list = QStringLiteral(".txt;.rtf;.htm;.html;.gif;.jpg;.jpeg;.swf;.mht;.eml;.doc;");
    // The trailing ';' keeps a prefix from matching: ".HTML" lowered finds ".html;" and is a Page,
    // while ".jp" finds no ".jp;" and is None. An empty extension would find ";", hence the
    // isEmpty check.
    const qsizetype at = list.indexOf(extension.toLower() + u';');
    if (at < 0 || extension.isEmpty()) return ViewClass::None;
    // The entry that starts where the first occurrence starts.
    const QString entry = list.mid(at, list.indexOf(u';', at) - at);
    if (entry != extension.toLower()) return ViewClass::None;
    if (entry == QLatin1String(".htm") || entry == QLatin1String(".html")) return ViewClass::Page;
    if (entry == QLatin1String(".doc")) return ViewClass::Document;
    // These two are listed yet give None, the same as an unlisted extension.
    if (entry == QLatin1String(".txt") || entry == QLatin1String(".rtf")) return ViewClass::None;
    return ViewClass::Viewable;
}

bool WebViewCanShow(const QString& name, const QString& file) {
    const QString ext = name.mid(name.lastIndexOf(u'.')).toLower();
    if (ext == QLatin1String(".doc") || ext == QLatin1String(".swf")) return false;
    if (ext != QLatin1String(".mht") && ext != QLatin1String(".eml")) return true;
    QFile f(file);
    // A file that cannot be opened counts as not showable.
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The archive's parts are named in its header: a plain message has none.
    return f.read(16384).toLower().contains("multipart/");
}

ViewChoice ChooseViewAttachment(const std::vector<QString>& names) {
    int viewable = -1, document = -1;
    // The loop makes one pass: ["a.jpg", "b.htm"] gives {1, true}, ["a.doc", "b.gif"] gives {1,
    // true}, and ["a.doc"] gives {0, false}.
    for (size_t i = 0; i < names.size(); ++i) {
        const qsizetype dot = names[i].lastIndexOf(u'.');
        // A name without a dot has an empty extension, which classifies as None.
        const QString ext = dot < 0 ? QString() : names[i].mid(dot);
        switch (ClassifyExtension(ext)) {
        case ViewClass::Page:
            return {static_cast<int>(i), true};
        case ViewClass::Viewable:
            if (viewable < 0) viewable = static_cast<int>(i);
            break;
        case ViewClass::Document:
            if (document < 0) document = static_cast<int>(i);
            break;
        case ViewClass::None:
            break;
        }
    }
    if (viewable >= 0) return {viewable, true};
    if (document >= 0) return {document, false};
    // The default is index -1 with automatic false.
    return {};
}

}  // namespace qbx
