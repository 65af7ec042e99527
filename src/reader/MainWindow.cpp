#include "MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "ArticleView.h"
#include "Commands.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "ConversionController.h"
#include "LibraryController.h"
#include "LibraryPane.h"
#include "PaneParts.h"
#include "SearchPane.h"
#include "StatusPanels.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/FindDialog.h"
#include "library/LibraryIndex.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/ProgressiveLoader.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {

MainWindow::MainWindow(const QString& settingsPath, std::function<std::unique_ptr<PageView>(QWidget*)> makeWebView) {
    Created = true;
    setObjectName(QStringLiteral("QbxForm"));
    setWindowTitle(QStringLiteral("Quirebox"));
    resize(693, 439);

    CreateActions();
    CreateMenus();
    CreateToolbars();
    CreatePanes(makeWebView);
    CreateStatusBar();
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = Named(new QSplitter(Qt::Horizontal, central), "Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(LeftForm);
    Splitter->addWidget(article_);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({180, 510});
    layout->addWidget(Splitter);
    setCentralWidget(central);

    // The design's looks of the tree and the content view, which the settings may change.
    SetTreeLook({15785955, {kClWindowText, 134, QStringLiteral("宋体"), 9, 0}});
    SetContentLook({kClWindow, {kClWindowText, 134, QStringLiteral("宋体"), 9, 0}});
    ConnectWidgets();
    Menu(QStringLiteral("AttachMentPopMenu"))->setDefaultAction(Action(QStringLiteral("OpenAttachmentAction")));
    ApplyLanguage(this);
    NameViewsForAssistiveTools();
    Mru = std::make_unique<RecentFiles>();
    Mru->ParentItem = Menu(QStringLiteral("RecentFileMenuitem"));
    Mru->PopupMenu = Menu(QStringLiteral("RecentPopupMenu"));
    Mru->DropDownButton = qobject_cast<QToolButton*>(ToolBar("FileToolBar")->widgetForAction(Action("OpenAction")));
    settingsFile_ = std::make_unique<SettingsFile>(settingsPath);
    AppSettings = std::make_unique<Settings>(settingsFile_->Load());
    AppSettings->TempDir = PrivateTempDir();
    conversion_ = new ConversionController(
        {this, [this] { return session_.get(); }, [this]() -> const QbxCatalog& { return model_->Catalog(); },
         [this] { return SelectedNode(); }, [this] { return chineseScript_; },
         [this] {
             BodyLoader->Finish();
             return RichEdit->document();
         },
         [this] { return TitleLabel->text(); }},
        this);
    library_ = new LibraryController({this, contents_->Library(), AppSettings.get(),
                                      [this](const QString& document, int article, const QString& words) {
                                          const bool open =
                                              session_ && QString::fromStdString(session_->FileName()) == document;
                                          if (!open && !OpenPath(document, true, true)) return;
                                          if (article >= model_->Count()) return;
                                          LastSearchText = words;
                                          LastSearchKind = 3;  // selected in the text as a full-text hit is
                                          ShowHit(article);
                                      },
                                      [this] { ShowOptions(true); }},
                                     this);
    ApplySettings(*AppSettings);
    Mru->SetVisible(AppSettings->FileListVisible);
    UpdateFavouriteItems(AppSettings->MyLoveVisible);
    ResetView();

    // The update handlers run when the event loop is about to block, once
    // for all the events handled since it last woke up.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { idleDue_ = true; });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (!idleDue_) return;
        idleDue_ = false;
        UpdateActions();
    });
}

MainWindow::~MainWindow() {
    StopSearch();
    conversion_->Stop();
    library_->Stop();
}

bool MainWindow::Searching() const { return contents_->Search()->Searching(); }

void MainWindow::StopSearch() { contents_->Search()->Stop(); }

QAction* MainWindow::Action(const QString& name) const { return actionByName_.value(name); }
QMenu* MainWindow::Menu(const QString& name) const { return menus_.value(name); }
QToolBar* MainWindow::ToolBar(const QString& name) const { return toolbars_.value(name); }

