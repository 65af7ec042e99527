// MainWindow: the main window. It makes the panes and the controllers that
// own the window's state — the open document, the contents tree, the
// article, search, the layout, the bookmarks — and wires them to each other
// and to the commands of the command table.
#pragma once

#include <QMainWindow>
#include <memory>

#include "settings/Localization.h"
#include "settings/RecentFiles.h"
#include "settings/Settings.h"

class QSplitter;

namespace qbx {

class ArticleFinder;
class ArticlePresenter;
class ArticleView;
class AttachmentActions;
class BookmarkSlots;
class BookmarksController;
class BookmarksPage;
class ContentsController;
class ContentsModel;
class ContentsPane;
class ConversionController;
class DocumentController;
class DocumentSession;
class LibraryController;
class PageView;
class ReadingHistory;
class ReadingPositions;
class SearchController;
class StatusPanels;
class WindowCommands;
class WindowLayout;
class WindowTexts;
struct CommandState;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `settingsPath` empty: the configuration folder's qbx.ini. `makeWebView`
    // makes the content page's web view (a text browser when empty).
    explicit MainWindow(const QString& settingsPath = QString(),
                        std::function<std::unique_ptr<PageView>(QWidget*)> makeWebView = {});
    ~MainWindow() override;

    // The parts of the window.
    DocumentController& Documents() const { return *documents_; }
    ContentsController& Contents() const { return *contents_; }
    ArticlePresenter& Article() const { return *article_; }
    ArticleFinder& Finder() const { return *finder_; }
    AttachmentActions& Attachments() const { return *attachments_; }
    SearchController& Search() const { return *search_; }
    WindowLayout& Layout() const { return *layout_; }
    Settings& Preferences() const { return *settings_; }
    RecentFiles& Recent() const { return *recent_; }
    StatusPanels& Status() const { return *status_; }
    ConversionController& Conversion() const { return *conversion_; }
    LibraryController& Library() const { return *library_; }
    BookmarkSlots& Bookmarks() const { return *bookmarks_; }
    ReadingPositions& Places() const { return *places_; }
    ReadingHistory& History() const { return *history_; }
    BookmarksController& BookmarkList() const { return *bookmarkList_; }

    // Shorthands for the open document, its tree and the command actions.
    DocumentSession* Session() const;
    ContentsModel* Model() const;
    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QToolBar* ToolBar(const QString& name) const;

    // Sets every command's enabled, checked and shown state from the window's
    // state, and nothing else; run when the event loop is about to block and
    // after each command.
    void UpdateActions();
    CommandState CurrentCommandState() const;

    // The start-up document (see DocumentController::OpenStartup); the window shows.
    void OpenStartupDocument(const QStringList& arguments, const QString& executablePath);
    void ShowOptions(bool libraryPage = false);
    void UseLanguage(int tag);
    // The third status panel's text: the caret's place or the last long hint.
    QString StatusHint() const { return statusHint_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;  // the control bar's context menu

private:
    void CreateParts(const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView);
    void ConnectParts();
    // Work the event loop starts (a command, a click): errors end in the
    // report, and the commands' states follow what it changed.
    void RunFromEventLoop(const std::function<void()>& work);
    // Under "Follow the System", the page takes the scheme the desktop has now.
    void FollowSystemScheme();
    void SetStatusHint(const QString& text);

    std::unique_ptr<SettingsFile> settingsFile_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<RecentFiles> recent_;
    WindowCommands* commands_ = nullptr;
    DocumentController* documents_ = nullptr;
    ContentsPane* contentsPane_ = nullptr;
    ContentsController* contents_ = nullptr;
    ArticleView* articleView_ = nullptr;
    ArticlePresenter* article_ = nullptr;
    ArticleFinder* finder_ = nullptr;
    AttachmentActions* attachments_ = nullptr;
    SearchController* search_ = nullptr;
    BookmarkSlots* bookmarks_ = nullptr;
    ReadingPositions* places_ = nullptr;
    ReadingHistory* history_ = nullptr;
    BookmarksPage* bookmarksPage_ = nullptr;
    BookmarksController* bookmarkList_ = nullptr;
    QSplitter* splitter_ = nullptr;
    WindowLayout* layout_ = nullptr;
    StatusPanels* status_ = nullptr;
    std::unique_ptr<WindowTexts> texts_;
    QString statusHint_;
    bool idleDue_ = true;

    ConversionController* conversion_ = nullptr;
    LibraryController* library_ = nullptr;
};

}  // namespace qbx
