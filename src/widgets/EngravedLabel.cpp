/*
 * Paints a QLabel's text itself rather than leaving it to QLabel. paintEvent fills the contents
 * rect with the palette's Window colour unless Transparent is set, builds text flags from the
 * label's horizontal alignment and the VCenter mode, and hands them to DrawText, which draws the
 * text in the font colour over a white copy shifted by a pixel. Both colours live in the widget's
 * palette (Window and WindowText), so SetColor and SetFontColor repaint through setPalette. For a
 * link label, enterEvent saves the font colour in OldColor and shows AboveColor, and leaveEvent
 * puts OldColor back.
 */
#include "EngravedLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace qbx {

EngravedLabel::EngravedLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

EngravedLabel::EngravedLabel(const QString& text, QWidget* parent) : EngravedLabel(parent) { setText(text); }

void EngravedLabel::SetDrawType(Relief type) {
    drawType_ = type;
    update();
}

void EngravedLabel::SetVCenter(bool on) {
    vCenter_ = on;
    // Keeps QLabel's own wrap setting in step with the single-line flag paintEvent draws with when
    // centred.
    setWordWrap(!on);
    update();
}

QColor EngravedLabel::Color() const { return palette().color(QPalette::Window); }

void EngravedLabel::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor EngravedLabel::FontColor() const { return palette().color(QPalette::WindowText); }

void EngravedLabel::SetFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void EngravedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = contentsRect();
    if (!Transparent) painter.fillRect(r, Color());
    // Only the horizontal bits of the alignment are kept; the vertical placement is chosen from
    // vCenter_ on the next line.
    int flags = Qt::TextExpandTabs | (alignment() & Qt::AlignHorizontal_Mask);
    flags |= vCenter_ ? (Qt::AlignVCenter | Qt::TextSingleLine) : (Qt::AlignTop | Qt::TextWordWrap);
    painter.setClipRect(r);  // a centred line that does not fit is clipped at the edges
    DrawText(painter, r, flags);
    if (hasFocus()) {  // a label that takes the keyboard shows it has it
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void EngravedLabel::DrawText(QPainter& painter, const QRect& rect, int flags) {
    if (ShowAccelChar) flags |= Qt::TextShowMnemonic;  // otherwise "&" is drawn as it is
    painter.setFont(font());
    const QString t = text();
    auto draw = [&](const QColor& color, int dx, int dy) {
        painter.setPen(color);
        painter.drawText(rect.translated(dx, dy), flags, t);
    };
    if (!isEnabled()) {
        // The system grey, not the label's own palette, which carries its font colour.
        draw(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText), 0, 0);
        return;
    }
    switch (drawType_) {
    // Engraved: the white copy sits one pixel down and right of the text, which stays in place.
    case dtLowered:
        draw(Qt::white, 1, 1);
        draw(FontColor(), 0, 0);
        break;
    // Embossed: white at (-1,-1) and text at (1,1), so the two copies are two pixels apart and the
    // text sits one pixel lower and to the right than in the other modes.
    case dtRaised:
        draw(Qt::white, -1, -1);
        draw(FontColor(), 1, 1);
        break;
    case dtNone:
        draw(FontColor(), 0, 0);
        break;
    }
}

void EngravedLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (!LinkType) return;
    setCursor(Qt::PointingHandCursor);
    // Saved here so that leaveEvent can restore the colour the label had before the pointer came
    // over it.
    OldColor = FontColor();
    SetFontColor(AboveColor);
    if (!MouseMoveNoUnderLine) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }
}

void EngravedLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (!LinkType) return;
    unsetCursor();
    SetFontColor(OldColor);
    QFont f = font();
    f.setUnderline(false);  // also a font that was underlined in the design
    setFont(f);
}

void EngravedLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Emitted only for a left-button release inside the label, so pressing and then dragging out
    // of it sends no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace qbx
