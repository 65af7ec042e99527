/*
 * Routes each expand gesture through MayExpand, which asks the AllowExpand callback only when a
 * collapsed node with children would open; a refused key, branch-mark click or double click is
 * accepted and goes no further. Focus-in holds the guarded selection model, and moveCursor steps
 * out of rows hidden inside collapsed folders.
 */
#include "ContentsTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include "GuardedSelection.h"

namespace qbx {

bool ContentsTreeView::MayExpand(const QModelIndex& node) {
    // An invalid, open or childless node, or a missing callback, passes without asking, so the
    // callback only ever sees a node that would newly expand.
    if (!node.isValid() || isExpanded(node) || !model()->hasChildren(node) || !AllowExpand) return true;
    return AllowExpand(node);
}

bool ContentsTreeView::OnBranchMark(const QModelIndex& node, const QPoint& pos) const {
    const QRect item = visualRect(node);
    // The branch mark is the indentation-wide strip left of the item: with indentation 20 and the
    // item at x 40, x from 20 to 39 hits.
    return node.isValid() && pos.x() < item.x() && pos.x() >= item.x() - indentation();
}

void ContentsTreeView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool expanding = key == Qt::Key_Right || key == Qt::Key_Plus || key == Qt::Key_Asterisk;
    if (expanding && !MayExpand(currentIndex())) return event->accept();
    QTreeView::keyPressEvent(event);
}

void ContentsTreeView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex node = indexAt(pos);
    if (event->button() == Qt::LeftButton && OnBranchMark(node, pos) && !MayExpand(node)) return event->accept();
    QTreeView::mousePressEvent(event);
}

void ContentsTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex node = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && expandsOnDoubleClick() && !MayExpand(node)) return event->accept();
    QTreeView::mouseDoubleClickEvent(event);
}

// With no current row Qt makes the first one current on focus; that row may
// ask a password whose prompt takes the focus away and gives it back.
void ContentsTreeView::focusInEvent(QFocusEvent* event) {
    auto* guarded = dynamic_cast<GuardedSelectionModel*>(selectionModel());
    if (!guarded) return QTreeView::focusInEvent(event);
    // Held stays true only while the base handler runs and is restored on leaving the scope, even
    // by an exception.
    const QScopedValueRollback hold(guarded->Held, true);
    QTreeView::focusInEvent(event);
}

QModelIndex ContentsTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    QModelIndex shown = current;  // the current row, or the collapsed folder it is hidden in
    // Walking up to the root leaves shown at the outermost collapsed ancestor.
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
        if (!isExpanded(up)) shown = up;
    if (shown != current) {
        if (action == MoveUp || action == MovePrevious) return shown;
        if (action == MoveDown || action == MoveNext) {
            const QModelIndex below = indexBelow(shown);
            // With no row below that folder, the cursor stays on the folder.
            return below.isValid() ? below : shown;
        }
    }
    return QTreeView::moveCursor(action, modifiers);
}

}  // namespace qbx
