// Read-book mode, with the timer driven by hand.
#include <gtest/gtest.h>

#include <QTest>

#include <QScreen>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "readbook/ReadBookWindow.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

constexpr QSize kScreen(800, 600);
const QColor kBack(0, 0, 0x40);
constexpr ColumnKind kKinds[] = {ColumnKind::Windows, ColumnKind::Widget};

const char* KindName(ColumnKind kind) { return kind == ColumnKind::Windows ? "windows" : "widget"; }

// The text column: below the control bar, left of the scroll bar, in what the frame leaves of the screen.
QRect ColumnOf(const QWidget& slider) { return QRect(0, 33, slider.width() - 16, slider.height() - 33); }

// What the window shows, one pixel per window coordinate also on a scaled screen.
QImage Logical(const QImage& shown) {
    QImage image = shown.scaled((QSizeF(shown.size()) / shown.devicePixelRatio()).toSize());
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

// What the window's own backing store holds, as the screen gets it.
QImage BackingStore(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

class ReadBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->Preferences().SliderFont = {kClWhite, 0, "DejaVu Sans", 20, 0};
        form->Preferences().SliderBackColor = 0x400000;  // dark blue: never-painted memory would show black
        form->Preferences().LineColor = kClRed;
    }
    void TearDown() override { form.reset(); }
    static QString Long(int lines) {
        QStringList l;
        for (int i = 0; i < lines; ++i) l << QString("line %1").arg(i);
        return l.join('\n');
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST(WrapLinesTest, LinesFitTheWidthAndNoEmptyLastLine) {
    QFont f("DejaVu Sans", 12);
    const QStringList lines =
        WrapLines(QString(40, 'x').replace(QRegularExpression("(x{8})"), "\\1 ") + "\nnext\n", f, 200);
    ASSERT_GE(lines.size(), 3);
    for (const QString& l : lines) EXPECT_LE(QFontMetrics(f).horizontalAdvance(l.trimmed()), 200);
    EXPECT_EQ(lines.last(), "next");
}

TEST_F(ReadBookTest, AShortTextAQuarterDownThenGuideLinesOnly) {
    ReadBookWindow slider(QString::fromUtf8("one short line 床前明月光"), form->Preferences(), kScreen);
    slider.show();
    EXPECT_EQ(slider.TopLine(), 0);
    EXPECT_EQ(slider.FirstSlotY(), 150);
    EXPECT_EQ(slider.Lines().size(), 1);
    const QImage page = Logical(slider.Shown());
    if (const QString out = qEnvironmentVariable("QBX_SCREENSHOT_DIR"); !out.isEmpty())
        page.save(out + "/readbook.png");
    auto red = [&](int y) {
        for (int x = slider.Margin(); x < slider.Margin() + 20; ++x)
            if (page.pixelColor(x, y) == QColor(255, 0, 0)) return true;
        return false;
    };
    const int guide1 = slider.SlotY(1) + slider.TextHeight() + 4;
    EXPECT_TRUE(red(guide1));
    EXPECT_TRUE(red(slider.SlotY(3) + slider.TextHeight() + 4));  // after the end of the text too
    int whitePixels = 0;
    for (int y = slider.SlotY(1); y < slider.SlotY(1) + slider.TextHeight(); ++y)
        for (int x = slider.Margin(); x < slider.Margin() + 200; ++x) whitePixels += qGray(page.pixel(x, y)) > 200;
    EXPECT_GT(whitePixels, 20);  // the line is drawn in its slot
}

TEST_F(ReadBookTest, TicksScrollOnePixelAndMoveToTheNextLine) {
    ReadBookWindow slider(Long(100), form->Preferences(), kScreen);
    slider.show();
    const int y = slider.FirstSlotY();
    slider.Tick();
    EXPECT_EQ(slider.FirstSlotY(), y - 1);
    for (int i = 0; i < y + slider.TextHeight() + 10; ++i) slider.Tick();
    EXPECT_EQ(slider.TopLine(), 1);
    EXPECT_EQ(slider.LineScrollBar()->value(), 1);
}

// Ticks draw only what comes into view; after any number of them, including
// enough to run the column out of rows, the page must look as if drawn anew.
TEST_F(ReadBookTest, TickedPageLooksLikeThePageDrawnAnew) {
    for (const ColumnKind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        ReadBookWindow slider(Long(200), form->Preferences(), kScreen, nullptr, kind);
        slider.show();
        const int step = slider.TextHeight() + 10;
        for (const int ticks : {1, step - 1, step, 3 * step + 5, kScreen.height() - 20, 2 * kScreen.height() + 7}) {
            SCOPED_TRACE(ticks);
            for (int i = 0; i < ticks; ++i) slider.Tick();
            const QImage ticked = slider.Shown();
            slider.DrawPage();
            EXPECT_EQ(ticked, slider.Shown());
        }
    }
}

// The column as windows and as a widget shows the very same pixels, at the
// screen's own resolution.
TEST_F(ReadBookTest, BothKindsShowTheSamePage) {
    ReadBookWindow windows(Long(100), form->Preferences(), kScreen, nullptr, ColumnKind::Windows);
    ReadBookWindow widget(Long(100), form->Preferences(), kScreen, nullptr, ColumnKind::Widget);
    windows.show();
    widget.show();
    for (int i = 0; i < 150; ++i) {
        windows.Tick();
        widget.Tick();
    }
    EXPECT_EQ(windows.Shown().convertToFormat(QImage::Format_RGB32),
              widget.Shown().convertToFormat(QImage::Format_RGB32));
}

// One tick moves everything below the control bar up one pixel; the row that
// comes into view is background while no new slot is wholly in view.
TEST_F(ReadBookTest, ATickMovesTheColumnUpOnePixel) {
    for (const ColumnKind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        ReadBookWindow slider(Long(100), form->Preferences(), kScreen, nullptr, kind);
        slider.show();
        const int step = slider.TextHeight() + 10;
        const QRect column = ColumnOf(slider);
        for (const int ticks : {5, column.height() + 5}) {  // the second after the column started again
            SCOPED_TRACE(ticks);
            slider.DrawPage();
            for (int i = 0; i < ticks; ++i) slider.Tick();
            while ((slider.height() - slider.FirstSlotY() + 1) % step == 0) slider.Tick();  // no new slot next
            const QImage before = Logical(slider.Shown());
            slider.Tick();
            const QImage after = Logical(slider.Shown());
            EXPECT_EQ(after.copy(column.adjusted(0, 0, 0, -1)), before.copy(column.adjusted(0, 1, 0, 0)));
            const QImage bottom = after.copy(column.left(), column.bottom(), column.width(), 1);
            for (int x = 0; x < bottom.width(); ++x) ASSERT_EQ(bottom.pixelColor(x, 0), kBack) << x;
        }
    }
}

// Where the column is a widget, QWidget::scroll moves the pixels on screen;
// they must stay what the column's picture says.
TEST_F(ReadBookTest, AScrolledWidgetColumnShowsItsPicture) {
    ReadBookWindow slider(Long(100), form->Preferences(), kScreen, nullptr, ColumnKind::Widget);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    const QRect column = ColumnOf(slider);
    for (const int ticks : {5, 100, column.height() + 40}) {
        SCOPED_TRACE(ticks);
        for (int i = 0; i < ticks; ++i) {
            slider.Tick();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(BackingStore(slider).copy(column), slider.Shown().convertToFormat(QImage::Format_RGB32).copy(column));
    }
}

// The column scrolls beneath the control bar: what reaches the screen keeps the bar whole.
TEST_F(ReadBookTest, ScrollingLeavesTheControlBarIntact) {
    for (const ColumnKind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        ReadBookWindow slider(Long(100), form->Preferences(), kScreen, nullptr, kind);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        const QRect bar = slider.ControlBar()->geometry();
        const QImage before = BackingStore(slider).copy(bar);
        for (int i = 0; i < 60; ++i) {
            slider.Tick();
            QCoreApplication::processEvents();
        }
        const QImage after = BackingStore(slider).copy(bar);
        // Styles may shade a button by a level or two as it settles; moved text would differ far more.
        int changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                changed += std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y))) > 16;
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(ReadBookTest, KeysAndTheirLimits) {
    ReadBookWindow slider(Long(30), form->Preferences(), kScreen);
    slider.show();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &up);
    EXPECT_EQ(slider.TopLine(), 0);
    EXPECT_EQ(slider.FirstSlotY(), 150);  // at 0: nothing at all
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &down);
    EXPECT_EQ(slider.TopLine(), slider.Slots());
    EXPECT_EQ(slider.FirstSlotY(), 33 + 10);
    slider.Jump(28);
    const int shownFrom = slider.LineScrollBar()->value();
    QCoreApplication::sendEvent(&slider, &down);  // beyond the end: the top line is the count,
    EXPECT_EQ(slider.TopLine(), 30);
    EXPECT_EQ(slider.LineScrollBar()->value(), shownFrom);  // the page and the scroll bar stay
    QCoreApplication::sendEvent(&slider, &up);              // the next drawing starts from there
    EXPECT_EQ(slider.TopLine(), 29);
}

