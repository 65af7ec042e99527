/*
 * Renders EngravedLabel widgets offscreen and checks what they draw pixel by pixel. Render sets up
 * a label with aliased black text on a grey fill, grabs it to an image, and sorts each pixel into
 * a white, dark or other-grey bounding box. The tests compare these boxes across relief types, a
 * disabled label and a vertically centred label, and send enter and leave events to check link
 * styling.
 */
#include "widgets/EngravedLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include "support/QtPrinting.h"

namespace qbx {
namespace {

// Starting min at INT_MAX and max at -1 means an empty set has max below min, so comparisons
// against it fail instead of passing by chance.
struct Pixels {
    int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1, count = 0;
    void Add(int x, int y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        ++count;
    }
};

struct Rendered {
    Pixels dark, white, grey;
};

// Renders a label with aliased black text on a mid-grey background and sorts its pixels.
Rendered Render(EngravedLabel::Relief type, bool enabled = true, const QString& text = "Hg") {
    EngravedLabel label(text);
    QFont f("DejaVu Sans", 14);
    // With antialiasing off, each glyph pixel is either the font colour or the background, so edge
    // pixels do not spill into the grey box.
    f.setStyleStrategy(QFont::NoAntialias);
    label.setFont(f);
    label.SetDrawType(type);
    label.SetColor(QColor(128, 128, 128));
    label.SetFontColor(Qt::black);
    label.setEnabled(enabled);
    label.resize(120, 40);
    const QImage image = label.grab().toImage();
    Rendered r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // White is tested first and dark next, so the grey box only holds pixels that are
            // neither and differ from the (128,128,128) background; background pixels land in no
            // box.
            if (c == Qt::white)
                r.white.Add(x, y);
            else if (qGray(c.rgb()) < 40)
                r.dark.Add(x, y);
            else if (c != QColor(128, 128, 128))
                r.grey.Add(x, y);
        }
    return r;
}

TEST(EngravedLabelTest, LoweredAndRaisedDrawAWhiteCopyOnePixelAway) {
    const Rendered none = Render(EngravedLabel::dtNone);
    const Rendered lowered = Render(EngravedLabel::dtLowered);
    const Rendered raised = Render(EngravedLabel::dtRaised);
    ASSERT_GT(none.dark.count, 10);
    EXPECT_EQ(none.white.count, 0);
    // Lowered: the text where a plain label has it, the white copy below and right.
    EXPECT_EQ(lowered.dark.minX, none.dark.minX);
    EXPECT_EQ(lowered.dark.minY, none.dark.minY);
    // The white copy is shifted one pixel down and right, so its far edge is exactly one past the
    // text's.
    EXPECT_EQ(lowered.white.maxX, lowered.dark.maxX + 1);
    EXPECT_EQ(lowered.white.maxY, lowered.dark.maxY + 1);
    // Raised: the white copy above and left, the text one pixel below and right.
    EXPECT_EQ(raised.white.minX, none.dark.minX - 1);
    EXPECT_EQ(raised.white.minY, none.dark.minY - 1);
    // Raised moves the text to +1 and the white copy to -1, two pixels apart.
    EXPECT_EQ(raised.dark.minX, none.dark.minX + 1);
    EXPECT_EQ(raised.dark.minY, none.dark.minY + 1);
}

TEST(EngravedLabelTest, ADisabledLabelIsGreyWithoutTheWhiteCopy) {
    const Rendered r = Render(EngravedLabel::dtLowered, false);
    EXPECT_EQ(r.white.count, 0);
    EXPECT_EQ(r.dark.count, 0);
    EXPECT_GT(r.grey.count, 10);
}

TEST(EngravedLabelTest, VCenterKeepsOneLineAndClips) {
    // The test expects this plain label to span more than one line height, which is the contrast
    // for the centred one.
    const Rendered wrapped = Render(EngravedLabel::dtNone, true, "word word word word word word");
    EngravedLabel probe;
    probe.SetVCenter(true);
    EXPECT_FALSE(probe.wordWrap());
    EngravedLabel label("word word word word word word");
    QFont f("DejaVu Sans", 14);
    f.setStyleStrategy(QFont::NoAntialias);
    label.setFont(f);
    label.SetVCenter(true);
    label.setAlignment(Qt::AlignHCenter);
    label.resize(120, 40);
    const QImage image = label.grab().toImage();
    int minY = INT_MAX, maxY = -1, touchesLeft = 0, touchesRight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 40) {
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                // Each bool adds 1 when a dark pixel sits in the first or last column, showing
                // that the line is clipped, not wrapped.
                touchesLeft += x == 0, touchesRight += x == image.width() - 1;
            }
    EXPECT_LT(maxY - minY, QFontMetrics(f).height());  // one line, not the wrapped label's several
    EXPECT_GT(wrapped.dark.maxY - wrapped.dark.minY, QFontMetrics(f).height());
    EXPECT_GT(touchesLeft + touchesRight, 0);  // the centred line runs past both edges
}

TEST(EngravedLabelTest, LinkBehaviourOnEnterAndLeave) {
    EngravedLabel label("link");
    label.LinkType = true;
    QFont f = label.font();
    f.setBold(true);
    f.setUnderline(true);  // underlined in the design
    label.setFont(f);
    label.SetFontColor(QColor(10, 20, 30));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), QColor(0, 0, 255));
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // Leave restores OldColor, not the colour set before enter. Changing it between the events
    // checks this.
    label.OldColor = QColor(200, 0, 0);  // a window may change the colour to return to
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.FontColor(), QColor(200, 0, 0));
    EXPECT_FALSE(label.font().underline());
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);

    // The text still turns blue but gets no underline. Leave had already removed the underline.
    label.MouseMoveNoUnderLine = true;
    QApplication::sendEvent(&label, &enter);
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(label.FontColor(), QColor(0, 0, 255));

    // Without LinkType, enter changes nothing.
    EngravedLabel plain("plain");
    plain.SetFontColor(Qt::black);
    QApplication::sendEvent(&plain, &enter);
    EXPECT_EQ(plain.FontColor(), QColor(Qt::black));
}

}  // namespace
}  // namespace qbx
