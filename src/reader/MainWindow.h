// MainWindow: the main window. It holds the panes (ContentsPane with the
// SearchPane, ArticleView), the commands of the command table and the open
// DocumentSession, and wires them together (MainWindow.cpp, WindowMenus.cpp).
// The work behind the commands is grouped by concern in the *Commands.cpp
// files, NodeDisplay.cpp and WindowSettings.cpp.
#pragma once

#include <sys/types.h>

#include <QDialog>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <memory>

#include "document/DocumentSession.h"
#include "settings/Localization.h"
#include "settings/RecentFiles.h"
#include "settings/Settings.h"
#include "text/ChineseScript.h"

class QAction;
class QActionGroup;
class QComboBox;
class QListView;
class QListWidget;
class QStackedWidget;
class QSlider;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QThread;

namespace qbx {

class ArticleView;
class FindDialog;
class ContentsPane;
class EngravedLabel;
class StatusPanels;
class ContentsModel;
class ConversionController;
class GuardedSelectionModel;
class LibraryController;
class ProgressiveLoader;
class PageView;
struct SearchRequest;
class TempFolder;

class MainWindow : public QMainWindow, public LanguageHost {
    Q_OBJECT
public:
    // `settingsPath` empty: the configuration folder's qbx.ini. `makeWebView`
    // makes the content page's web view (a text browser when empty).
    explicit MainWindow(const QString& settingsPath = QString(),
                        std::function<std::unique_ptr<PageView>(QWidget*)> makeWebView = {});
    ~MainWindow() override;

    // The open document, or nothing; only opening and closing change it.
    const DocumentSession* Session() const { return session_.get(); }
    // The contents tree's model: the open document's nodes.
    ContentsModel* Contents() const { return model_; }

    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QToolBar* ToolBar(const QString& name) const;
    const QList<QAction*>& Actions() const { return actions_; }

    // Commands that need a document follow `documentOpen`.
    void EnableDocumentActions(bool documentOpen);
    // Sets every command's enabled, checked and shown state from the window's
    // state; run when the event loop is about to block and after each command.
    void UpdateActions();
    struct CommandState CurrentCommandState() const;

    // Documents (DocumentCommands.cpp).
    void OpenDocument(const QString& fileName, int64_t baseOffset);
    void CloseDocument();
    void EnableView();
    void ResetView();
    void SetViewState(bool documentOpen);
    // Opens `path` (made absolute) in place of the open document, at the
    // document's start (after the program of a stand-alone book); the caption
    // shows it, and `remember` adds it to the recent files. False when it failed.
    bool OpenPath(const QString& path, bool readOnlyMark, bool remember);
    void OpenInstead(const QString& path);
    void ChooseAndOpen();
    // The recent file at position tag - 1, and the favourite.
    void OpenRecent(int tag);
    void OpenFavourite();
    // The favourite's menu item (and separator) shown as `visible` says, and
    // enabled with its tool button when a favourite is set.
    void UpdateFavouriteItems(bool visible);
    void CloseCommand();
    // The start-up document: the one argument, else our own executable's
    // document, else the last file when LoadNearFile; else no document.
    void OpenStartupDocument(const QStringList& arguments, const QString& executablePath);
    // The program name + " - " + path, and the read-only mark when `readOnlyMark`.
    void SetDocumentCaption(const QString& path, bool readOnlyMark);

    // The contents tree and node display (NodeDisplay.cpp).
    bool AllowNodeChange(const QModelIndex& node);
    bool AllowNodeExpand(const QModelIndex& node);
    bool NodeOpensFreely(const QModelIndex& node) const;
    void ShowNode(const QModelIndex& node);
    void ShowPreviousNode();
    void ShowNextNode();
    void ToggleBookmark(int slot);  // slots 1..10
    void GoToBookmark(int slot);
    void ShowBookmarkSlot(int slot);
    // Selects the node at an absolute index, through the password check,
    // opening its ancestors without asking for theirs.
    void SelectNode(int absolute);
    int SelectedNode() const;