// The panes build their own widgets; the window keeps handles on those its
// commands work with and connects the panes' requests.
void MainWindow::CreatePanes(const std::function<std::unique_ptr<PageView>(QWidget*)>& makeWebView) {
    contents_ = new ContentsPane(this);
    // Both checks may read the document; a failed read refuses the change.
    contents_->AllowExpand = [this](const QModelIndex& node) { return Allowed([&] { return AllowNodeExpand(node); }); };
    contents_->AllowChange = [this](const QModelIndex& node) { return Allowed([&] { return AllowNodeChange(node); }); };
    contents_->OpensFreely = [this](const QModelIndex& node) { return NodeOpensFreely(node); };
    LeftForm = contents_;
    LeftPageControl = contents_->Pages();
    TreeView = contents_->Tree();
    model_ = contents_->Model();
    SearchPane* search = contents_->Search();
    Edit1 = search->SearchBox();
    GoSpeedBtn = search->GoButton();
    SearchLabel = search->KindLabel();
    SearchTrackBar = search->KindSlider();
    SearchListBox = search->Results();

    article_ = new ArticleView(Action(QStringLiteral("HtmlViewAction")), makeWebView, this);
    TitleLabel = article_->Title();
    PrevSpeedButton = article_->PreviousButton();
    NextSpeedButton = article_->NextButton();
    RightPageControl = article_->Pages();
    RichEdit = article_->Content();
    AttachmentViews = article_->AttachmentStyles();
    ListView = article_->Attachments();
    AttachmentIconView = article_->AttachmentIcons();
    BodyLoader = article_->Loader();
}

void MainWindow::CreateStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    statusPanels =
        new StatusPanels([this](int panel) { return PanelText(panel); }, [this] { return Created; }, statusBar());
    statusBar()->addWidget(statusPanels, 1);
}

void MainWindow::RunFromEventLoop(const std::function<void()>& work) {
    RunGuarded(work);
    UpdateActions();
}

bool MainWindow::Allowed(const std::function<bool()>& check) {
    bool allowed = false;
    RunGuarded([&] { allowed = check(); });
    return allowed;
}

