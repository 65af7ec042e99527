#include "MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ArticleView.h"
#include "Commands.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "ContentsTreeView.h"
#include "DocumentCommands.h"
#include "GuardedSelection.h"
#include "HotTrackDelegate.h"
#include "MenuLayout.h"
#include "SearchPane.h"
#include "StatusPanels.h"
#include "TreeIcons.h"
#include "WebView.h"
#include "dialogs/ErrorReportDialog.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/ProgressiveLoader.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {
namespace {

QIcon ActionIcon(const char* name) { return ThemeIcon(name); }

template <typename T>
T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace

MainWindow::MainWindow(const QString& settingsPath) {
    Created = true;
    setObjectName(QStringLiteral("QbxForm"));
    setWindowTitle(QStringLiteral("Quirebox"));
    resize(693, 439);

    CreateActions();
    CreateMenus();
    CreateToolbars();
    CreatePanes();
    CreateStatusBar();
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = Named(new QSplitter(Qt::Horizontal, central), "Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(LeftForm);
    Splitter->addWidget(RightPanel);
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
    settingsFile_ = std::make_unique<SettingsFile>(settingsPath);
    AppSettings = std::make_unique<Settings>(settingsFile_->Load());
    AppSettings->TempDir = PrivateTempDir();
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

MainWindow::~MainWindow() { StopSearch(); }

bool MainWindow::Searching() const { return contents_->Search()->Searching(); }

void MainWindow::StopSearch() { contents_->Search()->Stop(); }

QAction* MainWindow::Action(const QString& name) const { return actionByName_.value(name); }
QMenu* MainWindow::Menu(const QString& name) const { return menus_.value(name); }
QToolBar* MainWindow::ToolBar(const QString& name) const { return toolbars_.value(name); }

void MainWindow::CreateActions() {
    QMap<int, QActionGroup*> groups;
    for (const Command& command : Commands()) {
        auto* a = new QAction(ActionIcon(command.icon), QString::fromUtf8(command.caption), this);
        a->setObjectName(QString::fromLatin1(command.name));
        const QString hint = QString::fromUtf8(command.hint);
        const qsizetype bar = hint.indexOf(u'|');
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        if (*command.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
        a->setCheckable(command.checkedWhen != nullptr);
        if (command.group > 0) {
            if (!groups.contains(command.group)) groups[command.group] = new QActionGroup(this);
            groups[command.group]->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, run = command.run] {
            RunGuarded([&] { run(*this); });
            UpdateActions();
        });
        addAction(a);  // shortcuts work wherever the focus is in the window
        actions_ << a;
        actionByName_.insert(a->objectName(), a);
    }
}

QMenu* MainWindow::BuildMenu(const QString& name, const QString& title, const std::vector<const char*>& entries) {
    auto* menu = new QMenu(title, this);
    menu->setObjectName(name);
    menus_.insert(name, menu);
    AddEntries(menu, entries);
    return menu;
}

void MainWindow::AddEntries(QWidget* target, const std::vector<const char*>& entries) {
    auto* menu = qobject_cast<QMenu*>(target);
    auto* toolbar = qobject_cast<QToolBar*>(target);
    for (const char* entry : entries) {
        const QString e = QString::fromLatin1(entry);
        if (e.startsWith(u'-')) {
            QAction* sep = menu ? menu->addSeparator() : toolbar->addSeparator();
            if (e.size() > 1) sep->setObjectName(e.mid(1));
        } else if (e.startsWith(u'>')) {
            for (const MenuRow& sub : OtherMenuTable())
                if (e.mid(1) == QLatin1String(sub.name))
                    menu->addMenu(BuildMenu(e.mid(1), QString::fromUtf8(sub.title), sub.entries));
        } else if (QAction* a = Action(e)) {
            if (menu) menu->addAction(a);
            if (toolbar) toolbar->addAction(a);
        } else if (e == QLatin1String("MyLoveMenuItem") || e == QLatin1String("MyLoveToolButton")) {
            // The favourite's menu item and button can be disabled while its
            // shortcut, F12, still runs the command.
            QAction* love = Action(QStringLiteral("MyLoveAction"));
            QAction* proxy = findChild<QAction*>(e);
            if (!proxy) {
                proxy = new QAction(love->icon(), love->text(), this);
                proxy->setObjectName(e);
                proxy->setToolTip(love->toolTip());
                proxy->setStatusTip(love->statusTip());
                connect(proxy, &QAction::triggered, love, &QAction::trigger);
                connect(love, &QAction::changed, proxy, [proxy, love] {
                    proxy->setText(love->text());  // the language's texts, as the command's
                    proxy->setToolTip(love->toolTip());
                    proxy->setStatusTip(love->statusTip());
                });
            }
            if (menu) menu->addAction(proxy);
            if (toolbar) toolbar->addAction(proxy);
        } else if (e == QLatin1String("ExporttoNormalMenuitem")) {
            // The export entry of the tree menu: the Export command under its own caption.
            QAction* item = menu->addAction(QStringLiteral("当前节点导出成普通文件"));
            item->setObjectName(e);
        }
    }
}

void MainWindow::CreateMenus() {
    menuBar()->setObjectName(QStringLiteral("MainFormMenu"));
    for (const MenuRow& m : MainMenuTable())
        menuBar()->addMenu(BuildMenu(QString::fromLatin1(m.name), QString::fromUtf8(m.title), m.entries));
    for (const MenuRow& m : OtherMenuTable())
        if (!m.title[0]) BuildMenu(QString::fromLatin1(m.name), QString(), m.entries);

    // Recent files: five items in the submenu and in the Open button's drop-down.
    for (QMenu* m : {Menu(QStringLiteral("RecentFileMenuitem")), Menu(QStringLiteral("RecentPopupMenu"))})
        for (int i = 1; i <= RecentFiles::kCount; ++i) {
            QAction* item =
                m->addAction(m->objectName() == QLatin1String("RecentPopupMenu") ? QString::number(i)
                                                                                 : QStringLiteral("&%1").arg(i));
            item->setObjectName(m->objectName() == QLatin1String("RecentPopupMenu")
                                    ? QStringLiteral("RecentPopupMenuItem%1").arg(i)
                                    : (i == 1 ? QStringLiteral("ListMenuItem") : QStringLiteral("MenuItem%1").arg(i)));
            item->setProperty("tag", i);
            item->setVisible(false);
        }

    // Bookmarks: set with Ctrl+1 .. Ctrl+0, go with Alt+1 .. Alt+0.
    for (int n = 1; n <= 10; ++n) {
        const QString key = QString::number(n % 10);
        QAction* set = Menu(QStringLiteral("togglebookmark"))->addAction(QStringLiteral("书签%1").arg(n));
        set->setObjectName(QStringLiteral("bookmark%1").arg(n));
        set->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + key));
        QAction* go = Menu(QStringLiteral("gobookmark"))->addAction(QStringLiteral("书签%1").arg(n));
        go->setObjectName(QStringLiteral("gobookmark%1").arg(n));
        go->setShortcut(QKeySequence(QStringLiteral("Alt+") + key));
        for (QAction* a : {set, go}) {
            a->setProperty("tag", n - 1);
            a->setCheckable(true);
            a->setEnabled(false);  // bookmarks come with documents
            addAction(a);
        }
    }

    // The language switch: English (tag 0), simplified (1) and traditional Chinese (2).
    QMenu* language = Menu(QStringLiteral("LanguageMenuItem"));
    auto* group = new QActionGroup(this);
    const char* names[] = {"EnglishMenuItem", "SimpliedChineseMenuitem", "TraditionalChineseMenuItem"};
    const char* captions[] = {"English", "简体中文", "繁體中文"};
    for (int tag = 0; tag < 3; ++tag) {
        QAction* item = language->addAction(QString::fromUtf8(captions[tag]));
        item->setObjectName(QString::fromLatin1(names[tag]));
        item->setProperty("tag", tag);
        item->setCheckable(true);
        item->setChecked(LanguageFileForTag(tag) == LanguageFileName);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { RunGuarded([&] { LanguageItemTriggered(item); }); });
    }
}

