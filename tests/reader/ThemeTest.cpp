// Reading themes and the reading page: View › Theme chosen through the menu
// the user opens, the colours it gives the article and the tree (not those
// the user chose), kept across a restart; the options' line spacing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "dialogs/OptionsDialog.h"
#include "reader/MainWindow.h"
#include "settings/IniFile.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "text/ReadableColor.h"

namespace qbx {
namespace {

using namespace testing;

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        WDocument doc;
        std::string lines;
        for (int i = 0; i < 20; ++i) lines += "line " + std::to_string(i) + "\r\n";
        doc.nodes = {{.title = "coloured",
                      .body = "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green64\\blue64;}"
                              "\\cf1 black words\\par\\cf2 red words\\par}"},
                     {.title = "plain", .body = lines}};
        WriteFile(path().toStdString(), BuildDocument(doc));
    }
    QString path() const { return dir.filePath("doc.qbx"); }
    QString ini() const { return dir.filePath("qbx.ini"); }

    std::unique_ptr<MainWindow> Window(int node) {
        auto form = std::make_unique<MainWindow>(ini());
        form->resize(700, 500);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Documents().OpenPath(path(), true, true);
        form->Contents().Select(node);
        return form;
    }
    // View › Reading Theme › the item of `key`, by the keys a user presses.
    static void ChooseTheme(MainWindow& form, Qt::Key key) {
        // Offscreen, a menu closed before still counts as the active window.
        QApplication::setActiveWindow(&form);
        QTest::keyClick(&form, Qt::Key_V, Qt::AltModifier);
        QWidget* view = QApplication::activePopupWidget();
        ASSERT_TRUE(view);
        QTest::keyClick(view, Qt::Key_M);
        QWidget* themes = QApplication::activePopupWidget();
        ASSERT_TRUE(themes && themes != view);
        QTest::keyClick(themes, key);
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    static QColor ColourOf(const QTextEdit& view, const QString& words) {
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains(words)) return it.fragment().charFormat().foreground().color();
        return {};
    }
    static bool IsDark(const QColor& c) { return c.lightnessF() < 0.3; }
    // The paper of each list beside the tree, as drawn: dark or not.
    static std::vector<bool> ListsDrawnDark(MainWindow& form) {
        std::vector<bool> dark;
        for (const char* name : {"SearchListBox", "LibraryResults", "LibraryFolderList", "BookmarkList"}) {
            auto* list = Part<QAbstractItemView>(form, name);
            EXPECT_TRUE(list) << name;
            if (!list) continue;
            const QImage drawn = list->viewport()->grab().toImage();
            dark.push_back(IsDark(drawn.pixelColor(drawn.width() - 3, drawn.height() - 3)));
        }
        return dark;
    }

    QTemporaryDir dir;
    ScriptedInteraction script;
};

TEST_F(ThemeTest, DarkRecoloursArticleAndTreeAndLasts) {
    {
        auto form = Window(0);
        const QTextEdit& article = *RichEdit(*form);
        EXPECT_FALSE(IsDark(article.palette().color(QPalette::Base)));
        EXPECT_EQ(ColourOf(article, "black words"), QColor(Qt::black));  // as authored on the light page

        ChooseTheme(*form, Qt::Key_D);
        EXPECT_TRUE(form->Action("ThemeDarkAction")->isChecked());
        const QColor page = article.palette().color(QPalette::Base);
        EXPECT_TRUE(IsDark(page));
        EXPECT_FALSE(IsDark(article.palette().color(QPalette::Text)));
        EXPECT_TRUE(IsDark(TreeView(*form)->palette().color(QPalette::Base)));
        EXPECT_FALSE(IsDark(TreeView(*form)->palette().color(QPalette::Text)));
        EXPECT_FALSE(IsDark(TreeView(*form)->palette().color(QPalette::WindowText)));  // the branch arrows
        EXPECT_THAT(ListsDrawnDark(*form), ::testing::Each(true));
        // The shown article is shown again: its black is lifted, its red reads already.
        EXPECT_GE(ContrastRatio(ColourOf(article, "black words"), page), kReadableContrast);
        EXPECT_EQ(ColourOf(article, "red words"), QColor(255, 64, 64));
        form->close();
    }
    EXPECT_EQ(IniFile(ini()).ReadInteger("RichEdit", "Theme", -1), 2);
    auto again = Window(0);
    EXPECT_TRUE(again->Action("ThemeDarkAction")->isChecked());
    EXPECT_TRUE(IsDark(RichEdit(*again)->palette().color(QPalette::Base)));

    EXPECT_THAT(ListsDrawnDark(*again), ::testing::Each(true));
    ChooseTheme(*again, Qt::Key_L);  // back to the program's own colours
    EXPECT_FALSE(IsDark(RichEdit(*again)->palette().color(QPalette::Base)));
    EXPECT_THAT(ListsDrawnDark(*again), ::testing::Each(false));
    EXPECT_EQ(ColourOf(*RichEdit(*again), "black words"), QColor(Qt::black));
}