// The window takes every key itself, whichever control the mouse used last:
// the paging keys act, Escape leaves, and all others do nothing.
TEST_F(ReadBookTest, TheWindowTakesEveryKey) {
    ReadBookWindow slider(Long(30), form->Preferences(), kScreen);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&slider));
    QTest::mouseClick(slider.PlayButton(), Qt::LeftButton);  // paused with the mouse
    ASSERT_TRUE(slider.PlayButton()->isChecked());
    QTest::mouseClick(slider.MouseControlBox(), Qt::LeftButton);
    auto press = [](int key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, static_cast<Qt::Key>(key));
    };
    press(Qt::Key_Down);
    EXPECT_EQ(slider.TopLine(), 1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(slider.TopLine(), 1 + slider.Slots());
    press(Qt::Key_PageUp);
    press(Qt::Key_Up);
    EXPECT_EQ(slider.TopLine(), 0);
    for (const int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Right, Qt::Key_A}) {
        SCOPED_TRACE(key);
        press(key);
        EXPECT_EQ(slider.TopLine(), 0);
        EXPECT_TRUE(slider.PlayButton()->isChecked());
        EXPECT_TRUE(slider.isVisible());
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(slider.isVisible());
}

// The window, its frame included, covers the screen, so the scroll bar's
// lower arrow and the last guide line are on it.
TEST_F(ReadBookTest, TheFrameIncludedTheWindowCoversTheScreen) {
    ReadBookWindow slider(Long(30), form->Preferences(), kScreen);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    EXPECT_EQ(slider.frameGeometry(), QRect(QPoint(0, 0), kScreen));
    EXPECT_TRUE(slider.rect().contains(slider.LineScrollBar()->geometry()));
    EXPECT_EQ(slider.LineScrollBar()->geometry().bottom(), slider.height() - 1);
    EXPECT_EQ(slider.ControlBar()->width(), slider.width());
}

