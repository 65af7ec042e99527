/*
 * Builds the left pane's four tab pages and wires the contents tree to a ContentsModel through a
 * GuardedSelectionModel. Expansion and current-node changes are first put to the AllowExpand and
 * AllowChange callbacks, and a callback left unset allows them. Filter text reaches the owner as
 * FilterRequested, either after a pause in typing or at once when the box is emptied, and comes
 * back as ShowFiltered. ShowFiltered rebuilds the model while refiltering_ keeps CurrentChanged
 * and Expanded quiet. Select and Step move the current node and open ancestors only as far as
 * OpensFreely allows, with selecting_ keeping those expansions quiet.
 */
#include "ContentsPane.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "ContentsModel.h"
#include "ContentsTreeView.h"
#include "GuardedSelection.h"
#include "HotTrackDelegate.h"
#include "LibraryPane.h"
#include "MatchHighlightDelegate.h"
#include "PaneParts.h"
#include "SearchPane.h"
#include "settings/Messages.h"
#include "widgets/EngravedLabel.h"

namespace qbx {

ContentsPane::ContentsPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LeftForm"));
    setMinimumWidth(100);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("LeftPageControl"));

    auto* tree = new ContentsTreeView;
    tree->setObjectName(QStringLiteral("TreeView"));
    // The tree's own expansion check forwards to AllowExpand, and allows everything while that is
    // unset.
    tree->AllowExpand = [this](const QModelIndex& node) { return !AllowExpand || AllowExpand(node); };
    tree_ = tree;
    model_ = new ContentsModel(this);
    tree_->setModel(model_);
    // The guarded selection model replaces the one setModel created; it must be over model_ so its
    // indexes match the tree's.
    auto* guarded = new GuardedSelectionModel(model_, tree_);
    // Same rule as for expansion: with no AllowChange set, every node may become current.
    guarded->AllowChange = [this](const QModelIndex& node) { return !AllowChange || AllowChange(node); };
    tree_->setSelectionModel(guarded);
    tree_->setUniformRowHeights(true);  // a million rows lay out at once
    tree_->setHeaderHidden(true);
    tree_->setIndentation(19);
    // Extended selection lets several rows be selected, which SelectedRows counts.
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    EnableHotTracking(tree_, false);  // the node under the pointer is highlighted, never selected by it
    tree_->setItemDelegate(new MatchHighlightDelegate(ContentsModel::MatchRole, tree_));
    // A model reset during refiltering moves the current index, and those moves are not reported
    // as the user choosing a node.
    connect(guarded, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!refiltering_) emit CurrentChanged(current);
    });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& node) {
        // Expansions made by Select or by the filter are not reported, so the owner's password
        // check runs only for ones the user makes.
        if (!selecting_ && !refiltering_) emit Expanded(node);
    });
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { emit TreeMenuRequested(tree_->viewport()->mapToGlobal(p)); });
    auto* index = new QWidget;
    index->setObjectName(QStringLiteral("IndexTabSheet"));
    auto* iv = new QVBoxLayout(index);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(0);
    filter_ = new QLineEdit(index);
    filter_->setObjectName(QStringLiteral("TreeFilterEdit"));
    filter_->setPlaceholderText(Message(Msg::TreeFilterPlaceholder));
    filter_->setAccessibleName(Message(Msg::TreeFilterPlaceholder));
    filter_->setClearButtonEnabled(true);
    filter_->installEventFilter(this);
    iv->addWidget(filter_);
    iv->addWidget(tree_);
    // With the tree before the box in the tab chain, Tab moves from the tree to the filter box.
    QWidget::setTabOrder(tree_, filter_);  // Tab reaches the tree first, as before the box was there
    // Typing settles before the tree is filtered: a million titles take a
    // moment, and each key need not wait for the one before.
    filterDelay_ = new QTimer(this);
    filterDelay_->setSingleShot(true);
    filterDelay_->setInterval(120);
    // Only user edits restart the single-shot timer, so rapid typing emits one request 120 ms
    // after the last key.
    connect(filterDelay_, &QTimer::timeout, this, [this] { emit FilterRequested(filter_->text()); });
    connect(filter_, &QLineEdit::textEdited, this, [this] { filterDelay_->start(); });
    // textChanged also fires on programmatic clears, so ClearFilter's clear reaches the owner at
    // once through this path.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {  // the clear button, or emptied by hand: at once
            filterDelay_->stop();
            emit FilterRequested(QString());
        }
    });
    auto* focusFilter = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
    // With a window-wide context the shortcut works wherever focus is in the window, not only
    // inside this pane.
    focusFilter->setContext(Qt::WindowShortcut);
    connect(focusFilter, &QShortcut::activated, this, &ContentsPane::FocusFilter);
    pages_->addTab(index, QStringLiteral("索引"));

    search_ = new SearchPane;
    pages_->addTab(search_, QStringLiteral("查询"));

    library_ = new LibraryPane;
    pages_->addTab(library_, QStringLiteral("书库"));

    auto* props = new QWidget;
    props->setObjectName(QStringLiteral("PropertiyTabSheet"));
    auto* pv = new QVBoxLayout(props);
    pv->addWidget(PropertyCaption("DbAuthorLabel", "作者：", props));
    pv->addWidget(author_ = PropertyField("DbAuthorEdit", props));
    pv->addWidget(PropertyCaption("BuildDateLabel", "建库日期：", props));
    pv->addWidget(buildDate_ = PropertyField("DbBuildDateEdit", props));
    pv->addWidget(PropertyCaption("DbEditDateLabel", "修改日期：", props));
    pv->addWidget(editDate_ = PropertyField("DbEditDateEdit", props));
    pv->addStretch();
    pages_->addTab(props, QStringLiteral("属性"));
    v->addWidget(pages_);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("LeftBottomPanel"));
    bottom->setFixedHeight(18);
    auto* bv = new QVBoxLayout(bottom);
    bv->setContentsMargins(0, 0, 0, 0);
    homeLink_ = new EngravedLabel(QStringLiteral("quirebox.example.org"), bottom);
    homeLink_->setObjectName(QStringLiteral("ZaqorLabel"));
    homeLink_->setAlignment(Qt::AlignHCenter);
    homeLink_->SetVCenter(true);
    homeLink_->LinkType = true;
    homeLink_->SetColor(palette().color(QPalette::Button));
    bv->addWidget(homeLink_);
    v->addWidget(bottom);
}