// Connects what is not a command of the table: recent files, bookmarks, the
// tree, the search pane and the content view. Each goes through RunGuarded.
void MainWindow::ConnectWidgets() {
    const auto guarded = [this](std::function<void()> work) { return [this, work] { RunFromEventLoop(work); }; };
    for (QMenu* m : {Menu(QStringLiteral("RecentFileMenuitem")), Menu(QStringLiteral("RecentPopupMenu"))})
        for (QAction* item : m->actions())
            connect(item, &QAction::triggered, this,
                    guarded([this, item] { OpenRecent(item->property("tag").toInt()); }));
    if (QAction* e = findChild<QAction*>(QStringLiteral("ExporttoNormalMenuitem")))
        connect(e, &QAction::triggered, this, guarded([this] { conversion_->ExportSelection(); }));
    for (int slot = 1; slot <= 10; ++slot) {
        connect(findChild<QAction*>(QStringLiteral("bookmark%1").arg(slot)), &QAction::triggered, this,
                guarded([this, slot] { ToggleBookmark(slot); }));
        connect(findChild<QAction*>(QStringLiteral("gobookmark%1").arg(slot)), &QAction::triggered, this,
                guarded([this, slot] { GoToBookmark(slot); }));
    }
    // The node count is read when the status bar paints: a new tree repaints it.
    connect(model_, &QAbstractItemModel::modelReset, statusPanels, qOverload<>(&QWidget::update));
    findDialog = new FindDialog(this);
    connect(findDialog, &FindDialog::FindRequested, this, guarded([this] { FindFromDialog(); }));
    connect(Menu(QStringLiteral("EditMenuItem")), &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    connect(contents_, &ContentsPane::CurrentChanged, this,
            [this](const QModelIndex& current) { RunFromEventLoop([&] { ShowNode(current); }); });
    connect(contents_, &ContentsPane::Expanded, this, [this](const QModelIndex& node) {
        // An expansion the password check refused is taken back.
        if (!Allowed([&] { return AllowNodeExpand(node); })) TreeView->collapse(node);
    });
    connect(contents_, &ContentsPane::TreeMenuRequested, this,
            [this](const QPoint& at) { Menu(QStringLiteral("TreeViewPopupMenu"))->popup(at); });
    connect(contents_->HomeLink(), &EngravedLabel::clicked, this, guarded([this] { VisitHomePage(); }));
    SearchPane* search = contents_->Search();
    connect(search, &SearchPane::SearchRequested, this, guarded([this] { StartSearch(); }));
    connect(search, &SearchPane::KindMoved, this,
            [this](int position) { RunGuarded([&] { SetSearchKind(position); }); });
    connect(search, &SearchPane::ResultChosen, this, guarded([this] { ShowSearchResult(); }));
    connect(search, &SearchPane::Finished, this, &MainWindow::SearchFinished);
    LibraryPane* library = contents_->Library();
    connect(library, &LibraryPane::QueryChanged, this, guarded([this] { library_->Search(); }));
    connect(library, &LibraryPane::HitChosen, this, guarded([this] { library_->OpenHit(); }));
    connect(library, &LibraryPane::IndexRequested, this, guarded([this] { library_->Index(); }));
    connect(library, &LibraryPane::FoldersRequested, this, guarded([this] { library_->ChooseFolders(); }));
    // The page shows what the index holds when it is turned to.
    connect(contents_->Pages(), &QTabWidget::currentChanged, this, [this, library](int page) {
        if (contents_->Pages()->widget(page) == library) RunGuarded([&] { library_->Search(); });
    });

    connect(article_, &ArticleView::PreviousRequested, this, guarded([this] { ShowPreviousNode(); }));
    connect(article_, &ArticleView::NextRequested, this, guarded([this] { ShowNextNode(); }));
    connect(article_, &ArticleView::ContentMenuRequested, this,
            [this](const QPoint& at) { Menu(QStringLiteral("RichEditPopupMenu"))->popup(at); });
    connect(article_, &ArticleView::AttachmentMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();  // file commands for a selection, view styles without one
        Menu(QStringLiteral("AttachMentPopMenu"))->popup(at);
    });
    connect(article_, &ArticleView::AttachmentActivated, this, guarded([this] { OpenActivatedAttachment(); }));
    connect(article_, &ArticleView::NoticeLinkActivated, this,
            [](const QString& link) { RunGuarded([&] { OpenFile(QUrl(link).toLocalFile()); }); });
    connect(article_, &ArticleView::CaretMoved, this, &MainWindow::ShowCaretPosition);
    connect(BodyLoader, &ProgressiveLoader::Finished, this, [this] { statusPanels->update(); });
    connect(BodyLoader, &ProgressiveLoader::Failed, this, [](const QString& message) { ShowErrorReport(message); });
}

void MainWindow::EnableDocumentActions(bool documentOpen) {
    documentOpen_ = documentOpen;
    UpdateActions();
}

void MainWindow::UpdateActions() {
    FollowWebPage();
    const CommandState state = CurrentCommandState();
    for (const Command& command : Commands()) {
        QAction* a = Action(QString::fromLatin1(command.name));
        const CommandStatus status = DecideCommand(command, state);
        a->setEnabled(status.enabled);
        if (status.checked) a->setChecked(*status.checked);
        a->setVisible(status.visible);
    }
    // The tree menu's export entry and the bookmark menu follow Export.
    const bool oneNode = Action(QStringLiteral("ExportAction"))->isEnabled();
    if (QAction* e = findChild<QAction*>(QStringLiteral("ExporttoNormalMenuitem"))) e->setEnabled(oneNode);
    Menu(QStringLiteral("togglebookmark"))->setEnabled(oneNode);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // The long part of any hint goes to the third panel.
        StatusPanelText = static_cast<QStatusTipEvent*>(event)->tip();
        statusPanels->update();
        return true;
    }
    return QMainWindow::event(event);
}

// The close query: the open document becomes the last file (a book's own
// executable too: it reopens through its detected offset), the settings are
// saved (a failure is said once; the old file stays), the document closed.
// The close is always allowed.
void MainWindow::closeEvent(QCloseEvent* event) {
    conversion_->Stop();
    library_->Stop();
    AppSettings->NearFile = session_ ? QString::fromStdString(session_->FileName()) : QString();
    CollectSettings(*AppSettings);
    if (!settingsFile_->Save(*AppSettings))
        Interaction().Message(this, Message(Msg::SettingsNotSaved).arg(settingsFile_->Path()),
                              Message(Msg::ProgramName), QMessageBox::Warning);
    CloseDocument();
    event->accept();
}

}  // namespace qbx
