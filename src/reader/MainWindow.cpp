/*
 * Builds the reader's main window, then wires its parts and keeps the command actions in step with
 * the window's state. The constructor loads the settings, lets CreateParts make every pane and
 * controller in dependency order, and lets ConnectParts join their signals. Work started by the
 * user goes through RunFromEventLoop, so it is guarded and then followed by UpdateActions.
 * UpdateActions reads one CommandState and sets every action from it; it also runs once each time
 * the event loop is about to block after waking. Closing stops the background controllers, saves
 * the settings and closes the document.
 */
#include "MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "ArticleFinder.h"
#include "ArticlePresenter.h"
#include "ArticleView.h"
#include "AttachmentActions.h"
#include "BookmarkSlots.h"
#include "BookmarksController.h"
#include "BookmarksPage.h"
#include "Commands.h"
#include "ContentsController.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "ConversionController.h"
#include "DocumentController.h"
#include "HelpCommands.h"
#include "LibraryController.h"
#include "LibraryPane.h"
#include "PaneParts.h"
#include "ReadingHistory.h"
#include "ReadingPositions.h"
#include "SearchController.h"
#include "SearchPane.h"
#include "StatusPanels.h"
#include "WindowCommands.h"
#include "WindowLayout.h"
#include "WindowSettings.h"
#include "WindowTexts.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/OptionsDialog.h"
#include "settings/Messages.h"
#include "settings/Theme.h"
#include "shell/Association.h"
#include "shell/Desktop.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {

// settings_ is loaded from settingsFile_ in the initializer list, which works only because
// settingsFile_ is declared before settings_ in the class.
MainWindow::MainWindow(const QString& settingsPath, std::function<std::unique_ptr<PageView>(QWidget*)> makeWebView)
    : settingsFile_(std::make_unique<SettingsFile>(settingsPath)),
      settings_(std::make_unique<Settings>(settingsFile_->Load())),
      recent_(std::make_unique<RecentFiles>()) {
    setObjectName(QStringLiteral("QbxForm"));
    setWindowTitle(QStringLiteral("Quirebox"));
    resize(693, 439);
    // The temp folder goes into the settings before any part is made, because the parts take the
    // settings by reference.
    settings_->TempDir = PrivateTempDir();
    // Parts must exist before ConnectParts, ApplyLanguage and ApplySettings, which all reach them
    // through the member pointers.
    CreateParts(makeWebView);
    ConnectParts();
    ApplyLanguage(this, texts_.get());
    ApplySettings(*this, *settings_);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] { FollowSystemScheme(); });
#endif
    documents_->Close();  // the view without a document

    // The commands' states are decided when the event loop is about to block,
    // once for all the events handled since it last woke up.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // idleDue_ starts true, so the first time the loop blocks the actions are set even if no wake
    // was seen.
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { idleDue_ = true; });
    // Many events handled in one wake cost a single UpdateActions here, not one per event.
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (!idleDue_) return;
        idleDue_ = false;
        UpdateActions();
    });
}

// The controllers are QObject children, and ~QObject deletes children only after this body, so the
// three are stopped while every part is still alive.
MainWindow::~MainWindow() {
    search_->Stop();
    conversion_->Stop();
    library_->Stop();
}