// Under "Follow the System" the desktop switching to a dark palette and back
// while the program runs recolours the article at once; a chosen theme stays.
TEST_F(ThemeTest, FollowTheSystemFollowsAPaletteChange) {
    const QPalette light = QApplication::palette();
    ASSERT_GE(light.color(QPalette::Window).lightnessF(), 0.5);
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{light};

    auto form = Window(0);
    const QTextEdit& article = *RichEdit(*form);
    ChooseTheme(*form, Qt::Key_Y);
    ASSERT_TRUE(form->Action("ThemeSystemAction")->isChecked());
    EXPECT_FALSE(IsDark(article.palette().color(QPalette::Base)));

    QApplication::setPalette(dark);
    QApplication::processEvents();
    const QColor page = article.palette().color(QPalette::Base);
    EXPECT_TRUE(IsDark(page));
    EXPECT_TRUE(IsDark(TreeView(*form)->palette().color(QPalette::Base)));
    EXPECT_GE(ContrastRatio(ColourOf(article, "black words"), page), kReadableContrast);

    QApplication::setPalette(light);
    QApplication::processEvents();
    EXPECT_FALSE(IsDark(article.palette().color(QPalette::Base)));
    EXPECT_EQ(ColourOf(article, "black words"), QColor(Qt::black));

    ChooseTheme(*form, Qt::Key_S);  // sepia whatever the desktop does
    const QColor sepia = article.palette().color(QPalette::Base);
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_EQ(article.palette().color(QPalette::Base), sepia);
}

// A colour the user chose in the options stays under any theme, with its
// pane's other colour as it was, so the pair stays readable (light theme text
// on the user's pale page could not be read); the other pane follows the theme.
TEST_F(ThemeTest, UserColoursWin) {
    struct Case {
        const char* section;
        const char* key;
        int value;  // as stored: blue, green, red from the high byte down
        QColor shown;
    };
    const Case cases[] = {
        {"RichEdit", "Color", 0xC0FFFF, QColor(0xFF, 0xFF, 0xC0)},      // a pale yellow page
        {"TreeView", "Color", 0xC0C0C0, QColor(0xC0, 0xC0, 0xC0)},      // a silver tree
        {"RichEdit", "FontColor", 0x800000, QColor(0x00, 0x00, 0x80)},  // navy ink
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        QFile::remove(ini());
        IniFile file(ini());
        file.WriteInteger(c.section, c.key, c.value);
        ASSERT_TRUE(file.Save());
        auto form = Window(0);
        ChooseTheme(*form, Qt::Key_D);
        const bool tree = qstrcmp(c.section, "TreeView") == 0;
        QWidget* users = tree ? static_cast<QWidget*>(TreeView(*form)) : RichEdit(*form);
        QWidget* other = tree ? static_cast<QWidget*>(RichEdit(*form)) : TreeView(*form);
        const QPalette p = users->palette();
        EXPECT_EQ(qstrcmp(c.key, "Color") == 0 ? p.color(QPalette::Base) : p.color(QPalette::Text), c.shown);
        EXPECT_GE(ContrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)), kReadableContrast);
        EXPECT_TRUE(IsDark(other->palette().color(QPalette::Base)));
        form->close();
        EXPECT_EQ(IniFile(ini()).ReadInteger(c.section, c.key, -1), c.value);  // not the theme's
    }
}

// The line spacing typed into the options widens the article's lines.
TEST_F(ThemeTest, LineSpacingWidensTheArticlesLines) {
    auto form = Window(1);
    QTextEdit& article = *RichEdit(*form);
    const auto lineHeight = [&] {
        const QTextBlock first = article.document()->begin();
        return article.document()->documentLayout()->blockBoundingRect(first.next()).top() -
               article.document()->documentLayout()->blockBoundingRect(first).top();
    };
    const qreal before = lineHeight();
    script.dialogs.push_back([](QDialog* d) {
        auto* o = static_cast<OptionsDialog*>(d);
        QDoubleSpinBox* spacing = o->LineSpacingBox();
        spacing->setFocus();
        QTest::keyClick(spacing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spacing, "2");
        QTest::keyClick(spacing, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(spacing->value(), 2.0);
        return QDialog::Accepted;
    });
    form->Action("OptionAction")->trigger();
    EXPECT_NEAR(lineHeight(), 2 * before, 2.0);
    form->close();
    EXPECT_EQ(IniFile(ini()).ReadInteger("RichEdit", "LineSpacing", -1), 200);
}

// The options' sample page shows the article's paper and ink: the theme's
// on Dark, the program's own on Light.
TEST_F(ThemeTest, TheOptionsSamplePageIsInTheThemesColours) {
    auto form = Window(1);
    for (const Qt::Key theme : {Qt::Key_D, Qt::Key_L}) {
        ChooseTheme(*form, theme);
        const QColor page = RichEdit(*form)->palette().color(QPalette::Base);
        QColor sample;
        script.dialogs.push_back([&](QDialog* d) {
            QWidget* preview = static_cast<OptionsDialog*>(d)->PagePreview()->viewport();
            const QImage drawn = preview->grab().toImage();
            sample = drawn.pixelColor(drawn.width() - 3, drawn.height() - 3);
            return QDialog::Rejected;
        });
        form->Action("OptionAction")->trigger();
        EXPECT_EQ(sample, page);
        EXPECT_EQ(IsDark(sample), theme == Qt::Key_D);
    }
}

}  // namespace
}  // namespace qbx
