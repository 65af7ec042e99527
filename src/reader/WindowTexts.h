// The main window's texts that the language cannot set by name: the menus
// and items it captions, the bookmark items' word, the attachment list's
// column headers, the search label, the names assistive tools announce, and
// the texts that depend on the open document (the caption, the title bar
// without a document, nodes named after the recycle bin).
#pragma once

#include "settings/Localization.h"

class QMainWindow;

namespace qbx {

class ArticlePresenter;
class ArticleView;
class BookmarkSlots;
class ContentsPane;
class DocumentController;
class SearchController;

class WindowTexts : public LanguageHost {
public:
    WindowTexts(QMainWindow& window, ContentsPane& contents, ArticleView& articleView, ArticlePresenter& article,
                SearchController& search, DocumentController& documents, BookmarkSlots& bookmarks);

    QStringList CaptionedItems() const override;
    void SetBookmarkWord(const QString& word) override;
    QStringList AttachmentColumnHeaders() const override;
    void SetAttachmentColumnHeaders(const QStringList& headers) override;
    void RelabelSearchMode() override;
    void ApplyDocumentTexts() override;
    // Assistive tools announce the views by the captions of the pages that hold them.
    void NameViews();

private:
    QMainWindow& window_;
    ContentsPane& contents_;
    ArticleView& articleView_;
    ArticlePresenter& article_;
    SearchController& search_;
    DocumentController& documents_;
    BookmarkSlots& bookmarks_;
};

}  // namespace qbx
