#include "widgets/FontColorDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTest>

#include "settings/Messages.h"

namespace qbx {
namespace {

TEST(FontColorDialogTest, StartsFromThePresetAndKeepsTheFontPageInside) {
    QFont preset("DejaVu Sans", 15);
    preset.setBold(true);
    FontColorDialog dialog(preset, QColor(10, 20, 30));
    EXPECT_EQ(dialog.SelectedFont().pointSize(), 15);
    EXPECT_TRUE(dialog.SelectedFont().bold());
    EXPECT_EQ(dialog.SelectedColor(), QColor(10, 20, 30));

    // One row of OK/Cancel: the embedded font page brings no buttons or window of its own.
    EXPECT_EQ(dialog.findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly).size(), 1);
    auto* page = dialog.findChild<QFontDialog*>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isWindow());

    dialog.SetColor(QColor(Qt::green));
    dialog.show();
    dialog.setResult(-1);  // a result no key gives: Escape must set Rejected itself
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.SelectedColor(), QColor(Qt::green));
}

// The dialog's own texts come from the message table: Chinese in a Chinese window.
TEST(FontColorDialogTest, ItsOwnTextsFollowTheMessageTable) {
    ResetMessageTable();
    FontColorDialog dialog(QFont(), Qt::black);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("字体"));
    QStringList buttons;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("颜色(&C)..."))) << buttons.join(", ").toStdString();
}

}  // namespace
}  // namespace qbx
