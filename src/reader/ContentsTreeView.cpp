#include "ContentsTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qbx {

bool ContentsTreeView::MayExpand(const QModelIndex& node) {
    if (!node.isValid() || isExpanded(node) || !model()->hasChildren(node) || !AllowExpand) return true;
    return AllowExpand(node);
}

bool ContentsTreeView::OnBranchMark(const QModelIndex& node, const QPoint& pos) const {
    const QRect item = visualRect(node);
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

}  // namespace qbx
