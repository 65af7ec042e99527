// The right pane: the article's title bar (web-view switch, title, previous
// and next), and its pages: the content (text, web view, or a note for what
// the web view cannot show), the properties and the attachments list.
#pragma once

#include <QItemSelection>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "document/QbxDocument.h"
#include "settings/Settings.h"
#include "text/ChineseScript.h"
#include "text/ProgressiveLoader.h"
#include "text/TextEncoding.h"

class QAbstractItemView;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;

namespace qbx {

class EngravedLabel;
class PageView;

class ArticleView : public QWidget {
    Q_OBJECT
public:
    // `webViewAction` is the command the title bar's first button carries.
    // `makeWebView` makes its web view (a text browser when empty).
    ArticleView(QAction* webViewAction, const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView,
                QWidget* parent = nullptr);
    ~ArticleView() override;

    QTextEdit* Content() const { return content_; }
    QStackedWidget* ContentStack() const { return stack_; }
    PageView* WebView() const { return web_.get(); }
    QLabel* Notice() const { return notice_; }
    QTabWidget* Pages() const { return pages_; }
    QWidget* AttachmentsPage() const { return attachmentsPage_; }
    QTreeWidget* Attachments() const { return attachments_; }
    QListView* AttachmentIcons() const { return icons_; }
    QStackedWidget* AttachmentStyles() const { return styles_; }
    EngravedLabel* Title() const { return title_; }
    QToolButton* PreviousButton() const { return previous_; }
    QToolButton* NextButton() const { return next_; }
    QToolButton* WebViewButton() const { return webButton_; }
    // Puts a long body into the content view in steps; the first screen at once.
    ProgressiveLoader* Loader() const { return loader_; }

    // A body in the content view: the first screen at once, the rest in
    // steps as the event loop runs.
    void ShowBody(ProgressiveLoader::BodyPieces pieces, TextEncoding encoding, ChineseScript script);
    void ClearBody();
    // The attachments list and the page's caption with their number.
    void ShowAttachments(const std::vector<AttachmentEntry>& attachments, TextEncoding encoding);
    void ClearAttachments() { ShowAttachments({}, TextEncoding::Gb18030); }
    // How the attachments are drawn: 0 large icons, 1 small icons, 2 list, 3 details.
    void SetAttachmentStyle(int style);
    // The content, the attachments and node navigation work with a document only.
    void SetDocumentOpen(bool open);
    // No node: no text, no attachments, empty properties.
    void Clear();

    // What the content page shows: the text, a page in the web view, or a
    // note that the web view cannot show the attachment `name` written to
    // `file`, with a link to the user's own program.
    void ShowText();
    bool ShowingText() const;
    void ShowPage(const QUrl& url);
    void ShowNotice(const QString& file, const QString& name);

    // The article's properties page; `iconKind` 0 folder, 1 text, 2 page, -1 none.
    void ShowProperties(const QString& author, const QString& date, const QString& keyword, int iconKind);
    void ClearProperties();

    // The content view's colours and font, and its line wrapping.
    void SetLook(const ViewLook& look);
    // Pixels between the view's edge and the text.
    void SetPageMargin(int margin);
    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    // Finds `needle` after the selection (no wrap-around) in the whole body
    // and selects it; false when it is not there.
    bool Find(const QString& needle, int options);
    // The first match of `needle` in the whole body selected (a search hit).
    bool SelectMatch(const QString& needle);

    // The character at the top left of the text (where a reader left off),
    // and scrolling so that the line holding `position` comes to the top. The
    // place is kept while the window settles its size, until the reader
    // scrolls or another body comes.
    int TopPosition() const;
    void ScrollToPosition(int position);

    // The content view takes the focus when the content page is the one shown.
    void FocusContentIfShown();

    // Ctrl+Y: the caret's display line selected.
    void SelectCurrentLine();
    // The caret's display line and column for the status bar.
    QString CaretPositionText() const;

signals:
    void PreviousRequested();
    void NextRequested();
    void ContentMenuRequested(const QPoint& globalPosition);
    void AttachmentMenuRequested(const QPoint& globalPosition);
    void AttachmentActivated();
    void NoticeLinkActivated(const QString& link);
    void CaretMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter opens, Shift+F10 and the menu key open the menu, and a double
    // click on one of several selected items opens them all.
    bool AttachmentViewEvent(QAbstractItemView* view, QEvent* event);
    void ApplyTopPosition();
    QWidget* CreateTitleBar(QAction* webViewAction);
    QWidget* CreateContentPage(const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView);
    QWidget* CreatePropertiesPage();
    QWidget* CreateAttachmentsPage();

    QToolButton* webButton_;
    EngravedLabel* title_;
    QToolButton* previous_;
    QToolButton* next_;
    QTabWidget* pages_;
    QWidget* contentPage_;
    QStackedWidget* stack_;
    QTextEdit* content_;
    std::unique_ptr<PageView> web_;
    QLabel* notice_;
    ProgressiveLoader* loader_;
    QLineEdit* author_;
    QLineEdit* date_;
    QLineEdit* keyword_;
    QGroupBox* iconKinds_;
    QWidget* attachmentsPage_;
    QStackedWidget* styles_;
    QTreeWidget* attachments_ = nullptr;  // the filter sees events before the page is made
    QListView* icons_ = nullptr;
    QItemSelection pressedSelection_;  // the items selected when a double click began
    QPersistentModelIndex lastPressed_;
    quint64 lastPressTime_ = 0;
    int pageMargin_ = 4;
    int pendingTop_ = -1;  // a place to scroll to again when the view's size changes
};

}  // namespace qbx