// The pointer moving all the time over the page, with mouse control on,
// must not hold the text still: time passes and the text scrolls.
TEST_F(ReadBookTest, TheTextScrollsWhileThePointerMoves) {
    form->Preferences().MouseControl = true;
    ReadBookWindow slider(Long(100), form->Preferences(), kScreen);
    slider.show();
    const int startY = slider.FirstSlotY();
    QTimer mover;
    int step = 0;
    QObject::connect(&mover, &QTimer::timeout, &slider, [&] {
        // Half-way down: a 31 ms interval, moved every 10 ms a pixel to the side.
        const QPointF at(100 + (++step % 2), 343);
        QMouseEvent move(QEvent::MouseMove, at, slider.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &move);
    });
    mover.start(10);
    QTest::qWait(600);
    mover.stop();
    EXPECT_EQ(slider.SpeedSlider()->value(), 31);
    EXPECT_GT(step, 20);
    EXPECT_LT(slider.FirstSlotY(), startY - 5) << "the text did not scroll while the pointer moved";
}

TEST_F(ReadBookTest, MouseHeightRightEdgeAndTheWheel) {
    form->Preferences().MouseControl = true;
    ReadBookWindow slider(Long(30), form->Preferences(), kScreen);
    slider.show();
    slider.PointerMoved(QPoint(100, 0));  // top: 71, clamped to the slowest
    EXPECT_EQ(slider.SpeedSlider()->value(), 70);
    slider.PointerMoved(QPoint(100, 599));
    EXPECT_EQ(slider.SpeedSlider()->value(), 1);
    slider.PointerMoved(QPoint(790, 300));  // the right edge pauses
    EXPECT_FALSE(slider.TimerActive());
    EXPECT_FALSE(slider.PlayButton()->isChecked());
    slider.PointerMoved(QPoint(100, 300));
    EXPECT_TRUE(slider.TimerActive());
    slider.PlayButton()->click();  // paused by the button: the pointer does not resume it
    slider.PointerMoved(QPoint(790, 300));
    slider.PointerMoved(QPoint(100, 300));
    EXPECT_FALSE(slider.TimerActive());

    slider.WheelTurned(-120);  // the first wheel event does nothing
    EXPECT_EQ(slider.TopLine(), 0);
    slider.WheelTurned(-120);  // the second acts
    EXPECT_EQ(slider.TopLine(), 1);
    slider.WheelTurned(-120);
    slider.WheelTurned(-120);
    EXPECT_EQ(slider.TopLine(), 1);
    slider.WheelTurned(-120);  // then every third
    EXPECT_EQ(slider.TopLine(), 2);
}

TEST_F(ReadBookTest, TheCommandAndTheSettingsKeptAcrossARestart) {
    QAction* action = form->Action("SliderAction");
    RichEdit(*form)->clear();
    form->Article().ReadAsBook(form->Preferences());  // no text: no window
    EXPECT_TRUE(script.asked.empty());
    RichEdit(*form)->setPlainText("some text to read");
    script.dialogs.push_back([](QDialog* d) {
        auto* s = static_cast<ReadBookWindow*>(d);
        s->MouseControlBox()->setChecked(false);
        s->SpeedSlider()->setValue(33);
        s->CloseButton()->click();
        return QDialog::Accepted;
    });
    form->Article().ReadAsBook(form->Preferences());
    EXPECT_FALSE(action->isChecked());
    form->close();
    form.reset();
    MainWindow again(dir.filePath("qbx.ini"));
    EXPECT_FALSE(again.Preferences().MouseControl);
    EXPECT_EQ(again.Preferences().PlaySpeed, 33);
}

}  // namespace
}  // namespace qbx
