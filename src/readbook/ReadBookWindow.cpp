#include "ReadBookWindow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cmath>

#include "settings/Localization.h"
#include "settings/ViewLook.h"

namespace qbx {
namespace {

constexpr int kBarHeight = 33;

// Halves go to the even neighbour.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

QStringList WrapLines(const QString& text, const QFont& font, int width) {
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setPlainText(text);
    doc.setTextWidth(width);
    (void)doc.size();  // lays the document out
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        const QString t = b.text();
        if (!layout || layout->lineCount() == 0) {
            lines << QString();
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << t.mid(line.textStart(), line.textLength());
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

ReadBookWindow::ReadBookWindow(const QString& text, Settings& settings, const QSize& screen, QWidget* parent,
                               std::optional<ColumnKind> kind)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      settings_(settings),
      screen_(screen),
      kind_(kind.value_or(ColumnKindFor(QGuiApplication::platformName()))) {
    setObjectName(QStringLiteral("SliderForm"));
    setWindowTitle(QStringLiteral("读书模式"));
    controlBar_ = new QWidget(this);
    controlBar_->setObjectName(QStringLiteral("ControlBar1"));
    controlBar_->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(controlBar_);
    bar->setContentsMargins(4, 2, 4, 2);
    playButton_ = new QToolButton(controlBar_);
    playButton_->setObjectName(QStringLiteral("PlayToolButton"));
    playButton_->setCheckable(true);
    playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    playButton_->setFixedSize(25, 23);
    playButton_->setFocusPolicy(Qt::NoFocus);  // the window takes every key itself
    mouseControlBox_ = new QCheckBox(QStringLiteral("鼠标控制(&M)"), controlBar_);
    mouseControlBox_->setObjectName(QStringLiteral("MouseControl"));
    mouseControlBox_->setFocusPolicy(Qt::NoFocus);
    speedSlider_ = new QSlider(Qt::Horizontal, controlBar_);
    speedSlider_->setObjectName(QStringLiteral("TrackBar1"));
    speedSlider_->setRange(1, 70);
    speedSlider_->setFocusPolicy(Qt::NoFocus);
    speedSlider_->setFixedWidth(200);
    closeButton_ = new QPushButton(QStringLiteral("关闭(&C)"), controlBar_);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(playButton_);
    bar->addWidget(mouseControlBox_);
    bar->addWidget(speedSlider_);
    bar->addStretch();
    bar->addWidget(closeButton_);
    lineScrollBar_ = new QScrollBar(Qt::Vertical, this);
    lineScrollBar_->setObjectName(QStringLiteral("SliderScrollbar"));
    lineScrollBar_->setFocusPolicy(Qt::NoFocus);
    timer_ = new QTimer(this);
    ApplyLanguage(this);

    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    // Creation: the screen's size, the settings' font and colours and speed.
    font_ = FontFromRecord(settings.SliderFont);
    textColor_ = QColorFromStored(settings.SliderFont.Color);
    back_ = QColorFromStored(settings.SliderBackColor);
    lineColor_ = QColorFromStored(settings.LineColor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    mouseControlBox_->setChecked(settings.MouseControl);
    speedSlider_->setValue(settings.PlaySpeed);

    // Showing: the text column and the slots.
    // A page margin beyond the usual narrows the column; a line spacing above
    // single adds its part of the text's height between the slots.
    const int extraMargin = std::max(0, settings.PageMargin - 4);
    const int editorWidth = std::max(1, Round(screen.width() * 0.9) - 2 * extraMargin);
    const QFontMetrics fm(font_);
    const int ones = std::max(1, editorWidth / std::max(1, fm.horizontalAdvance(u'1')));
    margin_ = Round((screen.width() - fm.horizontalAdvance(QString(ones, u'1'))) / 2.0);
    textHeight_ = fm.size(0, QStringLiteral("哈，")).height();
    spacing_ = 10 + textHeight_ * (std::clamp(settings.LineSpacing, 100, 200) - 100) / 100;
    slots_ = (screen.height() - kBarHeight - 10) / (textHeight_ + spacing_);
    lines_ = WrapLines(text, font_, editorWidth);
    lineScrollBar_->setMaximum(static_cast<int>(lines_.size()));
    lineScrollBar_->setPageStep(2 * slots_ / 3);
    firstSlotY_ = Round(screen.height() / 4.0);
    connect(timer_, &QTimer::timeout, this, &ReadBookWindow::Tick);
    timer_->start(speedSlider_->value());
    connect(playButton_, &QToolButton::clicked, this, &ReadBookWindow::PlayOrPause);
    connect(speedSlider_, &QSlider::valueChanged, this, [this](int v) { SetInterval(v); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(lineScrollBar_, &QScrollBar::actionTriggered, this, [this] {
        topLine_ = lineScrollBar_->sliderPosition();
        firstSlotY_ = kBarHeight + 10;
        DrawPage();
    });
    // The text column's windows are children of the dialog's own; create()
    // makes that without marking the dialog native, which winId() would,
    // turning every widget of the main window native.
    create();
    FitToScreen();
    PlaceParts();
}

ReadBookWindow::~ReadBookWindow() = default;

int ReadBookWindow::Interval() const { return pausedByPointer_ ? 0 : timer_->interval(); }
bool ReadBookWindow::TimerActive() const { return timer_->isActive() && !pausedByPointer_; }

// The window, frame included, covers the screen. The window system tells the
// frame's size once it has the window, and again when it decorates it.
void ReadBookWindow::FitToScreen() {
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (fittedFrame_ == frame) return;
    fittedFrame_ = frame;
    const QRect inside = QRect(QPoint(0, 0), screen_).marginsRemoved(frame);
    setFixedSize(inside.size());
    setGeometry(inside);
}

// The control bar along the top, the scroll bar along the right edge and the
// text column between them fill what the frame leaves of the screen.
void ReadBookWindow::PlaceParts() {
    controlBar_->setGeometry(0, 0, width(), kBarHeight);
    lineScrollBar_->setGeometry(width() - 16, kBarHeight, 16, height() - kBarHeight);
    const QRect area(0, kBarHeight, width() - 16, height() - kBarHeight);
    if (column_ && column_->Area() == area) return;
    column_ = std::make_unique<ReadBookColumn>(this, area, back_, kind_);
    if (isVisible()) DrawPage();
}

void ReadBookWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (column_) PlaceParts();
}

void ReadBookWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    FitToScreen();
}

int ReadBookWindow::SlotY(int slot) const { return (textHeight_ + spacing_) * (slot - 1) + firstSlotY_; }

QRect ReadBookWindow::SlotRect(int slot) const { return QRect(0, SlotY(slot), width(), textHeight_ + spacing_); }

int ReadBookWindow::LastWholeSlot() const { return (height() - firstSlotY_) / (spacing_ + textHeight_); }

void ReadBookWindow::DrawSlot(QPainter& p, int slot) const {
    const int y = SlotY(slot);
    const int line = topLine_ + slot - 1;
    if (line >= 0 && line < lines_.size()) {
        p.setPen(textColor_);
        p.drawText(QRect(margin_, y, width() - margin_, textHeight_), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   lines_[line]);
    }
    p.setPen(lineColor_);
    p.drawLine(margin_ - 8, y + textHeight_ + 4, width() - margin_ + 8, y + textHeight_ + 4);
}

// Every slot wholly above the bottom edge; slots reaching above the column are cut by it.
void ReadBookWindow::DrawPage() {
    const int last = LastWholeSlot();
    column_->Restart([&](QPainter& p) {
        p.setFont(font_);
        for (int slot = 1; slot <= last; ++slot) DrawSlot(p, slot);
    });
    drawnLine_ = topLine_ + last - 1;
}

// Outside the text column there is only the background.
void ReadBookWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), back_);
}

void ReadBookWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitToScreen();
    DrawPage();
}

void ReadBookWindow::Tick() {
    const bool moved = column_->ScrollUp();  // the column moves up one pixel
    --firstSlotY_;
    if (firstSlotY_ + spacing_ + textHeight_ <= 0) {
        firstSlotY_ = 0;
        ++topLine_;
        lineScrollBar_->setValue(topLine_);
    }
    if (!moved) {
        DrawPage();  // the column ran out of rows below the visible part
        return;
    }
    // A line is drawn once, when its whole slot has come into view at the bottom.
    const int k = LastWholeSlot();
    if (topLine_ + k - 1 == drawnLine_) return;
    drawnLine_ = topLine_ + k - 1;
    const QRect slot = SlotRect(k);
    column_->Paint(slot, [&](QPainter& p) {
        p.fillRect(slot, back_);
        p.setFont(font_);
        DrawSlot(p, k);
    });
}

void ReadBookWindow::Jump(int newTopLine) {
    topLine_ = std::max(0, newTopLine);
    firstSlotY_ = kBarHeight + 10;
    lineScrollBar_->setValue(topLine_);
    DrawPage();
}

QImage ReadBookWindow::Shown() const {
    QImage picture = const_cast<ReadBookWindow*>(this)->grab().toImage();
    QPainter p(&picture);
    p.drawImage(column_->Area().topLeft(), column_->Shown());
    return picture;
}

void ReadBookWindow::SetInterval(int ms) {
    // Setting a running timer's interval restarts it, even to the same value:
    // a pointer moving all the time would hold the text still.
    if (timer_->interval() != ms) timer_->setInterval(ms);  // never restarts a timer the button stopped
}

void ReadBookWindow::PlayOrPause() {
    if (playButton_->isChecked()) {
        playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        timer_->stop();
    } else {
        playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        timer_->start(speedSlider_->value());
    }
}

void ReadBookWindow::PointerMoved(const QPoint& pos) {
    if (mouseControlBox_->isChecked()) {
        // Measured on the window's outer height, as the window stands for the screen.
        const int interval = Round(static_cast<double>(screen_.height() - pos.y()) / screen_.height() * 70) + 1;
        speedSlider_->setValue(interval);  // clamped to 1..70
        SetInterval(speedSlider_->value());
    }
    // The right edge pauses until the pointer comes back; the button stays as it is.
    const bool right = pos.x() > screen_.width() * 0.96;
    if (right != pausedByPointer_) {
        pausedByPointer_ = right;
        if (playButton_->isChecked()) return;
        if (right)
            timer_->stop();
        else
            timer_->start(speedSlider_->value());
    }
}

void ReadBookWindow::mouseMoveEvent(QMouseEvent* event) { PointerMoved(event->position().toPoint()); }

// Every key comes here: no control takes the focus. The four paging keys and
// Escape act; all others do nothing.
void ReadBookWindow::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(lines_.size());
    auto jump = [&](int target) {
        if (target > count) {
            topLine_ = count;  // beyond the end: the page on screen stays until the next drawing
            return;
        }
        Jump(target);
    };
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (topLine_ > 0) jump(std::max(0, topLine_ - slots_));
        break;
    case Qt::Key_PageDown:
        jump(topLine_ + slots_);
        break;
    case Qt::Key_Up:
        if (topLine_ > 0) jump(topLine_ - 1);
        break;
    case Qt::Key_Down:
        jump(topLine_ + 1);
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        break;  // every key is consumed
    }
}

void ReadBookWindow::WheelTurned(int delta) {
    if (++wheelCounter_ % 3 != 0) return;
    const int count = static_cast<int>(lines_.size());
    if (delta < 0) {
        if (topLine_ + 1 <= count)
            Jump(topLine_ + 1);
        else
            topLine_ = count;
    } else if (topLine_ - 1 < 0) {
        topLine_ = 0;  // nothing is redrawn
    } else {
        Jump(topLine_ - 1);
    }
}

void ReadBookWindow::wheelEvent(QWheelEvent* event) { WheelTurned(event->angleDelta().y()); }

void ReadBookWindow::done(int result) {
    settings_.MouseControl = mouseControlBox_->isChecked();
    settings_.PlaySpeed = speedSlider_->value();
    timer_->stop();
    QDialog::done(result);
}

}  // namespace qbx
