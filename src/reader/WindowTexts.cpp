/*
 * Sets the window's texts that the language switch does not set directly. The constructor relabels
 * View > Encoding > Automatic whenever a document opens or closes. ApplyDocumentTexts runs after a
 * language change: it sets accessible names from the tab captions, the encoding label, the left
 * pane's minimum width, the title and the nodes' texts. The rest read or set the attachment
 * headers, bookmark word and search-mode labels.
 */
#include "WindowTexts.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "ArticlePresenter.h"
#include "ArticleView.h"
#include "BookmarkSlots.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "DocumentController.h"
#include "SearchController.h"
#include "SearchPane.h"
#include "document/DocumentSession.h"
#include "settings/Messages.h"
#include "text/TextEncoding.h"

namespace qbx {
namespace {

// GB18030 is also the name for any value the switch does not return from.
QString EncodingDisplayName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Big5:
        return QStringLiteral("Big5");
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::ShiftJis:
        return QStringLiteral("Shift-JIS");
    case TextEncoding::Gb18030:
        break;
    }
    return QStringLiteral("GB18030");
}

// View > Encoding > Automatic names what it detected in the open document's
// titles: "自动识别(&A) (Big5)". The caption the language set is kept aside,
// and taken again when the language has changed it.
void LabelDetectedEncoding(QAction* automatic, const DocumentController& documents) {
    // The caption without a label is kept in the "undetectedText" property. It is rebuilt from the
    // current text when nothing is kept yet, or when the text no longer equals the last label set,
    // which means the language has replaced it.
    QString base = automatic->property("undetectedText").toString();
    if (base.isEmpty() || automatic->text() != automatic->property("detectedText").toString()) {
        base = automatic->text();
        // A caption kept by the language switch may carry an earlier label.
        for (TextEncoding e : {TextEncoding::Gb18030, TextEncoding::Big5, TextEncoding::Utf8, TextEncoding::ShiftJis})
            if (const QString suffix = Message(Msg::EncodingAutoDetected).arg(QString(), EncodingDisplayName(e));
                base.endsWith(suffix))
                base.chop(suffix.size());
    }
    // With no session open, the plain caption is shown without a label.
    const DocumentSession* session = documents.Session();
    const QString text =
        session
            ? Message(Msg::EncodingAutoDetected).arg(base, EncodingDisplayName(DetectEncoding(session->TitleSample())))
            : base;
    // Both texts are stored so the next call can tell its own label from a caption the language
    // has set.
    automatic->setProperty("undetectedText", base);
    automatic->setProperty("detectedText", text);
    automatic->setText(text);
}

}  // namespace

WindowTexts::WindowTexts(QMainWindow& window, ContentsPane& contents, ArticleView& articleView,
                         ArticlePresenter& article, SearchController& search, DocumentController& documents,
                         BookmarkSlots& bookmarks)
    : window_(window),
      contents_(contents),
      articleView_(articleView),
      article_(article),
      search_(search),
      documents_(documents),
      bookmarks_(bookmarks) {
    // If the window has no such action, no connection is made.
    if (QAction* automatic = window_.findChild<QAction*>(QStringLiteral("EncodingAutoAction"))) {
        // Opened and Closed both relabel, so closing a document removes the detected name.
        const auto label = [automatic, &documents] { LabelDetectedEncoding(automatic, documents); };
        QObject::connect(&documents, &DocumentController::Opened, automatic, label);
        QObject::connect(&documents, &DocumentController::Closed, automatic, label);
    }
}

// A fixed list of object names, spelled exactly as the objects are named, mixed case included.
QStringList WindowTexts::CaptionedItems() const {
    return {QStringLiteral("FileMenuItem"),
            QStringLiteral("EditMenuItem"),
            QStringLiteral("ViewMenuItem"),
            QStringLiteral("GoMenuItem"),
            QStringLiteral("HelpMenuItem"),
            QStringLiteral("RecentFileMenuitem"),
            QStringLiteral("ToolbarsMenuitem"),
            QStringLiteral("togglebookmark"),
            QStringLiteral("gobookmark"),
            QStringLiteral("EncodingMenuItem"),
            QStringLiteral("ChineseScriptMenuItem"),
            QStringLiteral("ThemeMenuItem"),
            QStringLiteral("ExporttoNormalMenuitem"),
            QStringLiteral("ContextTypeRadioGroup")};
}

void WindowTexts::SetBookmarkWord(const QString& word) { bookmarks_.Relabel(word); }

QStringList WindowTexts::AttachmentColumnHeaders() const {
    const QTreeWidget* list = articleView_.Attachments();
    QStringList headers;
    // Reads one header text per column, from the header item.
    for (int i = 0; i < list->columnCount(); ++i) headers << list->headerItem()->text(i);
    return headers;
}

void WindowTexts::SetAttachmentColumnHeaders(const QStringList& headers) {
    // setHeaderLabels also sets the column count to the list's length.
    articleView_.Attachments()->setHeaderLabels(headers);
}

void WindowTexts::RelabelSearchMode() { search_.Relabel(); }

void WindowTexts::ApplyDocumentTexts() {
    NameViews();
    // Relabelled here too, because the language change has just replaced the caption.
    if (QAction* automatic = window_.findChild<QAction*>(QStringLiteral("EncodingAutoAction")))
        LabelDetectedEncoding(automatic, documents_);
    // The left pane is never narrower than its tab captions in this language.
    contents_.setMinimumWidth(std::max(100, contents_.Pages()->tabBar()->sizeHint().width() + 2));
    // The title comes from the document controller, so it follows the new language as well.
    window_.setWindowTitle(documents_.Caption());
    article_.ShowVersion();
    if (documents_.IsOpen()) contents_.Model()->TextsChanged();  // nodes named after the recycle bin
}

void WindowTexts::NameViews() {
    const auto pageCaption = [](QTabWidget* tabs, const char* sheet) {
        // Finds the tab page by its object name; if it is missing, indexOf gives -1 and the
        // caption is empty.
        return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(sheet))));
    };
    contents_.Tree()->setAccessibleName(pageCaption(contents_.Pages(), "IndexTabSheet"));
    contents_.Search()->Results()->setAccessibleName(pageCaption(contents_.Pages(), "SearchTabSheet"));
    articleView_.Content()->setAccessibleName(pageCaption(articleView_.Pages(), "DrawTabSheet"));
    articleView_.Attachments()->setAccessibleName(Message(Msg::Attachments));
    articleView_.AttachmentIcons()->setAccessibleName(Message(Msg::Attachments));
    // The same message is both the filter's placeholder and its accessible name.
    contents_.Filter()->setPlaceholderText(Message(Msg::TreeFilterPlaceholder));
    contents_.Filter()->setAccessibleName(Message(Msg::TreeFilterPlaceholder));
    // Search-mode labels are relabelled together with the view names.
    search_.Relabel();
}

}  // namespace qbx
