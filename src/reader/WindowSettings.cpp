// The settings applied to the window and collected from it, and the texts the
// language and the status bar take from it.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>

#include "ArticleView.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "DocumentCommands.h"
#include "LibraryPane.h"
#include "MainWindow.h"
#include "MenuLayout.h"
#include "SearchPane.h"
#include "StatusPanels.h"
#include "settings/Messages.h"
#include "settings/ViewLook.h"
#include "widgets/EngravedLabel.h"

namespace qbx {

namespace {

// A toolbar's place in the control bar as the window was designed: the first
// row, in the design's order; its own size.
QRect DesignPlace(const QToolBar* bar) {
    for (const ToolbarRow& row : ToolbarTable())
        if (bar->objectName() == QLatin1String(row.name)) return {row.left, row.top, bar->width(), bar->height()};
    return {QPoint(0, 0), bar->size()};
}

}  // namespace

// Puts the loaded values into the window, in the order the stored file
// expects: the window's state before its place, the toolbars' places before
// they are arranged into rows.
void MainWindow::ApplySettings(const Settings& values) {
    for (const QString& text : values.SearchHistory) contents_->Search()->AppendHistory(text);
    contents_->Library()->SetFolders(values.LibraryFolders);
    const int state = values.WindowState;
    setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    if (values.Left == kUnset || values.Top == kUnset) {
        create();  // the platform's window tells the frame it adds, where it knows it
        setGeometry(FirstStartBounds(values));
    } else {
        setGeometry(StartBounds(values, geometry(), ScreenSize()));
    }
    if (values.WindowVisible) show();
    // A window manager minimises only a window it already shows (a window
    // that asks before it is mapped just appears): minimised once shown,
    // which happens before the event loop runs.
    if (state == 1)
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) setWindowState(windowState() | Qt::WindowMinimized);
        });
    SetSearchIndex(values.SearchIndex);
    SetLeftPaneWidth(values.LeftPaneWidth);
    SetLeftPaneVisible(values.LeftPaneVisible);
    SetTreeLook(values.TreeLook);
    SetContentLook(values.ContentLook);
    SetWordWrap(values.WordWrap);
    // A script the file names wrongly is shown as stored.
    const int script = values.ChineseScriptShown;
    SetChineseScript(script >= 0 && script <= 2 ? script : 0);
    for (QToolBar* bar : toolbars_) {
        const StoredToolbar* place = values.Toolbar(bar->objectName());
        if (!place) continue;
        SetToolbarVisible(bar->objectName(), place->Visible);
        QRect g = DesignPlace(bar);  // what the file does not say
        if (place->Left != kUnset) g.moveLeft(place->Left);
        if (place->Top != kUnset) g.moveTop(place->Top);
        if (place->Width != kUnset) g.setWidth(place->Width);
        if (place->Height != kUnset) g.setHeight(place->Height);
        SetToolbarGeometry(bar->objectName(), g);
    }
    statusBar()->setVisible(values.StatusBarVisible);
    ArrangeDockedToolbars();  // the toolbars' places are all read now
    for (int i = RecentFiles::kCount - 1; i >= 0; --i) Mru->Add(values.RecentFiles.value(i));
    SetListViewStyle(values.ListViewStyle);
    UpdateActions();
}

// What the window holds of the settings, into `values`; a hidden toolbar
// keeps the place stored before.
void MainWindow::CollectSettings(Settings& values) const {
    values.SearchHistory = contents_->Search()->History();
    values.WindowVisible = isVisible();
    const int state = (windowState() & Qt::WindowMaximized) ? 2 : (windowState() & Qt::WindowMinimized) ? 1 : 0;
    KeepBounds(values, state, geometry(), ScreenSize());
    values.SearchIndex = searchIndex_;
    values.LeftPaneWidth = LeftPaneWidth();
    values.LeftPaneVisible = LeftPaneVisible();
    values.TreeLook = treeLook_;
    values.ContentLook = contentLook_;
    values.WordWrap = WordWrap();
    values.ChineseScriptShown = static_cast<int>(chineseScript_);
    for (QToolBar* bar : toolbars_) {
        StoredToolbar* place = values.Toolbar(bar->objectName());
        if (!place) continue;
        const ToolbarPlace now = Toolbar(bar->objectName());
        place->Visible = now.Visible;
        if (!now.Visible) continue;
        place->Left = now.Geometry.left();
        place->Top = now.Geometry.top();
        place->Width = now.Geometry.width();
        place->Height = now.Geometry.height();
    }
    values.StatusBarVisible = StatusBarVisible();
    values.RecentFiles.clear();
    for (int i = 0; i < RecentFiles::kCount; ++i) values.RecentFiles << Mru->Item(i);
    values.ListViewStyle = listViewStyle_;
    values.LanguageFile = Language::Current().FileName();
}

