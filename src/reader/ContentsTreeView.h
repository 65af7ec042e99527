// The contents tree's view: a user's gesture that would expand a node (a
// click on its branch mark, a double click, Right, + or *) first asks
// whether it may, so a protected node's children never show behind its
// password prompt. Getting the focus makes no node current: only the user's
// choice does, so a prompt that takes the focus and gives it back does not
// start again.
#pragma once

#include <QTreeView>
#include <functional>

namespace qbx {

class ContentsTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Asked with the collapsed node about to expand; false keeps it collapsed.
    std::function<bool(const QModelIndex&)> AllowExpand;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // From a node hidden in a collapsed folder (chosen by Previous, Next or a
    // bookmark), Up goes to that folder and Down to the row after it.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // False when `node` would expand and may not.
    bool MayExpand(const QModelIndex& node);
    bool OnBranchMark(const QModelIndex& node, const QPoint& pos) const;
};

}  // namespace qbx
