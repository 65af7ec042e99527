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

#include "Commands.h"
#include "ContentsModel.h"
#include "ContentsTreeView.h"
#include "DocumentCommands.h"
#include "GuardedSelection.h"
#include "HotTrackDelegate.h"
#include "MenuLayout.h"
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

EngravedLabel* CaptionLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = Named(new EngravedLabel(QString::fromUtf8(text), parent), name);
    label->Transparent = true;
    return label;
}

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    return edit;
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
    CreateLeftPane();
    CreateRightPane();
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
    AppSettings = std::make_unique<Settings>(*this, *Mru, settingsPath);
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
    connect(ZaqorLabel, &EngravedLabel::clicked, this, [this] { RunGuarded([this] { HomePageMenuItemClick(); }); });
    AppSettings->TempDir = PrivateTempDir();
}

// A window destroyed without its close query still saves, while its widgets exist.
MainWindow::~MainWindow() {
    StopSearch();
    AppSettings.reset();
    Mru.reset();
    document_.reset();
}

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

void MainWindow::CreateLeftPane() {
    LeftForm = Named(new QWidget(this), "LeftForm");
    LeftForm->setMinimumWidth(100);
    auto* v = new QVBoxLayout(LeftForm);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    LeftPageControl = Named(new QTabWidget(LeftForm), "LeftPageControl");
    auto* tree = Named(new ContentsTreeView, "TreeView");
    // Both checks may read the document; a failed read refuses the change.
    tree->AllowExpand = [this](const QModelIndex& node) {
        bool allowed = false;
        RunGuarded([&] { allowed = PasswordGiven(Contents->AbsoluteIndex(node)); });
        return allowed;
    };
    TreeView = tree;
    Contents = new ContentsModel(this);
    TreeView->setModel(Contents);
    auto* guarded = new GuardedSelectionModel(Contents, TreeView);
    guarded->AllowChange = [this](const QModelIndex& node) {
        bool allowed = false;
        RunGuarded([&] { allowed = TreeViewChanging(node); });
        return allowed;
    };
    TreeView->setSelectionModel(guarded);
    TreeView->setUniformRowHeights(true);  // a million rows lay out at once
    connect(guarded, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        RunGuarded([&] { TreeViewChange(current); });
        UpdateActions();
    });
    connect(TreeView, &QTreeView::expanded, this, [this](const QModelIndex& node) {
        RunGuarded([&] {
            if (!TreeViewExpanding(node)) TreeView->collapse(node);
        });
    });
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* index = Named(new QWidget, "IndexTabSheet");
    auto* iv = new QVBoxLayout(index);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->addWidget(TreeView);
    LeftPageControl->addTab(index, QStringLiteral("索引"));

    auto* search = Named(new QWidget, "SearchTabSheet");
    auto* sv = new QVBoxLayout(search);
    sv->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    Edit1 = Named(new QComboBox(search), "Edit1");
    Edit1->setEditable(true);
    Edit1->setCompleter(nullptr);  // no automatic completion
    Edit1->setInsertPolicy(QComboBox::NoInsert);
    Edit1->setDuplicatesEnabled(false);
    GoSpeedBtn = Named(new QToolButton(search), "GoSpeedBtn");
    GoSpeedBtn->setIcon(ActionIcon("edit-find"));
    GoSpeedBtn->setAutoRaise(true);
    row->addWidget(Edit1, 1);
    row->addWidget(GoSpeedBtn);
    sv->addLayout(row);
    auto* kind = new QHBoxLayout;
    SearchLabel = Named(new EngravedLabel(QStringLiteral("标题检索："), search), "SearchLabel");
    SearchLabel->Transparent = true;
    SearchLabel->setAlignment(Qt::AlignHCenter);
    SearchLabel->SetVCenter(true);
    SearchLabel->setMinimumWidth(70);
    SearchTrackBar = Named(new QSlider(Qt::Horizontal, search), "SearchTrackBar");
    SearchTrackBar->setRange(0, 3);
    SearchTrackBar->setPageStep(1);
    SearchTrackBar->setTickPosition(QSlider::TicksBelow);
    SearchTrackBar->setTickInterval(1);
    kind->addWidget(SearchLabel);
    kind->addWidget(SearchTrackBar, 1);
    sv->addLayout(kind);
    SearchListBox = Named(new QListWidget(search), "SearchListBox");
    sv->addWidget(SearchListBox, 1);
    LeftPageControl->addTab(search, QStringLiteral("查询"));

    auto* props = Named(new QWidget, "PropertiyTabSheet");
    auto* pv = new QVBoxLayout(props);
    pv->addWidget(CaptionLabel("DbAuthorLabel", "作者：", props));
    pv->addWidget(ReadOnlyEdit("DbAuthorEdit", props));
    pv->addWidget(CaptionLabel("BuildDateLabel", "建库日期：", props));
    pv->addWidget(ReadOnlyEdit("DbBuildDateEdit", props));
    pv->addWidget(CaptionLabel("DbEditDateLabel", "修改日期：", props));
    pv->addWidget(ReadOnlyEdit("DbEditDateEdit", props));
    pv->addStretch();
    LeftPageControl->addTab(props, QStringLiteral("属性"));
    v->addWidget(LeftPageControl);

    LeftBottomPanel = Named(new QWidget(LeftForm), "LeftBottomPanel");
    LeftBottomPanel->setFixedHeight(18);
    auto* bv = new QVBoxLayout(LeftBottomPanel);
    bv->setContentsMargins(0, 0, 0, 0);
    ZaqorLabel = Named(new EngravedLabel(QStringLiteral("quirebox.example.org"), LeftBottomPanel), "ZaqorLabel");
    ZaqorLabel->setAlignment(Qt::AlignHCenter);
    ZaqorLabel->SetVCenter(true);
    ZaqorLabel->LinkType = true;
    ZaqorLabel->SetColor(palette().color(QPalette::Button));
    bv->addWidget(ZaqorLabel);
    v->addWidget(LeftBottomPanel);
}

