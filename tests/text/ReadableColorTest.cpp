// The contrast rule of the reading themes: a text colour too close to the
// page's is moved just far enough to read; the rest stay as authored.
#include <gtest/gtest.h>

#include "text/ReadableColor.h"

namespace qbx {
namespace {

TEST(ReadableColorTest, WcagLuminanceAndContrast) {
    EXPECT_DOUBLE_EQ(RelativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(Qt::white), 1.0);
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);  // the well-known near miss
    EXPECT_NEAR(ContrastRatio(Qt::red, Qt::black), 5.25, 0.01);
}

TEST(ReadableColorTest, ColoursOnThePage) {
    const QColor dark(0x1E, 0x1F, 0x22), sepia(0xF4, 0xEC, 0xD8);
    struct Case {
        const char* what;
        QColor text, page;
        bool kept;
    } cases[] = {
        {"black on dark is lifted", Qt::black, dark, false},
        {"dark blue on dark is lifted", QColor(0, 0, 0x80), dark, false},
        {"mid-grey on dark is adjusted", QColor(0x80, 0x80, 0x80), dark, false},
        {"mid-grey on sepia is adjusted", QColor(0x90, 0x90, 0x90), sepia, false},
        {"white on sepia is darkened", Qt::white, sepia, false},
        {"red on dark stays, it reads", QColor(0xFF, 0x40, 0x40), dark, true},
        {"light grey on dark stays", QColor(0xC0, 0xC0, 0xC0), dark, true},
        {"black on sepia stays", Qt::black, sepia, true},
        {"no page (the light theme): white stays", Qt::white, QColor(), true},
        {"no page (the light theme): yellow stays", Qt::yellow, QColor(), true},
    };
    for (const Case& c : cases) {
        const QColor shown = ReadableOn(c.text, c.page);
        if (c.kept) {
            EXPECT_EQ(shown, c.text) << c.what;
            continue;
        }
        EXPECT_NE(shown, c.text) << c.what;
        const double ratio = ContrastRatio(shown, c.page);
        EXPECT_GE(ratio, kReadableContrast) << c.what;
        EXPECT_LT(ratio, kReadableContrast + 0.3) << c.what << ": moved further than needed";
    }
}

// A hue is kept as far as it can be: dark red on a dark page becomes a
// lighter red, not grey.
TEST(ReadableColorTest, HueSurvives) {
    const QColor shown = ReadableOn(QColor(0x80, 0, 0), QColor(0x1E, 0x1F, 0x22));
    EXPECT_GT(shown.red(), shown.green() + 40);
    EXPECT_GT(shown.red(), shown.blue() + 40);
}

}  // namespace
}  // namespace qbx
