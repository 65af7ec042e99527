#include "WebEngineView.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "DarkPage.h"
#include "shell/Desktop.h"

namespace qbx {
namespace {

// Every request the engine makes (pages, frames, pictures, style sheets,
// fonts) passes here: only files of the node's folder load.
class FolderInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    QString folder;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!PageMayLoad(info.requestUrl(), folder)) info.block(true);
    }
};

// Navigation in any frame stays inside the folder; a web link the user
// clicks goes to the user's browser instead.
class FolderPage : public QWebEnginePage {
public:
    FolderPage(QWebEngineProfile* profile, FolderInterceptor* interceptor, QObject* parent)
        : QWebEnginePage(profile, parent), interceptor_(interceptor) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
        if (PageMayLoad(url, interceptor_->folder)) return true;
        if (type == NavigationTypeLinkClicked && IsWebLink(url)) OpenInBrowser(url.toString());
        return false;
    }
    // A link meant for a new window: followed as a click here, never shown.
    QWebEnginePage* createWindow(WebWindowType) override { return new LinkCatcher(this); }

private:
    class LinkCatcher : public QWebEnginePage {
    public:
        explicit LinkCatcher(FolderPage* owner) : QWebEnginePage(owner->profile(), owner), owner_(owner) {}

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
            if (url.scheme() == QLatin1String("about")) return true;  // the new window's empty start
            if (PageMayLoad(url, owner_->interceptor_->folder) && url.isLocalFile())
                owner_->setUrl(url);
            else if (type == NavigationTypeLinkClicked)
                owner_->acceptNavigationRequest(url, type, isMainFrame);
            deleteLater();
            return false;
        }

    private:
        FolderPage* owner_;
    };

    FolderInterceptor* interceptor_;
};

const QString kDarkPageScriptName = QStringLiteral("qbx-dark-page");

QWebEngineScript DarkPageStyling(const QColor& background, const QColor& text) {
    QWebEngineScript script;
    script.setName(kDarkPageScriptName);
    script.setSourceCode(DarkPageScript(background, text));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);  // never the page's own, whose scripts are off
    script.setRunsOnSubFrames(true);
    return script;
}

class WebEnginePageView : public PageView {
public:
    explicit WebEnginePageView(QWidget* parent)
        : view_(new QWebEngineView(parent)),
          profile_(new QWebEngineProfile),  // off the record: no cache, cookies or history on disk
          interceptor_(new FolderInterceptor(profile_)) {
        view_->setObjectName(QStringLiteral("HtmlView"));
        view_->setContextMenuPolicy(Qt::NoContextMenu);  // right clicks show nothing
        profile_->setUrlRequestInterceptor(interceptor_);
        auto* page = new FolderPage(profile_, interceptor_, view_);
        // The profile must outlive its page, which goes with the view.
        QObject::connect(page, &QObject::destroyed, [profile = profile_] { delete profile; });
        view_->setPage(page);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    }
    QWidget* Widget() override { return view_; }
    void Navigate(const QUrl& url) override { view_->setUrl(url); }
    void SetPageFolder(const QString& folder) override { interceptor_->folder = folder; }
    void SetPageColors(const QColor& background, const QColor& text) override {
        const bool dark = background.isValid() && text.isValid() && background.lightnessF() < 0.5;
        QWebEngineScript script;
        if (dark) script = DarkPageStyling(background, text);
        QWebEngineScriptCollection& scripts = view_->page()->scripts();
        const QList<QWebEngineScript> before = scripts.find(kDarkPageScriptName);
        const bool changed = before.isEmpty() ? dark : !dark || before.first().sourceCode() != script.sourceCode();
        for (const QWebEngineScript& s : before) scripts.remove(s);
        if (dark) scripts.insert(script);
        view_->page()->setBackgroundColor(background.isValid() ? background : QColor(Qt::white));
        // The page shown is styled afresh (it is a local file: no network).
        if (changed && view_->url().isLocalFile()) view_->page()->triggerAction(QWebEnginePage::Reload);
    }

private:
    QWebEngineView* view_;
    QWebEngineProfile* profile_;
    FolderInterceptor* interceptor_;
};

}  // namespace

PageViewFactory WebEnginePageFactory() {
    return [](QWidget* parent) { return std::make_unique<WebEnginePageView>(parent); };
}

}  // namespace qbx