// The first start has no place of its own: the design's size, as far as the
// screen's free area holds it (a scaled screen may be smaller), in its middle.
QRect MainWindow::FirstStartBounds(const Settings& values) const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return StartBounds(values, geometry(), ScreenSize());
    const QRect free = s->availableGeometry();
    // The frame the window manager adds stays on screen too.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect inside = free.marginsRemoved(frame);
    QRect bounds(QPoint(), QSize(values.Width, values.Height).boundedTo(inside.size()).expandedTo(minimumSize()));
    bounds.moveCenter(inside.center());
    bounds.moveLeft(std::max(bounds.left(), inside.left()));
    bounds.moveTop(std::max(bounds.top(), inside.top()));
    return bounds;
}

QSize MainWindow::ScreenSize() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

int MainWindow::SearchIndex() const { return searchIndex_; }

void MainWindow::SetSearchIndex(int index) {
    searchIndex_ = std::clamp(index, 0, 3);  // an absurd stored value falls back into range
    SearchTrackBar->setValue(searchIndex_);
    RelabelSearchMode();
}

// A hidden pane keeps the width it had, for the next start too.
int MainWindow::LeftPaneWidth() const {
    return LeftForm->isHidden() ? hiddenLeftWidth_ : Splitter->sizes().value(0, hiddenLeftWidth_);
}

void MainWindow::SetLeftPaneWidth(int width) {
    hiddenLeftWidth_ = std::max(width, 100);
    QList<int> sizes = Splitter->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), width + 100);
    Splitter->setSizes({std::max(width, 100), std::max(total - width, 100)});
}

bool MainWindow::LeftPaneVisible() const { return !LeftForm->isHidden(); }

void MainWindow::SetLeftPaneVisible(bool visible) {
    if (!visible && !LeftForm->isHidden() && Splitter->sizes().value(0) > 0) hiddenLeftWidth_ = Splitter->sizes()[0];
    LeftForm->setVisible(visible);
}

ViewLook MainWindow::TreeLook() const { return treeLook_; }

// A view's background and text colours from its look.
static void SetViewColours(QWidget* view, const ViewLook& look) {
    QPalette p = view->palette();
    p.setColor(QPalette::Base, QColorFromStored(look.Color));
    p.setColor(QPalette::Text, QColorFromStored(look.Font.Color));
    view->setPalette(p);
}

void MainWindow::SetTreeLook(const ViewLook& look) {
    treeLook_ = look;
    SetViewColours(TreeView, look);
    TreeView->setFont(FontFromRecord(look.Font));
}

ViewLook MainWindow::ContentLook() const { return contentLook_; }

void MainWindow::SetContentLook(const ViewLook& look) {
    contentLook_ = look;
    article_->SetLook(look);
}

bool MainWindow::WordWrap() const { return article_->WordWrap(); }

void MainWindow::SetWordWrap(bool wrap) { article_->SetWordWrap(wrap); }

// The top left corner of the control bar (the top toolbar area) in the
// window: right below the menu bar.
QPoint MainWindow::ToolbarAreaOrigin() const {
    const QWidget* menu = menuWidget();
    return {0, menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0};
}

// A docked toolbar's place counts from the control bar's corner, as the
// stored places do; a floating one's is where it floats.
ToolbarPlace MainWindow::Toolbar(const QString& name) const {
    QToolBar* bar = ToolBar(name);
    if (!bar) return {};
    const bool shown = fullScreen_ ? toolbarShown_.value(name, true) : !bar->isHidden();
    const QRect place = bar->isWindow() ? bar->geometry() : bar->geometry().translated(-ToolbarAreaOrigin());
    return {shown, place};
}

void MainWindow::SetToolbarVisible(const QString& name, bool visible) {
    if (QToolBar* bar = ToolBar(name)) {
        if (fullScreen_)
            toolbarShown_[name] = visible;
        else
            bar->setVisible(visible);
    }
}

// A floating toolbar moves to its stored place; a docked one takes the stored
// width, and its row and order are set by ArrangeDockedToolbars.
void MainWindow::SetToolbarGeometry(const QString& name, const QRect& geometry) {
    QToolBar* bar = ToolBar(name);
    if (!bar) return;
    bar->setProperty("storedPlace", geometry);
    if (bar->isFloating()) {
        bar->move(geometry.topLeft());
        return;
    }
    bar->resize(geometry.size());
}

