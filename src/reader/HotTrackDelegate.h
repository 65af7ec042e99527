// Item painting with hot tracking: the item under the pointer gets a light
// tint of the selection colour, whatever the style draws for hovering.
#pragma once

#include <QPainter>
#include <QStyledItemDelegate>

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

}  // namespace qbx
