/*
 * Paints the rows of an item view, with the part of the text that matches the filter drawn on the
 * find colour. Rows whose data has no value for the match role are painted by HotTrackDelegate as
 * usual. For a marked row the style draws the background, selection and icon with the text
 * cleared. A QTextLayout then draws the text alone, with the match range formatted, clipped to the
 * style's text rectangle.
 */
#include "MatchHighlightDelegate.h"

#include <QApplication>
#include <QTextLayout>

namespace qbx {

void MatchHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QVariant match = index.data(matchRole_);
    if (!match.isValid()) return HotTrackDelegate::paint(painter, option, index);
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();  // the style draws the row and icon, the text comes below
    // Unselected rows under the mouse get a faint Highlight tint (alpha 48 of 255) before the
    // style paints over it.
    if ((item.state & QStyle::State_MouseOver) && !(item.state & QStyle::State_Selected)) {
        QColor hot = item.palette.color(QPalette::Highlight);
        hot.setAlpha(48);
        painter->fillRect(item.rect, hot);
    }
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // The text starts one pixel past the focus frame's margin, to the right of where the style
    // puts item text.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                           .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1, 0, 0, 0);
    // x is the start of the match and y its length; both count characters of the item's text.
    const QPoint range = match.toPoint();
    QTextCharFormat found;
    found.setBackground(QColor(255, 230, 90));  // the find colour of text views
    found.setForeground(QColor(Qt::black));
    QTextLayout layout(text, item.font);
    layout.setFormats({{range.x(), range.y(), found}});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A very wide line keeps the layout on one line, so a long title is cut by the clip instead of
    // wrapping.
    line.setLineWidth(1e6);
    layout.endLayout();
    painter->save();
    painter->setClipRect(area);
    painter->setPen(
        item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The line is centred in height: a 20-pixel area with a 14-pixel line starts 3 pixels below
    // the top.
    layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - line.height()) / 2));
    painter->restore();
}

}  // namespace qbx
