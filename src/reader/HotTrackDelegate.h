// Hot tracking on item views: the item under the pointer gets a light tint
// of the selection colour, whatever the style draws for hovering; in lists
// that track the selection too, resting the pointer on an item selects it.
#pragma once

#include <QPainter>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace qbx {

class HotTrackDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if ((option.state & QStyle::State_MouseOver) && !(option.state & QStyle::State_Selected)) {
            QColor hot = option.palette.color(QPalette::Highlight);
            hot.setAlpha(48);
            painter->fillRect(option.rect, hot);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// How long the pointer rests on an item before a tracking list selects it
// (the desktop's usual hover time).
constexpr int kHoverSelectMs = 400;

// Tints the item under the pointer of `view`; with `selectOnRest` the item
// the pointer rests on (no button or Ctrl/Shift held) becomes the selection.
void EnableHotTracking(QAbstractItemView* view, bool selectOnRest);

}  // namespace qbx
