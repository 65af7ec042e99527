// The right pane for the open document: shows a node (its body, properties
// and attachments, then its web page when the node has no text), the search
// hit selected in the body, the web-page switch with the page's private
// files, the content view's look, and the reading commands on it.
#pragma once

#include <sys/types.h>

#include <QModelIndex>
#include <QObject>
#include <memory>
#include <vector>

#include "document/QbxDocument.h"
#include "settings/Theme.h"
#include "settings/ViewLook.h"

class QAction;
class QTextDocument;
class QWidget;

namespace qbx {

class ArticleView;
class ContentsModel;
class DocumentController;
class TempFolder;
struct Settings;

class ArticlePresenter : public QObject {
    Q_OBJECT
public:
    // `webViewAction` is the checkable command that shows the web page.
    ArticlePresenter(ArticleView& view, QAction* webViewAction, DocumentController& documents,
                     const ContentsModel& contents, QWidget* window);
    ~ArticlePresenter() override;

    ArticleView& View() const { return view_; }

    // Shows `node` of the contents, or nothing for an invalid index; ends by
    // switching to the node's web page when it has one and no text.
    void Show(const QModelIndex& node);
    // The next node shown gets `text` selected (a search hit); nothing when empty.
    void HighlightOnNextShow(const QString& text) { pendingHighlight_ = text; }
    bool HighlightPending() const { return !pendingHighlight_.isEmpty(); }

    // The shown node's attachments, in table order, and writing one to a file.
    const std::vector<AttachmentEntry>& Attachments() const { return attachments_; }
    void ExtractAttachment(const std::string& fileName, int index, mode_t mode = 0666) const;
    int SelectedAttachments() const;
    int AttachmentStyle() const { return attachmentStyle_; }  // large icons, small icons, list, details
    void SetAttachmentStyle(int style);

    // The web page: whether the node has an attachment the web view takes,
    // whether it is shown, and showing it or the text as the switch says.
    bool WebPageAvailable() const { return webPageIndex_ >= 0; }
    bool WebViewShown() const;
    void ShowWebView();

    // The content view.
    int TextLength() const;
    // The article's text, loaded whole (for printing and saving).
    QTextDocument* WholeText();
    int SelectionLength() const;
    void CopyText();
    void SelectAllText();
    ViewLook Look() const { return look_; }
    void SetLook(const ViewLook& look);
    // The reading page: the theme (colours the user left at their defaults
    // follow it), the line height in percent and the margin in pixels. The
    // shown body keeps its colours until it is shown again.
    void SetReadingPage(ReadingTheme theme, int lineSpacing, int margin);
    ReadingTheme Theme() const { return theme_; }
    void Zoom(int step);  // font points; stops at 1
    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    // Read-book mode over the content view's text; nothing without text.
    void ReadAsBook(Settings& settings);
    bool ReadingBook() const { return readingBook_; }
    // The title bar's text without a document: the program and its version.
    void ShowVersion();

signals:
    // A status-bar hint: the caret's line and column.
    void Hint(const QString& text);
    // The body grew or was replaced: the length shown changes.
    void TextChanged();

private:
    void DocumentOpened();
    void DocumentClosing();
    void DocumentClosed();
    void ShowNode(int absolute);
    void SelectPendingHighlight();
    void FollowWebPage();
    QStringList AttachmentNames() const;
    QString NewPageFolder();
    void DropPageFiles();

    ArticleView& view_;
    QAction* webViewAction_;
    DocumentController& documents_;
    const ContentsModel& contents_;
    QWidget* window_;
    std::vector<AttachmentEntry> attachments_;
    int webPageIndex_ = -1;          // the attachment the web view takes; -1 none
    bool webPageAutomatic_ = false;  // a page shown by itself on a node without text
    QString pendingHighlight_;
    std::unique_ptr<TempFolder> pageFiles_;  // the page on show, inside the document's folder
    ViewLook look_;
    ReadingTheme theme_ = ReadingTheme::Light;
    int attachmentStyle_ = 0;
    bool readingBook_ = false;
};

}  // namespace qbx
