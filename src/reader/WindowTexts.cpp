#include "WindowTexts.h"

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
#include "settings/Messages.h"

namespace qbx {

WindowTexts::WindowTexts(QMainWindow& window, ContentsPane& contents, ArticleView& articleView,
                         ArticlePresenter& article, SearchController& search, DocumentController& documents,
                         BookmarkSlots& bookmarks)
    : window_(window),
      contents_(contents),
      articleView_(articleView),
      article_(article),
      search_(search),
      documents_(documents),
      bookmarks_(bookmarks) {}

QStringList WindowTexts::CaptionedItems() const {
    return {QStringLiteral("FileMenuItem"),           QStringLiteral("EditMenuItem"),
            QStringLiteral("ViewMenuItem"),           QStringLiteral("HelpMenuItem"),
            QStringLiteral("RecentFileMenuitem"),     QStringLiteral("ToolbarsMenuitem"),
            QStringLiteral("togglebookmark"),         QStringLiteral("gobookmark"),
            QStringLiteral("EncodingMenuItem"),       QStringLiteral("ChineseScriptMenuItem"),
            QStringLiteral("ExporttoNormalMenuitem"), QStringLiteral("ContextTypeRadioGroup")};
}

void WindowTexts::SetBookmarkWord(const QString& word) { bookmarks_.Relabel(word); }

QStringList WindowTexts::AttachmentColumnHeaders() const {
    const QTreeWidget* list = articleView_.Attachments();
    QStringList headers;
    for (int i = 0; i < list->columnCount(); ++i) headers << list->headerItem()->text(i);
    return headers;
}

void WindowTexts::SetAttachmentColumnHeaders(const QStringList& headers) {
    articleView_.Attachments()->setHeaderLabels(headers);
}

void WindowTexts::RelabelSearchMode() { search_.Relabel(); }

void WindowTexts::ApplyDocumentTexts() {
    NameViews();
    // The left pane is never narrower than its tab captions in this language.
    contents_.setMinimumWidth(std::max(100, contents_.Pages()->tabBar()->sizeHint().width() + 2));
    window_.setWindowTitle(documents_.Caption());
    article_.ShowVersion();
    if (documents_.IsOpen()) contents_.Model()->TextsChanged();  // nodes named after the recycle bin
}

void WindowTexts::NameViews() {
    const auto pageCaption = [](QTabWidget* tabs, const char* sheet) {
        return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(sheet))));
    };
    contents_.Tree()->setAccessibleName(pageCaption(contents_.Pages(), "IndexTabSheet"));
    contents_.Search()->Results()->setAccessibleName(pageCaption(contents_.Pages(), "SearchTabSheet"));
    articleView_.Content()->setAccessibleName(pageCaption(articleView_.Pages(), "DrawTabSheet"));
    articleView_.Attachments()->setAccessibleName(Message(Msg::Attachments));
    articleView_.AttachmentIcons()->setAccessibleName(Message(Msg::Attachments));
    contents_.Filter()->setPlaceholderText(Message(Msg::TreeFilterPlaceholder));
    contents_.Filter()->setAccessibleName(Message(Msg::TreeFilterPlaceholder));
    search_.Relabel();
}

}  // namespace qbx