void ContentsPane::FocusFilter() {
    // The index page is made current first, since focus cannot go to the box while its page is
    // hidden.
    pages_->setCurrentWidget(filter_->parentWidget());
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

// Escape in the filter box empties it and returns focus to the tree; returning true keeps the key
// from the line edit itself.
bool ContentsPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        ClearFilter();
        tree_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ContentsPane::ClearFilter() {
    // Stopping the timer keeps a pending request from filtering again after the clear.
    filterDelay_->stop();
    // With an empty box and an unfiltered model there is nothing to undo.
    if (filter_->text().isEmpty() && !model_->Filtered()) return;
    filter_->clear();  // asks for the whole tree at once
    // If the model is still filtered after the clear's request, the whole tree is restored here
    // directly.
    if (model_->Filtered()) ShowFiltered({}, QString());
}

void ContentsPane::ShowFiltered(std::vector<uint8_t> shown, const QString& text) {
    // The node current before the filter hid it comes back once shown again.
    if (const int now = CurrentNode(); now >= 0 || !model_->Filtered()) keptCurrent_ = now;
    const int current = keptCurrent_;
    const bool filtered = !shown.empty();
    // For the whole rebuild and restore, CurrentChanged and Expanded stay silent; the flag returns
    // to its old value at scope end.
    const QScopedValueRollback quiet(refiltering_, true);
    model_->SetFilter(std::move(shown), text);
    if (filtered) {
        // Every shown node with shown children opens; a protected branch has
        // none, so it stays closed.
        for (int node = 0; node < model_->Count(); ++node)
            if (const QModelIndex index = model_->IndexOf(node); index.isValid() && model_->rowCount(index) > 0)
                tree_->expand(index);
    }
    // Nothing is restored when no node was kept or the new filter hides it.
    if (current < 0 || !model_->IsShown(current)) return;
    if (filtered) {
        // Under a filter, the kept node only becomes current again and is scrolled to, since the
        // loop above has already opened its branch.
        tree_->selectionModel()->setCurrentIndex(model_->IndexOf(current), QItemSelectionModel::ClearAndSelect);
        tree_->scrollTo(model_->IndexOf(current));
    } else {
        // Without a filter, Select reopens the kept node's ancestors; this happens inside the
        // quiet scope, so no CurrentChanged is emitted.
        keptCurrent_ = -1;
        Select(current);
    }
}

int ContentsPane::CurrentNode() const { return model_->AbsoluteIndex(tree_->selectionModel()->currentIndex()); }

int ContentsPane::SelectedRows() const { return static_cast<int>(tree_->selectionModel()->selectedRows().size()); }

void ContentsPane::Select(int node) {
    // This may rebuild the model, so the index is taken only afterwards.
    if (model_->Filtered() && !model_->IsShown(node))
        ClearFilter();  // a node the filter hides is shown in the whole tree
    const QModelIndex index = model_->IndexOf(node);
    if (!index.isValid()) return;
    // A node chosen directly asks only its own password. The view would open
    // every ancestor to show it; here those whose password is not given stay
    // closed, and the nearest shown one is scrolled to.
    const QScopedValueRollback quiet(selecting_, true);
    const bool autoScroll = tree_->hasAutoScroll();
    // With auto-scroll on, making the node current would scroll to it and open every closed
    // ancestor; the old setting is restored right after.
    tree_->setAutoScroll(false);
    tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    tree_->setAutoScroll(autoScroll);
    // When the guarded selection model refuses, the current index stays where it was and nothing
    // is opened.
    if (tree_->selectionModel()->currentIndex() != index) return;  // refused
    std::vector<QModelIndex> ancestors;
    // Inserting at the front lists ancestors from the top level down, so they open in order.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) ancestors.insert(ancestors.begin(), p);
    QModelIndex shown = index;
    for (const QModelIndex& p : ancestors) {
        // An ancestor already open passes even if protected. The first closed one that does not
        // open freely stops the walk, leaving it and everything below it closed. With no
        // OpensFreely set, every ancestor opens.
        if (!tree_->isExpanded(p) && OpensFreely && !OpensFreely(p)) {
            shown = p;
            break;
        }
        tree_->expand(p);
    }
    tree_->scrollTo(shown);
}

void ContentsPane::Step(int step) {
    // The page is told apart by its object name.
    const QString page = pages_->currentWidget()->objectName();
    if (page == QLatin1String("IndexTabSheet")) {
        const int node = CurrentNode();
        if (node < 0) return;
        int next = node + step;  // catalog order is pre-order; a filter skips what it hides
        while (next >= 0 && next < model_->Count() && !model_->IsShown(next)) next += step;
        if (next >= 0 && next < model_->Count()) Select(next);
        return;
    }
    if (page != QLatin1String("SearchTabSheet")) return;
    QListWidget* results = search_->Results();
    if (results->count() == 0) return;
    {
        const QSignalBlocker quiet(results);  // the list's own change handler would select the hit
        const int row = results->currentRow();
        // With no row current, a forward step starts at the first result; a step past either end
        // leaves the row as it is.
        if (row < 0 && step > 0)
            results->setCurrentRow(0);
        else if (row >= 0 && row + step >= 0 && row + step < results->count())
            results->setCurrentRow(row + step);
    }
    // The result's UserRole holds an absolute node index, so the current result is selected in the
    // tree even when the row did not move.
    if (QListWidgetItem* item = results->currentItem()) Select(item->data(Qt::UserRole).toInt());
}

void ContentsPane::SetDocumentOpen(bool open) {
    tree_->setEnabled(open);
    filter_->setEnabled(open);
    search_->SearchBox()->setEnabled(open);
    search_->GoButton()->setEnabled(open);
}

void ContentsPane::ShowDocumentProperties(const QString& author, const QString& buildDate, const QString& editDate) {
    author_->setText(author);
    buildDate_->setText(buildDate);
    editDate_->setText(editDate);
}

void ContentsPane::ClearDocumentProperties() {
    for (QLineEdit* e : {author_, buildDate_, editDate_}) e->clear();
}

}  // namespace qbx