// Qt lays docked toolbars out itself; the stored places decide the rows (by
// their tops: a new row where a top lies half a toolbar below the row's) and
// the order in each row (by their lefts).
void MainWindow::ArrangeDockedToolbars() {
    struct Docked {
        QToolBar* bar;
        QRect place;
        bool shown;
        int row = 0;
    };
    std::vector<Docked> docked;
    for (QToolBar* bar : toolbars_) {
        if (bar->isFloating()) continue;
        const QRect stored = bar->property("storedPlace").toRect();
        docked.push_back({bar, stored.isValid() ? stored : DesignPlace(bar), !bar->isHidden()});
    }
    std::sort(docked.begin(), docked.end(),
              [](const Docked& a, const Docked& b) { return a.place.top() < b.place.top(); });
    constexpr int kHalfRow = 12;
    for (size_t i = 1, rowTop = 0; i < docked.size(); ++i) {
        const bool newRow = docked[i].place.top() - docked[rowTop].place.top() >= kHalfRow;
        docked[i].row = docked[i - 1].row + (newRow ? 1 : 0);
        if (newRow) rowTop = i;
    }
    std::stable_sort(docked.begin(), docked.end(), [](const Docked& a, const Docked& b) {
        return a.row != b.row ? a.row < b.row : a.place.left() < b.place.left();
    });
    for (const Docked& d : docked) {
        if (toolBarBreak(d.bar)) removeToolBarBreak(d.bar);
        removeToolBar(d.bar);  // hides it
    }
    for (size_t i = 0; i < docked.size(); ++i) {
        if (i > 0 && docked[i].row != docked[i - 1].row) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, docked[i].bar);
        docked[i].bar->setVisible(docked[i].shown);
    }
}

bool MainWindow::StatusBarVisible() const { return !statusBar()->isHidden(); }

void MainWindow::SetListViewStyle(int style) {
    listViewStyle_ = std::clamp(style, 0, 3);
    const char* names[] = {"BigIconAction", "SmallIconAction", "ListShowAction", "DetailAction"};
    Action(QString::fromLatin1(names[listViewStyle_]))->setChecked(true);
    article_->SetAttachmentStyle(listViewStyle_);
}

QStringList MainWindow::AttachmentColumnHeaders() const {
    QStringList headers;
    for (int i = 0; i < ListView->columnCount(); ++i) headers << ListView->headerItem()->text(i);
    return headers;
}

void MainWindow::SetAttachmentColumnHeaders(const QStringList& headers) { ListView->setHeaderLabels(headers); }

// The search label follows the track bar's position: title, keyword, local, full text.
void MainWindow::RelabelSearchMode() {
    static const Msg labels[] = {Msg::TitleSearchLabel, Msg::KeywordSearchLabel, Msg::LocalSearchLabel,
                                 Msg::FullTextSearchLabel};
    SearchLabel->setText(Message(labels[searchIndex_]));
    NameViewsForAssistiveTools();
}

// Assistive tools announce the views by the captions of the pages that hold
// them, so the names follow the language.
void MainWindow::NameViewsForAssistiveTools() {
    const auto pageCaption = [](QTabWidget* tabs, const char* sheet) {
        return tabs->tabText(tabs->indexOf(tabs->findChild<QWidget*>(QString::fromLatin1(sheet))));
    };
    TreeView->setAccessibleName(pageCaption(LeftPageControl, "IndexTabSheet"));
    SearchListBox->setAccessibleName(pageCaption(LeftPageControl, "SearchTabSheet"));
    RichEdit->setAccessibleName(pageCaption(RightPageControl, "DrawTabSheet"));
    ListView->setAccessibleName(Message(Msg::Attachments));
    AttachmentIconView->setAccessibleName(Message(Msg::Attachments));
    QString searchCaption = SearchLabel->text();
    searchCaption.remove(QRegularExpression(QStringLiteral("[:：]\\s*$")));
    Edit1->setAccessibleName(searchCaption);
}

void MainWindow::ApplyDocumentTexts() {
    NameViewsForAssistiveTools();
    // The left pane is never narrower than its three tab captions in this language.
    LeftForm->setMinimumWidth(std::max(100, LeftPageControl->tabBar()->sizeHint().width() + 2));
    if (!session_) {
        TitleLabel->setText(Message(Msg::ProgramName) + u' ' + QString::fromLatin1(kVersionText));
        return;
    }
    model_->TextsChanged();  // every node named after the recycle bin takes the new name
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromStdString(session_->FileName()) +
                   Message(Msg::ReadOnlyMark));
}

int MainWindow::NodeCount() const { return model_->Count(); }

int MainWindow::ContentLength() const { return static_cast<int>(RichEdit->toPlainText().size()); }

QString MainWindow::PanelText(int panel) const {
    switch (panel) {
    case 0:
        return Message(Msg::NodeCountLabel) + QString::number(NodeCount());
    case 1:
        return Message(Msg::ContentLengthLabel) + QString::number(ContentLength());
    default:
        return StatusPanelText;
    }
}

}  // namespace qbx