    // The document's text (TextCommands.cpp): the encoding chosen in the View
    // menu (an EncodingChoice), remembered for the document's path.
    void SetEncodingChoice(int choice);
    EncodingChoice StoredEncodingChoice(const QString& path) const;
    // Shows the titles, properties and article again in the session's encoding.
    void RedisplayDocumentText();
    void ShowDocumentProperties();
    // The Chinese script the tree, article and properties are shown in (0 as
    // stored, 1 simplified, 2 traditional).
    void SetChineseScript(int script);

    // Convert document, export, print, Make EXE.
    ConversionController& Conversion() const { return *conversion_; }
    ChineseScript ShownScript() const { return chineseScript_; }

    // The library page: results as the user types, indexing on a worker
    // thread, a result opened at its article.
    LibraryController& Library() const { return *library_; }

    bool NodeChanged = false;
    bool PendingHighlight = false;
    int LastSearchKind = 0;
    QString LastSearchText;

    // Search (SearchCommands.cpp).
    void StartSearch();
    void SetSearchKind(int position);
    void ShowSearchResult();
    void ShowHit(int node);
    bool Searching() const;
    // Stops a running search and waits for its worker (closing, quitting).
    void StopSearch();
    void SearchFinished(bool abandoned, const QString& error);
    // After a search no node is selected and the views are empty.
    void ResetAfterSearch();

    // Attachments (AttachmentCommands.cpp).
    void OpenAttachments();
    void SaveAttachments();
    void OpenActivatedAttachment();
    void ShowAttachmentProperties();

    // The web view (WebPageCommands.cpp).
    // Follows the node's web page: remembers which attachment the web view
    // takes and, right after a node change, shows it when the node has no text.
    void FollowWebPage();
    QStringList AttachmentNames() const;
    void ShowWebView();
    int ViewAttachmentIndex = 0;

    // Reading commands of the content view (ReadingCommands.cpp).
    void CopyText();
    void SelectAllText();
    void ShowFindDialog();
    void FindFromDialog();
    void FindNext();
    void ToggleWordWrap();
    void ZoomContent(int step);
    void ShowCaretPosition();

    // The standard edit actions on the focused text control.
    void EditCommand(const QString& name);

    // Layout commands.
    void ToggleStatusBar();
    void ToggleLeftPane();
    void ToggleToolbar(QAction* action);
    void ResetToolbars();
    // A toolbar dragged out of the control bar floats in a small tool window
    // with its caption and a close box; closing it hides the toolbar.
    void ToolbarFloated(QToolBar* bar);
    void ArrangeDockedToolbars();
    void ToggleFullScreen();
    void ExitProgram();
    void ShowAbout();
    void ShowOptions(bool libraryPage = false);
    void StartReadBook();
    void VisitHomePage();
    void MailAuthor();
    void ShowManual();
    void UseLanguageOf(QAction* item);
    // The toolbar an action of the View > Toolbar menu controls: its name
    // without the last six characters, plus "Bar".
    static QString ToolbarNameOf(const QString& actionName);

    // The status bar's third panel.
    QString StatusPanelText;
    bool Created = false;  // set first thing in the creation; the status bar draws nothing before
    int NodeCount() const;
    int ContentLength() const;
    QString PanelText(int panel) const;

    // The window's settings: applied once the window is built, collected and
    // saved when it closes.
    void ApplySettings(const Settings& values);
    void CollectSettings(Settings& values) const;
    QSize ScreenSize() const;
    QPoint ToolbarAreaOrigin() const;
    QRect FirstStartBounds(const Settings& values) const;
    int SearchIndex() const;
    void SetSearchIndex(int index);
    int LeftPaneWidth() const;
    void SetLeftPaneWidth(int width);
    bool LeftPaneVisible() const;
    void SetLeftPaneVisible(bool visible);
    ViewLook TreeLook() const;
    void SetTreeLook(const ViewLook& look);
    ViewLook ContentLook() const;
    void SetContentLook(const ViewLook& look);
    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    ToolbarPlace Toolbar(const QString& name) const;
    void SetToolbarVisible(const QString& name, bool visible);
    void SetToolbarGeometry(const QString& name, const QRect& geometry);
    bool StatusBarVisible() const;
    void SetListViewStyle(int style);

