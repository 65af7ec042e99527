/*
 * Draws each contents-tree icon as a 16-pixel pixmap chosen by its kind and caches the result by
 * kind and bookmark flag, so each combination is painted once per run.
 */
#include "TreeIcons.h"

#include "document/QbxFormat.h"
#include "shell/Desktop.h"

#include <QHash>
#include <QPainter>

namespace qbx {

namespace {

// Half-pixel coordinates put one-pixel pen lines on pixel centres, which keeps them sharp under
// antialiasing.
QPixmap Draw(int32_t kind) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case kFolderIcon:
        g.setPen(QColor(160, 120, 20));
        g.setBrush(QColor(240, 200, 80));
        g.drawRect(QRectF(1.5, 4.5, 13, 9));
        g.drawRect(QRectF(1.5, 2.5, 6, 2));
        break;
    case kPageIcon:  // a globe
        g.setPen(QColor(30, 80, 160));
        g.setBrush(QColor(120, 170, 230));
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        g.drawEllipse(QRectF(5.5, 1.5, 5, 13));
        break;
    case kRecycleBinIcon:
    case kRecycleBinIconAlso:
        g.setPen(QColor(90, 90, 90));
        g.setBrush(QColor(190, 190, 190));
        g.drawRect(QRectF(3.5, 4.5, 9, 10));
        g.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
        g.drawLine(QPointF(6.5, 6), QPointF(6.5, 13));
        g.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
        break;
    // Any index without its own case falls here, so unknown kinds get the page picture.
    default:  // text and anything else: a page
        g.setPen(QColor(100, 100, 100));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(3.5, 1.5, 9, 13));
        // Three ruled lines, at y 5.5, 8.5 and 11.5.
        for (int y = 5; y <= 11; y += 3) g.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
        break;
    }
    return p;
}

}  // namespace

QIcon TreeIcon(int32_t iconIndex, bool bookmarked) {
    static QHash<qint64, QIcon> cache;
    // The icon index is shifted left one bit and the flag fills the low bit: index 2 gives key 4
    // unmarked and 5 bookmarked. A qint64 keeps negative indexes distinct too.
    const qint64 key = (static_cast<qint64>(iconIndex) << 1) | (bookmarked ? 1 : 0);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QPixmap p = Draw(iconIndex);
    if (bookmarked) {  // a red flag in the corner
        // The flag is painted onto the pixmap Draw just made, so the cached unmarked icon is
        // untouched.
        QPainter g(&p);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(210, 30, 30));
        g.drawPolygon(QPolygonF({QPointF(9, 9), QPointF(16, 11.5), QPointF(9, 14)}));
        g.setPen(QColor(60, 60, 60));
        g.drawLine(QPointF(9, 8), QPointF(9, 16));
    }
    // insert returns an iterator to the stored icon, which is returned by value.
    return *cache.insert(key, QIcon(p));
}

}  // namespace qbx