void MainWindow::CreateParts(const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView) {
    // Every command and range item runs through this wrapper, so each one is guarded and followed
    // by UpdateActions.
    const CommandRunner run = [this](const std::function<void()>& work) { RunFromEventLoop(work); };
    // The commands come first: Action and Menu, used by later parts in this method, look names up
    // in commands_.
    commands_ = new WindowCommands(
        *this,
        {.run = [this, run](const Command& command) { run([&] { command.run(*this); }); },
         .runItem = [this, run](const CommandRange& range, int position) { run([&] { range.run(*this, position); }); },
         .toolbarFloated = [this](QToolBar* bar) { layout_->ToolbarFloated(bar); }});
    documents_ = new DocumentController(this, *settings_, *recent_);
    contentsPane_ = new ContentsPane(this);
    contents_ = new ContentsController(*contentsPane_, *documents_, this);
    articleView_ = new ArticleView(Action(QStringLiteral("HtmlViewAction")), makeWebView, this);
    // The article presenter and the view get the same HtmlViewAction, so both act on one action
    // object.
    article_ = new ArticlePresenter(*articleView_, Action(QStringLiteral("HtmlViewAction")), *documents_,
                                    contents_->Model(), this);
    finder_ = new ArticleFinder(*articleView_, this);
    // Before the article follows the tree: the place left is read while it shows.
    history_ = new ReadingHistory(*contents_, *articleView_, *documents_, this);
    places_ = new ReadingPositions(*settings_, *documents_, *contents_, *articleView_, this);
    bookmarksPage_ = new BookmarksPage;
    // Inserting at count() - 1 puts the bookmarks page just before the pane's last page; with
    // three pages it lands at index 2.
    contentsPane_->Pages()->insertTab(contentsPane_->Pages()->count() - 1, bookmarksPage_, QStringLiteral("书签"));
    bookmarkList_ = new BookmarksController(*bookmarksPage_, *places_, *documents_, *contents_, *articleView_, this);
    // Each callback reads the current document, tree node or article when the conversion asks, not
    // a copy taken here.
    conversion_ =
        new ConversionController({.parent = this,
                                  .session = [this] { return documents_->Session(); },
                                  .catalog = [this]() -> const QbxCatalog& { return contents_->Model().Catalog(); },
                                  .selectedNode = [this] { return contents_->CurrentNode(); },
                                  .script = [this] { return documents_->Script(); },
                                  .article = [this] { return article_->WholeText(); },
                                  .articleTitle = [this] { return articleView_->Title()->text(); }},
                                 this);
    // The folder prompt is borrowed from the conversion controller; the lambda reads conversion_
    // only when it is called.
    attachments_ = new AttachmentActions(
        *article_, *documents_, Action(QStringLiteral("SaveAsAttachmentAction")),
        [this] { return conversion_->ChooseFolder(); }, this);
    search_ = new SearchController(*contentsPane_->Search(), *documents_, *contents_, *article_, *finder_, this);
    library_ = new LibraryController({.parent = this,
                                      .pane = contentsPane_->Library(),
                                      .settings = settings_.get(),
                                      .openAt =
                                          [this](const QString& document, int article, const QString& words) {
                                              const DocumentSession* open = documents_->Session();
                                              // This is called before any opening, so the restore
                                              // of the saved reading place does not move the view
                                              // away from the hit.
                                              places_->SkipNextRestore();  // the hit is the place
                                              // The document is reopened only when another file,
                                              // or none, is open; if opening fails nothing is
                                              // shown.
                                              if (!(open && QString::fromStdString(open->FileName()) == document) &&
                                                  !documents_->OpenPath(document, true, true))
                                                  return;
                                              // A hit index past the new tree is dropped: with 5
                                              // nodes, article 5 is not shown.
                                              if (article < contents_->Model().Count())
                                                  search_->ShowTextHit(article, words);
                                          },
                                      .showLibraryOptions = [this] { ShowOptions(true); }},
                                     this);
    // The two bookmark submenus come from the command table, so the slots need commands_ made
    // first.
    bookmarks_ = new BookmarkSlots(Menu(QStringLiteral("togglebookmark")), Menu(QStringLiteral("gobookmark")), this,
                                   *documents_, *contents_);

    auto* central = new QWidget(this);
    auto* box = new QHBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    // With a 3-pixel handle, 180 + 3 + 510 = 693, the window's starting width; stretch factor 1
    // gives any extra width to the article.
    splitter_ = Named(new QSplitter(Qt::Horizontal, central), "Splitter");
    splitter_->setHandleWidth(3);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(contentsPane_);
    splitter_->addWidget(articleView_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({180, 510});
    box->addWidget(splitter_);
    setCentralWidget(central);
    // The layout needs the splitter and the toolbars from commands_, so it is made after both.
    layout_ = new WindowLayout(*this, *commands_, *splitter_, *contentsPane_);
    // The texts object holds references to the parts it relabels, so it is made after all of them.
    texts_ = std::make_unique<WindowTexts>(*this, *contentsPane_, *articleView_, *article_, *search_, *documents_,
                                           *bookmarks_);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    status_ = new StatusPanels(
        [this](int panel) {
            // Panels are asked for their text when they paint: panel 0 gives the node count, panel
            // 1 the article length, and any other panel the last hint.
            if (panel == 0) return Message(Msg::NodeCountLabel) + QString::number(contents_->Model().Count());
            if (panel == 1) return Message(Msg::ContentLengthLabel) + QString::number(article_->TextLength());
            return statusHint_;
        },
        [] { return true; }, statusBar());
    statusBar()->addWidget(status_, 1);

    // RecentFiles fills these menus and the Open button's drop-down; qobject_cast leaves
    // DropDownButton null if the widget is not a QToolButton.
    recent_->ParentItem = Menu(QStringLiteral("RecentFileMenuitem"));
    recent_->PopupMenu = Menu(QStringLiteral("RecentPopupMenu"));
    recent_->DropDownButton = qobject_cast<QToolButton*>(ToolBar("FileToolBar")->widgetForAction(Action("OpenAction")));
    // The default action is the one the attachment menu shows as its main entry.
    Menu(QStringLiteral("AttachMentPopMenu"))->setDefaultAction(Action(QStringLiteral("OpenAttachmentAction")));
}

// Connects what the parts ask of each other and what is not a command of the table.
void MainWindow::ConnectParts() {
    // Turns a no-argument task into a slot that runs it through RunFromEventLoop; signals that
    // pass a row, node or point use their own lambdas instead.
    const auto guarded = [this](std::function<void()> work) { return [this, work] { RunFromEventLoop(work); }; };
    connect(documents_, &DocumentController::CaptionChanged, this, &QWidget::setWindowTitle);
    // The node is captured by reference, which is safe only because RunFromEventLoop runs the work
    // before the slot returns.
    connect(contents_, &ContentsController::NodeChosen, this,
            [this](const QModelIndex& node) { RunFromEventLoop([&] { article_->Show(node); }); });
    connect(contentsPane_, &ContentsPane::TreeMenuRequested, this,
            [this](const QPoint& at) { Menu(QStringLiteral("TreeViewPopupMenu"))->popup(at); });
    connect(contentsPane_->HomeLink(), &EngravedLabel::clicked, this, guarded([] { VisitHomePage(); }));
    SearchPane* searchPane = contentsPane_->Search();
    connect(searchPane, &SearchPane::SearchRequested, this, guarded([this] { search_->Start(); }));
    connect(searchPane, &SearchPane::ResultChosen, this, guarded([this] { search_->ShowChosenResult(); }));
    LibraryPane* library = contentsPane_->Library();
    connect(library, &LibraryPane::QueryChanged, this, guarded([this] { library_->Search(); }));
    connect(library, &LibraryPane::HitChosen, this, guarded([this] { library_->OpenHit(); }));
    connect(library, &LibraryPane::IndexRequested, this, guarded([this] { library_->Index(); }));
    connect(library, &LibraryPane::FoldersRequested, this, guarded([this] { library_->ChooseFolders(); }));
    // The page shows what the index holds when it is turned to.
    connect(contentsPane_->Pages(), &QTabWidget::currentChanged, this, [this, library](int page) {
        // RunGuarded alone does not follow this with UpdateActions; the next about-to-block pass
        // does that.
        if (contentsPane_->Pages()->widget(page) == library) RunGuarded([&] { library_->Search(); });
    });

    connect(bookmarksPage_, &BookmarksPage::AddRequested, this, guarded([this] { bookmarkList_->Add(); }));
    connect(bookmarksPage_, &BookmarksPage::EditRequested, this,
            [this](int row) { RunFromEventLoop([&] { bookmarkList_->Edit(row); }); });
    connect(bookmarksPage_, &BookmarksPage::DeleteRequested, this,
            [this](int row) { RunFromEventLoop([&] { bookmarkList_->Delete(row); }); });
    connect(bookmarksPage_, &BookmarksPage::Chosen, this,
            [this](int row) { RunFromEventLoop([&] { bookmarkList_->Go(row); }); });

    connect(articleView_, &ArticleView::PreviousRequested, this, guarded([this] { contents_->Step(-1); }));
    connect(articleView_, &ArticleView::NextRequested, this, guarded([this] { contents_->Step(1); }));
    connect(articleView_, &ArticleView::ContentMenuRequested, this,
            [this](const QPoint& at) { Menu(QStringLiteral("RichEditPopupMenu"))->popup(at); });
    connect(articleView_, &ArticleView::AttachmentMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();  // file commands for a selection, view styles without one
        Menu(QStringLiteral("AttachMentPopMenu"))->popup(at);
    });
    connect(articleView_, &ArticleView::AttachmentActivated, this, guarded([this] { attachments_->OpenActivated(); }));
    connect(articleView_, &ArticleView::NoticeLinkActivated, this,
            [](const QString& link) { RunGuarded([&] { OpenFile(QUrl(link).toLocalFile()); }); });
    connect(article_, &ArticlePresenter::Hint, this, &MainWindow::SetStatusHint);
    // Panel 1 reads the text length only when it paints, so a text change only needs a repaint.
    connect(article_, &ArticlePresenter::TextChanged, status_, qOverload<>(&QWidget::update));
    // The node count is read when the status bar paints: a new tree repaints it.
    connect(&contents_->Model(), &QAbstractItemModel::modelReset, status_, qOverload<>(&QWidget::update));
    // The edit menu's items are set just before it opens, so Copy and its neighbours match the
    // current selection.
    connect(Menu(QStringLiteral("EditMenuItem")), &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    // Opening or closing a document changes most command states at once, so the actions are set
    // without waiting for idle.
    connect(documents_, &DocumentController::Closed, this, [this] { UpdateActions(); });
    connect(documents_, &DocumentController::Opened, this, [this] { UpdateActions(); });
}

DocumentSession* MainWindow::Session() const { return documents_->Session(); }
ContentsModel* MainWindow::Model() const { return &contents_->Model(); }
// These lookups go through commands_ and are only valid after CreateParts has made it.
QAction* MainWindow::Action(const QString& name) const { return commands_->Action(name); }
QMenu* MainWindow::Menu(const QString& name) const { return commands_->Menu(name); }
QToolBar* MainWindow::ToolBar(const QString& name) const { return commands_->ToolBar(name); }

void MainWindow::RunFromEventLoop(const std::function<void()>& work) {
    RunGuarded(work);
    // This runs after RunGuarded returns, so the actions show whatever the work changed.
    UpdateActions();
}

void MainWindow::UpdateActions() {
    // One state snapshot serves every command, so all actions are decided from the same window
    // state.
    const CommandState state = CurrentCommandState();
    for (const Command& command : qbx::Commands()) {
        QAction* a = Action(QString::fromLatin1(command.name));
        const CommandStatus status = DecideCommand(command, state);
        a->setEnabled(status.enabled);
        // An empty checked decision leaves the action's checked state as it is.
        if (status.checked) a->setChecked(*status.checked);
        a->setVisible(status.visible);
    }
    for (const CommandRange& range : CommandRanges()) {
        // Each item of a range gets the same enabled state; only the checked state depends on its
        // position.
        const QList<QAction*> items = commands_->RangeItems(range);
        for (int position = 0; position < items.size(); ++position) {
            items[position]->setEnabled(range.enabledWhen(state));
            if (range.checkedWhen) items[position]->setChecked(range.checkedWhen(state, position));
        }
    }
    // The bookmark menu is opened only where Export works: on one node.
    bookmarks_->SetSettable(Action(QStringLiteral("ExportAction"))->isEnabled());
    // The favourite's item is shown as the options say, and it and its
    // button are enabled when a favourite is set; F12 always runs.
    const bool favouriteSet = !settings_->MyLoveFile.isEmpty();
    // The next-item entry only has its visibility set and the tool button only its enabled state;
    // names the table lacks give null and are skipped.
    for (const char* name : {"MyLoveMenuItem", "MyLoveNextMenuItem"})
        if (QAction* item = commands_->Item(QString::fromLatin1(name))) item->setVisible(settings_->MyLoveVisible);
    for (const char* name : {"MyLoveMenuItem", "MyLoveToolButton"})
        if (QAction* item = commands_->Item(QString::fromLatin1(name))) item->setEnabled(favouriteSet);
}

CommandState MainWindow::CurrentCommandState() const { return ReadCommandState(*this); }

void MainWindow::OpenStartupDocument(const QStringList& arguments, const QString& executablePath) {
    documents_->OpenStartup(arguments, executablePath);
    // The window is shown here only when the argument list holds exactly one entry.
    if (arguments.size() == 1) show();
}

bool MainWindow::event(QEvent* event) {
    // Returning true keeps QMainWindow from also putting the tip into the status bar as a
    // temporary message.
    if (event->type() == QEvent::StatusTip) {
        // The long part of any hint goes to the third panel.
        SetStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // The desktop switched between light and dark while the program runs.
    if (event->type() == QEvent::ApplicationPaletteChange) FollowSystemScheme();
    return QMainWindow::event(event);
}

void MainWindow::FollowSystemScheme() {
    // Under any fixed theme a desktop scheme change leaves the page as it is.
    if (ThemeOf(settings_->Theme) == ReadingTheme::System) ApplyReadingPage(*this);
}

void MainWindow::SetStatusHint(const QString& text) {
    statusHint_ = text;
    // The third panel reads statusHint_ when it paints, so the hint is stored before the repaint
    // is asked for.
    status_->update();
}

void MainWindow::ShowOptions(bool libraryPage) { RunOptionsDialog(*this, libraryPage); }

void MainWindow::UseLanguage(int tag) { SwitchLanguage(tag, this, texts_.get()); }

// The menu is made new on each request, so each right-click on the control bar gets a fresh one.
QMenu* MainWindow::createPopupMenu() { return commands_->NewControlBarMenu(); }

// The close query: the open document becomes the last file (a book's own
// executable too: it reopens through its detected offset), the settings are
// saved (a failure is said once; the old file stays), the document closed.
// The close is always allowed.
void MainWindow::closeEvent(QCloseEvent* event) {
    // The background work is stopped before the settings are gathered and the document closed.
    conversion_->Stop();
    library_->Stop();
    // With no document open, NearFile becomes empty.
    settings_->NearFile = Session() ? QString::fromStdString(Session()->FileName()) : QString();
    CollectSettings(*this, *settings_);
    if (!settingsFile_->Save(*settings_))
        Interaction().Message(this, Message(Msg::SettingsNotSaved).arg(settingsFile_->Path()),
                              Message(Msg::ProgramName), QMessageBox::Warning);
    documents_->Close();
    event->accept();
}

}  // namespace qbx