void MainWindow::CreateToolbars() {
    for (const ToolbarRow& row : ToolbarTable()) {
        auto* bar = new QToolBar(QString::fromUtf8(row.caption), this);
        bar->setObjectName(QString::fromLatin1(row.name));
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setFloatable(true);
        bar->setMovable(true);
        bar->setAllowedAreas(Qt::TopToolBarArea);  // only the control bar docks toolbars
        AddEntries(bar, row.entries);
        addToolBar(Qt::TopToolBarArea, bar);
        toolbars_.insert(bar->objectName(), bar);
        connect(bar, &QToolBar::topLevelChanged, this, [this, bar](bool floating) {
            if (floating) QTimer::singleShot(0, this, [this, bar] { ToolbarFloated(bar); });
        });
    }
    // The Open button drops down the recent files.
    if (auto* open = qobject_cast<QToolButton*>(ToolBar("FileToolBar")->widgetForAction(Action("OpenAction")))) {
        open->setPopupMode(QToolButton::MenuButtonPopup);
        open->setMenu(Menu(QStringLiteral("RecentPopupMenu")));
    }
}

// The panes build their own widgets; the window keeps handles on those its
// commands work with and connects the panes' requests.
void MainWindow::CreatePanes() {
    contents_ = new ContentsPane(this);
    // Both checks may read the document; a failed read refuses the change.
    contents_->AllowExpand = [this](const QModelIndex& node) {
        bool allowed = false;
        RunGuarded([&] { allowed = TreeViewExpanding(node); });
        return allowed;
    };
    contents_->AllowChange = [this](const QModelIndex& node) {
        bool allowed = false;
        RunGuarded([&] { allowed = TreeViewChanging(node); });
        return allowed;
    };
    LeftForm = contents_;
    LeftPageControl = contents_->Pages();
    TreeView = contents_->Tree();
    model_ = contents_->Model();
    ZaqorLabel = contents_->HomeLink();
    SearchPane* search = contents_->Search();
    Edit1 = search->SearchBox();
    GoSpeedBtn = search->GoButton();
    SearchLabel = search->KindLabel();
    SearchTrackBar = search->KindSlider();
    SearchListBox = search->Results();

    article_ = new ArticleView(Action(QStringLiteral("HtmlViewAction")), this);
    RightPanel = article_;
    HtmSpeedBtn = article_->WebViewButton();
    TitleLabel = article_->Title();
    PrevSpeedButton = article_->PreviousButton();
    NextSpeedButton = article_->NextButton();
    RightPageControl = article_->Pages();
    ContentStack = article_->ContentStack();
    RichEdit = article_->Content();
    HtmlView = article_->WebView();
    AttachmentNotice = article_->Notice();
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

// Qt deletes the menu it gets here once it is closed, so it gets a new one
// each time, holding the control bar menu's items.
QMenu* MainWindow::createPopupMenu() {
    auto* menu = new QMenu(this);
    menu->addActions(Menu(QStringLiteral("ControlPopMenu"))->actions());
    return menu;
}

// Connects what is not a command of the table: recent files, bookmarks, the
// tree, the search pane and the content view. Each goes through RunGuarded.
void MainWindow::ConnectWidgets() {
    const auto guarded = [this](auto work) {
        return [this, work] {
            RunGuarded(work);
            UpdateActions();
        };
    };
    for (QMenu* m : {Menu(QStringLiteral("RecentFileMenuitem")), Menu(QStringLiteral("RecentPopupMenu"))})
        for (QAction* item : m->actions())
            connect(item, &QAction::triggered, this,
                    guarded([this, item] { ListMenuItemClick(item->property("tag").toInt()); }));
    if (QAction* e = findChild<QAction*>(QStringLiteral("ExporttoNormalMenuitem")))
        connect(e, &QAction::triggered, this, guarded([this] { ExportMenuItemClick(); }));
    for (int slot = 1; slot <= 10; ++slot) {
        connect(findChild<QAction*>(QStringLiteral("bookmark%1").arg(slot)), &QAction::triggered, this,
                guarded([this, slot] { setbookmark(slot); }));
        connect(findChild<QAction*>(QStringLiteral("gobookmark%1").arg(slot)), &QAction::triggered, this,
                guarded([this, slot] { gotobookmark(slot); }));
    }
    findDialog = new FindDialog(this);
    connect(findDialog, &FindDialog::FindRequested, this, guarded([this] { FindDialogFind(); }));
    connect(Menu(QStringLiteral("EditMenuItem")), &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    connect(contents_, &ContentsPane::CurrentChanged, this, [this](const QModelIndex& current) {
        RunGuarded([&] { TreeViewChange(current); });
        UpdateActions();
    });
    connect(contents_, &ContentsPane::Expanded, this, [this](const QModelIndex& node) {
        // An expansion the password check refused is taken back.
        bool allowed = false;
        RunGuarded([&] { allowed = TreeViewExpanding(node); });
        if (!allowed) TreeView->collapse(node);
    });
    connect(contents_, &ContentsPane::TreeMenuRequested, this,
            [this](const QPoint& at) { Menu(QStringLiteral("TreeViewPopupMenu"))->popup(at); });
    connect(ZaqorLabel, &EngravedLabel::clicked, this, guarded([this] { HomePageMenuItemClick(); }));
    SearchPane* search = contents_->Search();
    connect(search, &SearchPane::SearchRequested, this, guarded([this] { GoSpeedBtnClick(); }));
    connect(search, &SearchPane::KindMoved, this,
            [this](int position) { RunGuarded([&] { SearchTrackBarChange(position); }); });
    connect(search, &SearchPane::ResultChosen, this, guarded([this] { SearchListBoxClick(); }));
    connect(search, &SearchPane::Finished, this, &MainWindow::SearchFinished);

    connect(article_, &ArticleView::PreviousRequested, this, guarded([this] { PrevSpeedButtonClick(); }));
    connect(article_, &ArticleView::NextRequested, this, guarded([this] { NextSpeedButtonClick(); }));
    connect(article_, &ArticleView::ContentMenuRequested, this,
            [this](const QPoint& at) { Menu(QStringLiteral("RichEditPopupMenu"))->popup(at); });
    connect(article_, &ArticleView::AttachmentMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();  // file commands for a selection, view styles without one
        Menu(QStringLiteral("AttachMentPopMenu"))->popup(at);
    });
    connect(article_, &ArticleView::AttachmentActivated, this, guarded([this] { ListViewDblClick(); }));
    connect(article_, &ArticleView::NoticeLinkActivated, this,
            [](const QString& link) { RunGuarded([&] { OpenFile(QUrl(link).toLocalFile()); }); });
    connect(article_, &ArticleView::CaretMoved, this, &MainWindow::RichEditSelectionChange);
    connect(BodyLoader, &ProgressiveLoader::Finished, this, [this] { statusPanels->update(); });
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
// saved (a failure is ignored), the document closed. The close is always allowed.
void MainWindow::closeEvent(QCloseEvent* event) {
    AppSettings->NearFile = session_ ? QString::fromStdString(session_->FileName()) : QString();
    CollectSettings(*AppSettings);
    settingsFile_->Save(*AppSettings);
    CloseDocument();
    event->accept();
}

}  // namespace qbx
