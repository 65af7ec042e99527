#include "WebEngineView.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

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
    void SetPageBackground(const QColor& color) override {
        view_->page()->setBackgroundColor(color.isValid() ? color : QColor(Qt::white));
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