    // LanguageHost
    QStringList AttachmentColumnHeaders() const override;
    void SetAttachmentColumnHeaders(const QStringList& headers) override;
    void RelabelSearchMode() override;
    void NameViewsForAssistiveTools();
    void ApplyDocumentTexts() override;

    std::unique_ptr<RecentFiles> Mru;
    std::unique_ptr<Settings> AppSettings;
    std::unique_ptr<SettingsFile> settingsFile_;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;  // the control bar's context menu

private:
    // Handles on the panes' widgets the commands work with, by their component names.
    QWidget* LeftForm;
    QTabWidget* LeftPageControl;
    QTreeView* TreeView;
    QSplitter* Splitter;
    EngravedLabel* TitleLabel;
    QToolButton* PrevSpeedButton;
    QToolButton* NextSpeedButton;
    QTabWidget* RightPageControl;
    QTextEdit* RichEdit;
    QTreeWidget* ListView;
    QComboBox* Edit1;
    QToolButton* GoSpeedBtn;
    EngravedLabel* SearchLabel;
    QSlider* SearchTrackBar;
    QListWidget* SearchListBox;
    StatusPanels* statusPanels;
    ContentsModel* model_;
    ProgressiveLoader* BodyLoader;
    QListView* AttachmentIconView;
    QStackedWidget* AttachmentViews;
    FindDialog* findDialog;

    void CreateActions();
    void CreateMenus();
    void CreateToolbars();
    void CreatePanes(const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView);
    void CreateStatusBar();
    QMenu* BuildMenu(const QString& name, const QString& title, const std::vector<const char*>& entries);
    void AddEntries(QWidget* target, const std::vector<const char*>& entries);
    void ConnectWidgets();
    // Work the event loop starts (a command, a click): errors end in the
    // report, and the commands' states follow what it changed.
    void RunFromEventLoop(const std::function<void()>& work);
    // A check the event loop asks for (may a node open?): an error is
    // reported and refuses.
    static bool Allowed(const std::function<bool()>& check);
    bool PasswordGiven(int absolute);
    void BuildTree();
    void ApplyBookmarkMarks();
    void ApplyResultHighlight();
    void ClearNodeDisplay();

    std::unique_ptr<DocumentSession> session_;
    std::vector<AttachmentEntry> attachments_;  // the current node's, in table order
    // Writes attachment `index` of the current node to `fileName`.
    void ExtractAttachment(const std::string& fileName, int index, mode_t mode = 0666) const;
    ContentsPane* contents_ = nullptr;
    ArticleView* article_ = nullptr;
    QList<QAction*> actions_;
    QMap<QString, QAction*> actionByName_;
    QMap<QString, QMenu*> menus_;
    QMap<QString, QToolBar*> toolbars_;
    QMap<QString, bool> toolbarShown_;  // kept while full screen hides the control bar
    bool fullScreen_ = false;
    int searchIndex_ = 0;
    int listViewStyle_ = 0;
    EncodingChoice encodingChoice_ = EncodingChoice::Auto;
    ChineseScript chineseScript_ = ChineseScript::Stored;
    ConversionController* conversion_ = nullptr;
    LibraryController* library_ = nullptr;
    int hiddenLeftWidth_ = 180;
    ViewLook treeLook_, contentLook_;
    bool documentOpen_ = false;
    bool idleDue_ = true;
    bool readBookOpen_ = false;
    bool webPageAvailable_ = false;
    // The open document's temporary folder and, inside it, the folder of the
    // page on show (WebPageCommands.cpp); each goes with what it holds.
    std::unique_ptr<TempFolder> documentFiles_;
    std::unique_ptr<TempFolder> pageFiles_;
    QString DocumentFolder();
    QString NewPageFolder();
    void DropPageFiles();
    void DropDocumentFiles();
    QString lastFolder_;  // where the Open dialog starts
};

}  // namespace qbx
