/*
 * Paints three bordered panels side by side at the widths in kWidths. Each panel's text is asked
 * of the callback at paint time and recorded in shown_.
 */
#include "StatusPanels.h"

#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace qbx {

StatusPanels::StatusPanels(std::function<QString(int)> text, std::function<bool()> ready, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), ready_(std::move(ready)) {
    setObjectName(QStringLiteral("StatusPanels"));
    setFixedHeight(20);
}

QSize StatusPanels::sizeHint() const { return {kWidths[0] + kWidths[1] + kWidths[2], 20}; }

// The panels' left edges are the sums of the earlier widths: 0, 100 and 250. Panel 2 takes the
// rest of the widget but never less than 282; at a width of 700 it is 450.
QRect StatusPanels::PanelRect(int panel) const {
    int left = 0;
    for (int i = 0; i < panel; ++i) left += kWidths[i];
    const int width = panel == 2 ? std::max(kWidths[2], this->width() - left) : kWidths[panel];
    return {left, 0, width, height()};
}

void StatusPanels::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int panel = 0; panel < 3; ++panel) {
        const QRect r = PanelRect(panel);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -2, -1));
        // Before ready() is true, only the borders are drawn, and shown_ keeps its previous texts.
        if (!ready_()) continue;
        const QString text = text_(panel);
        shown_[panel] = text;
        // The white copy is inset 3 pixels and shifted by (5, 1). The translate by (-1, -1) then
        // puts the real text one pixel up and left of it.
        QRect t = r.adjusted(3, 0, 0, 0).translated(5, 1);
        p.setPen(Qt::white);
        p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        t.translate(-1, -1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
}

}  // namespace qbx
