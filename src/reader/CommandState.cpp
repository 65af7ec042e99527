/*
 * Reads, in one pass, everything that the commands' enabled, checked and shown states depend on.
 * It draws on the window's documents, contents, article, layout, preferences, language, slots and
 * history, and fills a CommandState that DecideCommand then applies to each command.
 */
#include "Commands.h"

#include "ArticlePresenter.h"
#include "BookmarkSlots.h"
#include "ContentsController.h"
#include "DocumentController.h"
#include "MainWindow.h"
#include "ReadingHistory.h"
#include "WindowLayout.h"
#include "settings/Localization.h"

namespace qbx {

CommandState ReadCommandState(const MainWindow& window) {
    CommandState state;
    state.documentOpen = window.Documents().IsOpen();
    // A document counts as rescued whenever Rescue() returns an object.
    state.rescued = window.Documents().Rescue() != nullptr;
    state.selectedNodes = window.Contents().SelectedRows();
    state.contentLength = window.Article().TextLength();
    state.contentSelection = window.Article().SelectionLength();
    state.selectedAttachments = window.Article().SelectedAttachments();
    state.webPageAvailable = window.Article().WebPageAvailable();
    state.webViewShown = window.Article().WebViewShown();
    state.focused = FocusedText();
    state.statusBarShown = window.Layout().StatusBarVisible();
    state.leftPaneShown = window.Layout().LeftPaneVisible();
    // Toolbars are looked up by their object names, the same names the View › Toolbar commands
    // pass to SetToolbarVisible.
    state.fileToolbarShown = window.Layout().Toolbar(QStringLiteral("FileToolBar")).Visible;
    state.viewToolbarShown = window.Layout().Toolbar(QStringLiteral("ViewToolBar")).Visible;
    state.otherToolbarShown = window.Layout().Toolbar(QStringLiteral("OtherToolBar")).Visible;
    state.wordWrap = window.Article().WordWrap();
    state.fullScreen = window.Layout().FullScreen();
    state.readBookOpen = window.Article().ReadingBook();
    state.attachmentViewStyle = window.Article().AttachmentStyle();
    state.encodingChoice = window.Documents().Encoding();
    state.chineseScript = window.Documents().Script();
    state.theme = window.Preferences().Theme;
    // English maps to 0 and traditional Chinese to 2; any other language file, simplified Chinese
    // included, maps to 1, so LanguageIs<1> is the fallback tick.
    state.language = Language::Current().Is(kEnglishLanguageFile)       ? 0
                     : Language::Current().Is(kTraditionalLanguageFile) ? 2
                                                                        : 1;
    state.bookmarkSlotsHeld = window.Bookmarks().HeldSlots();
    state.canGoBack = window.History().CanGoBack();
    state.canGoForward = window.History().CanGoForward();
    return state;
}

}  // namespace qbx
