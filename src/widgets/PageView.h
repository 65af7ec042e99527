// The web view beside the content view. The window only navigates it; the
// program plugs in the real browser engine, tests a recording one, and a
// simple rich-text browser stands in where no engine is plugged in. Whatever
// shows pages keeps them inside the node's folder: pages there may link to
// and show each other's files, web links go to the user's browser, and
// nothing else loads.
#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace qbx {

class PageView {
public:
    virtual ~PageView() = default;
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QUrl& url) = 0;
    // The folder whose files pages may show and follow links to; nothing
    // else local loads. Empty: none (the blank page only).
    virtual void SetPageFolder(const QString& folder) = 0;
    // The reading theme's page and text colours (invalid: the program's
    // own). On a dark page, a page that sets no colours of its own is shown
    // in these; one that sets any keeps all of its own, on white paper where
    // it paints no background.
    virtual void SetPageColors(const QColor& background, const QColor& text) {
        (void)background;
        (void)text;
    }
};

// How the main window makes its web view; the program passes the browser
// engine's, tests their own.
using PageViewFactory = std::function<std::unique_ptr<PageView>(QWidget* parent)>;

// Whether a page in `folder` may load or navigate to `url`: the view's own
// blank page, or a local file inside the folder (canonically: no "..", no
// link leading out).
bool PageMayLoad(const QUrl& url, const QString& folder);
// A link the user's browser or mail program takes: http, https, ftp, mailto.
bool IsWebLink(const QUrl& url);

}  // namespace qbx