void MainWindow::CreateRightPane() {
    RightPanel = Named(new QWidget(this), "RightPanel");
    RightPanel->setMinimumWidth(100);
    auto* v = new QVBoxLayout(RightPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    RightTopPanel = Named(new QWidget(RightPanel), "RightTopPanel");
    RightTopPanel->setFixedHeight(28);
    auto* h = new QHBoxLayout(RightTopPanel);
    h->setContentsMargins(2, 2, 2, 2);
    HtmSpeedBtn = Named(new QToolButton(RightTopPanel), "HtmSpeedBtn");
    HtmSpeedBtn->setDefaultAction(Action(QStringLiteral("HtmlViewAction")));
    HtmSpeedBtn->setAutoRaise(true);
    HtmSpeedBtn->setFixedSize(23, 22);
    TitleLabel = Named(new EngravedLabel(RightTopPanel), "TitleLabel");
    TitleLabel->setAlignment(Qt::AlignHCenter);
    TitleLabel->SetVCenter(true);
    TitleLabel->SetColor(palette().color(QPalette::Button));
    PrevSpeedButton = Named(new QToolButton(RightTopPanel), "PrevSpeedButton");
    PrevSpeedButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    NextSpeedButton = Named(new QToolButton(RightTopPanel), "NextSpeedButton");
    NextSpeedButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    for (QToolButton* b : {PrevSpeedButton, NextSpeedButton}) {
        b->setAutoRaise(true);
        b->setEnabled(false);  // node navigation comes with documents
    }
    for (auto [button, hint] :
         {std::pair{PrevSpeedButton, "浏览上一标题内容"}, std::pair{NextSpeedButton, "浏览下一标题内容"}}) {
        button->setToolTip(QString::fromUtf8(hint));
        button->setStatusTip(QString::fromUtf8(hint));
    }
    h->addWidget(HtmSpeedBtn);
    h->addWidget(TitleLabel, 1);
    h->addWidget(PrevSpeedButton);
    h->addWidget(NextSpeedButton);
    v->addWidget(RightTopPanel);

    RightPageControl = Named(new QTabWidget(RightPanel), "RightPageControl");
    RightPageControl->setTabPosition(QTabWidget::South);
    auto* draw = Named(new QWidget, "DrawTabSheet");
    auto* dv = new QVBoxLayout(draw);
    dv->setContentsMargins(0, 0, 0, 0);
    ContentStack = Named(new QStackedWidget(draw), "ContentStack");
    RichEdit = Named(new QTextEdit(ContentStack), "RichEdit");
    RichEdit->setReadOnly(true);
    RichEdit->setUndoRedoEnabled(false);
    RichEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                      Qt::LinksAccessibleByMouse);
    RichEdit->installEventFilter(this);
    RichEdit->viewport()->installEventFilter(this);
    BodyLoader = new ProgressiveLoader(this);
    connect(BodyLoader, &ProgressiveLoader::Finished, this, [this] { statusPanels->update(); });
    RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    HtmlView = MakeWebView(ContentStack);
    ContentStack->addWidget(RichEdit);
    ContentStack->addWidget(HtmlView->Widget());
    // What the web view cannot show gets a note with a link to the user's program.
    AttachmentNotice = Named(new QLabel(ContentStack), "AttachmentNotice");
    AttachmentNotice->setAlignment(Qt::AlignCenter);
    AttachmentNotice->setWordWrap(true);
    AttachmentNotice->setTextFormat(Qt::RichText);
    AttachmentNotice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(AttachmentNotice, &QLabel::linkActivated, this,
            [](const QString& link) { RunGuarded([&] { OpenFile(QUrl(link).toLocalFile()); }); });
    ContentStack->addWidget(AttachmentNotice);
    dv->addWidget(ContentStack);
    RightPageControl->addTab(draw, QStringLiteral("内容"));

    auto* pro = Named(new QWidget, "ProTabSheet");
    auto* pv = new QVBoxLayout(pro);
    pv->addWidget(CaptionLabel("ContextAuthorLabel", "作者：", pro));
    pv->addWidget(ReadOnlyEdit("ContextAuthorEdit", pro));
    pv->addWidget(CaptionLabel("ContextPubDateLabel", "收录日期：", pro));
    pv->addWidget(ReadOnlyEdit("ContextPubDateEdit", pro));
    pv->addWidget(CaptionLabel("ZqLabel1ContextIndexLabel", "索引关键字：", pro));
    pv->addWidget(ReadOnlyEdit("ContextIndexEdit", pro));
    ContextTypeRadioGroup = Named(new QGroupBox(QStringLiteral("图标类型"), pro), "ContextTypeRadioGroup");
    ContextTypeRadioGroup->setEnabled(false);
    auto* rg = new QHBoxLayout(ContextTypeRadioGroup);
    for (const char* kind : {"DIR", "TXT", "HTML"}) rg->addWidget(new QRadioButton(QString::fromLatin1(kind)));
    pv->addWidget(ContextTypeRadioGroup);
    pv->addStretch();
    RightPageControl->addTab(pro, QStringLiteral("属性"));

    auto* attach = Named(new QWidget, "AttachFileTabSheet");
    auto* av = new QVBoxLayout(attach);
    av->setContentsMargins(0, 0, 0, 0);
    AttachmentViews = Named(new QStackedWidget(attach), "AttachmentViews");
    ListView = Named(new QTreeWidget(AttachmentViews), "ListView");
    ListView->setHeaderLabels(
        {QStringLiteral("文件名"), QStringLiteral("大小"), QStringLiteral("类型"), QStringLiteral("保存时间")});
    ListView->setRootIsDecorated(false);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView->header()->setSectionResizeMode(QHeaderView::Stretch);  // the columns share the width
    ListView->setMouseTracking(true);
    // The icon and list styles show the same items with the same selection.
    AttachmentIconView = Named(new QListView(AttachmentViews), "AttachmentIconView");
    AttachmentIconView->setModel(ListView->model());
    AttachmentIconView->setSelectionModel(ListView->selectionModel());
    AttachmentIconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AttachmentIconView->setContextMenuPolicy(Qt::CustomContextMenu);
    AttachmentIconView->setResizeMode(QListView::Adjust);
    AttachmentIconView->setMouseTracking(true);
    AttachmentViews->addWidget(AttachmentIconView);
    AttachmentViews->addWidget(ListView);
    av->addWidget(AttachmentViews);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(ListView), static_cast<QAbstractItemView*>(AttachmentIconView)}) {
        view->viewport()->setAttribute(Qt::WA_Hover);  // the item under the pointer is highlighted
        view->setItemDelegate(new HotTrackDelegate(view));
        connect(view, &QAbstractItemView::entered, this,
                [view] { view->viewport()->setCursor(Qt::PointingHandCursor); });
        connect(view, &QAbstractItemView::viewportEntered, this, [view] { view->viewport()->unsetCursor(); });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& p) {
            UpdateActions();
            Menu("AttachMentPopMenu")->popup(view->viewport()->mapToGlobal(p));
        });
    }
    RightPageControl->addTab(attach, Message(5));
    v->addWidget(RightPageControl);

    connect(RichEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Menu("RichEditPopupMenu")->popup(RichEdit->viewport()->mapToGlobal(p)); });
    connect(TreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Menu("TreeViewPopupMenu")->popup(TreeView->viewport()->mapToGlobal(p)); });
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
    connect(AttachmentIconView, &QListView::doubleClicked, this, guarded([this] { ListViewDblClick(); }));
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, guarded([this] { ListViewDblClick(); }));
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    findDialog = new FindDialog(this);
    connect(findDialog, &FindDialog::FindRequested, this, guarded([this] { FindDialogFind(); }));
    connect(Menu(QStringLiteral("EditMenuItem")), &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    connect(RichEdit, &QTextEdit::cursorPositionChanged, this, &MainWindow::RichEditSelectionChange);
    connect(RichEdit, &QTextEdit::selectionChanged, this, &MainWindow::RichEditSelectionChange);
    connect(PrevSpeedButton, &QToolButton::clicked, this, guarded([this] { PrevSpeedButtonClick(); }));
    connect(NextSpeedButton, &QToolButton::clicked, this, guarded([this] { NextSpeedButtonClick(); }));
    connect(GoSpeedBtn, &QToolButton::clicked, this, guarded([this] { GoSpeedBtnClick(); }));
    connect(Edit1->lineEdit(), &QLineEdit::returnPressed, this, guarded([this] { GoSpeedBtnClick(); }));
    connect(SearchTrackBar, &QSlider::valueChanged, this,
            [this](int position) { RunGuarded([&] { SearchTrackBarChange(position); }); });
    // The list reports every change of its entry, and a click on the entry it already has.
    SearchListBox->viewport()->installEventFilter(this);
    connect(SearchListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (pressingResult_) resultChangedByPress_ = true;
        if (row >= 0) RunGuarded([this] { SearchListBoxClick(); });
    });
    connect(SearchListBox, &QListWidget::itemClicked, this, [this] {
        if (!std::exchange(resultChangedByPress_, false)) RunGuarded([this] { SearchListBoxClick(); });
        pressingResult_ = false;
    });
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (RichEditEvent(watched, event)) return true;
    if (watched == SearchListBox->viewport() && event->type() == QEvent::MouseButtonPress) {
        pressingResult_ = true;
        resultChangedByPress_ = false;
    }
    return QMainWindow::eventFilter(watched, event);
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
// saved, the document closed. The close is always allowed.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (AppSettings) {
        AppSettings->NearFile = document_ ? QString::fromStdString(document_->FileName) : QString();
        AppSettings.reset();  // saving; a failure is ignored
    }
    Mru.reset();
    CloseDocument();
    event->accept();
}

}  // namespace qbx
