// The options dialog and what OK applies.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "dialogs/OptionsDialog.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "shell/Association.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "widgets/EngravedLabel.h"

namespace qbx {
namespace {

using namespace testing;

// Fixture giving each test a fresh main window whose settings file, data folder and home folder
// all sit in temporary folders. Dialogs the window opens are answered by callbacks queued on
// script.dialogs, and script.asked records what was asked.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is built, so any path it works out from these variables falls
        // inside the temporary folders.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());  // the desktop folder is below it
        // The settings file lives in its own temporary folder, so settings one test saves never
        // reach the next.
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
    }
    void TearDown() override {
        // The window goes first, while the temporary folders it writes into still exist.
        form.reset();
        // Language::Current() outlives the fixture; a test that switches to English would
        // otherwise leave it switched for the tests after it.
        Language::Current().SetFileName(kChineseLanguageFile);
    }
    QTemporaryDir dir, data, home;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

// The same window is opened three times in a row, and each pass depends on the state the one
// before left behind.
TEST_F(OptionsTest, OkAppliesCancelKeepsButShortcutsStay) {
    // Cancel: nothing changes, but shortcuts built meanwhile stay.
    script.dialogs.push_back([](QDialog* d) {
        auto* o = static_cast<OptionsDialog*>(d);
        o->RecentFilesBox()->setChecked(false);
        o->ProgramsBox()->setChecked(true);
        // The button writes the menu shortcut at once, so the file exists even though this dialog
        // then returns Rejected.
        o->CreateShortcutsButton()->click();
        return QDialog::Rejected;
    });
    // Triggering the action opens the options dialog, and the first queued callback answers it.
    form->Action("OptionAction")->trigger();
    EXPECT_TRUE(form->Preferences().FileListVisible);
    EXPECT_TRUE(QFile::exists(data.filePath("applications/" + Message(Msg::ProgramName) + ".desktop")));

    script.dialogs.push_back([](QDialog* d) {
        auto* o = static_cast<OptionsDialog*>(d);
        // Association is still off here, because the first pass was cancelled.
        EXPECT_FALSE(o->AssociationBox()->isChecked());
        o->AssociationBox()->setChecked(true);
        o->RecentFilesBox()->setChecked(false);
        o->FavouriteEdit()->setText("/no/such/favourite.qbx");
        return QDialog::Accepted;
    });
    form->Action("OptionAction")->trigger();
    EXPECT_TRUE(IsAssociated());
    EXPECT_FALSE(form->Preferences().FileListVisible);
    EXPECT_FALSE(form->Menu("RecentFileMenuitem")->menuAction()->isVisible());
    EXPECT_EQ(form->Preferences().MyLoveFile, "/no/such/favourite.qbx");  // taken without checking
    // Any non-empty favourite path enables the menu item, even one that does not exist.
    EXPECT_TRUE(form->findChild<QAction*>("MyLoveMenuItem")->isEnabled());

    script.dialogs.push_back([](QDialog* d) {
        auto* o = static_cast<OptionsDialog*>(d);
        EXPECT_TRUE(o->AssociationBox()->isChecked());
        // Relies on the second pass having turned association on.
        o->AssociationBox()->setChecked(false);  // OK with the box clear removes ours
        o->FavouriteEdit()->clear();             // and no favourite disables it
        return QDialog::Accepted;
    });
    form->Action("OptionAction")->trigger();
    EXPECT_FALSE(IsAssociated());
    EXPECT_FALSE(form->findChild<QAction*>("MyLoveMenuItem")->isEnabled());
}

// DefaultSetting resets the look fields for the current language but leaves other fields, such as
// LineColor and MyLoveFile, as they were given.
TEST_F(OptionsTest, DefaultSettingByLanguage) {
    Settings values;
    values.LineColor = 0x00FF00;
    values.MyLoveFile = "/keep.qbx";
    {
        Language::Current().SetFileName(kChineseLanguageFile);
        OptionsDialog o(values, false, "/x");
        o.DefaultSetting();
        const Settings v = o.Values();
        // The expected values are compared exactly as the Chinese defaults store them.
        EXPECT_EQ(v.TreeLook.Color, 15785955);
        EXPECT_EQ(v.ContentLook.Color, kClWindow);
        EXPECT_EQ(v.TreeLook.Font.Name, QString::fromUtf8("宋体"));
        EXPECT_EQ(v.TreeLook.Font.Charset, 134);
        EXPECT_EQ(v.TreeLook.Font.Size, 9);
        EXPECT_EQ(v.SliderFont, (FontRecord{32768, 134, QString::fromUtf8("宋体"), 30, kFontBold}));
        EXPECT_EQ(v.SliderBackColor, kClBlack);
        EXPECT_EQ(v.LineColor, 0x00FF00);  // untouched
        EXPECT_EQ(v.MyLoveFile, "/keep.qbx");
    }
    // Only the font defaults are checked for English; they differ in both name and charset.
    Language::Current().SetFileName(kEnglishLanguageFile);
    OptionsDialog o(values, false, "/x");
    o.DefaultSetting();
    EXPECT_EQ(o.Values().TreeLook.Font.Name, "MS Sans Serif");
    EXPECT_EQ(o.Values().TreeLook.Font.Charset, 1);
}

// "Use Defaults" is clicked as the user clicks it; the reading page's layout
// goes back with the rest, and its preview follows.
TEST_F(OptionsTest, UseDefaultsResetsTheReadingLayout) {
    Settings values;
    // Line spacing is stored in hundredths: 180 shows as 1.8 in the spin box, which the assertion
    // below confirms.
    values.LineSpacing = 180;
    values.PageMargin = 40;
    values.Theme = 2;
    OptionsDialog o(values, false, "/x");
    ASSERT_DOUBLE_EQ(o.LineSpacingBox()->value(), 1.8);
    // The button is found by its object name, so renaming it breaks this test.
    auto* defaults = o.findChild<QPushButton*>("SpeedButton4");
    ASSERT_TRUE(defaults);
    // Shown first, so the mouse click reaches a visible widget.
    o.show();
    QTest::mouseClick(defaults, Qt::LeftButton);
    const Settings v = o.Values();
    // A default-constructed Settings supplies the values "Use Defaults" must restore.
    const Settings fresh;
    EXPECT_EQ(v.LineSpacing, fresh.LineSpacing);
    EXPECT_EQ(v.PageMargin, fresh.PageMargin);
    // The preview's document margin must follow the reset PageMargin.
    EXPECT_EQ(o.PagePreview()->document()->documentMargin(), fresh.PageMargin);
    EXPECT_EQ(v.Theme, 2);  // chosen in the View menu, not here
}

TEST_F(OptionsTest, TheHomePageLinkShowsWhollyInEitherLanguage) {
    // The Chinese caption drops the scheme and the trailing slash; the English one shows the full
    // address.
    for (const auto& [file, caption] : {std::pair{kChineseLanguageFile, "quirebox.example.org"},
                                        std::pair{kEnglishLanguageFile, "https://quirebox.example.org/"}}) {
        SCOPED_TRACE(file);
        Language::Current().SetFileName(file);
        OptionsDialog o(Settings{}, false, "/x");
        EXPECT_EQ(o.HomePageLink()->text(), QString::fromLatin1(caption));
        // The text's advance in the label's own bold font must fit the label's contents width, so
        // no part of the link is clipped.
        EXPECT_LE(QFontMetrics(o.HomePageLink()->font()).horizontalAdvance(o.HomePageLink()->text()),
                  o.HomePageLink()->contentsRect().width());
        EXPECT_TRUE(o.HomePageLink()->font().bold());
    }
}

TEST_F(OptionsTest, ColourPresetsComeFromTheWindowAndTheGuideLineFromRed) {
    // Records the preset handed to each colour request and answers every one with (1, 2, 3).
    struct ColourScript : ScriptedInteraction {
        std::vector<QColor> presets;
        std::optional<QColor> Color(QWidget*, const QColor& initial) override {
            presets.push_back(initial);
            return QColor(1, 2, 3);
        }
    } colours;
    Settings values;
    // Settings colours keep red in the lowest byte, so 0x0000FF turns into the preset QColor(255,
    // 0, 0).
    values.TreeLook.Color = 0x0000FF;  // red in the settings' byte order
    values.LineColor = 0xFF0000;       // blue
    OptionsDialog o(values, false, "/x");
    o.PickColor(o.TreeColorArea());
    // Even after (1, 2, 3) has been picked, the next preset is still the original red.
    o.PickColor(o.TreeColorArea());  // a colour picked before is not the preset
    // The guide line's own colour is blue, yet its preset is red.
    o.PickColor(o.GuideLineColorArea());
    ASSERT_EQ(colours.presets.size(), 3u);
    EXPECT_EQ(colours.presets[0], QColor(255, 0, 0));
    EXPECT_EQ(colours.presets[1], QColor(255, 0, 0));
    EXPECT_EQ(colours.presets[2], QColor(255, 0, 0));  // always red for the guide line
    // The pick (1, 2, 3) is stored with red lowest: 0x030201.
    EXPECT_EQ(o.Values().TreeLook.Color, 0x030201);
}

TEST_F(OptionsTest, FontPickTakesFontAndColourAndCancelKeepsBoth) {
    // A local ScriptedInteraction answers the font requests queued below.
    ScriptedInteraction script;
    Settings values;
    values.ContentLook.Font = {kClWindowText, 134, "Noto Sans", 9, 0};
    values.SliderFont = {0x0000FF, 134, "Noto Sans", 30, kFontBold};
    OptionsDialog o(values, false, "/x");

    QFont picked("Noto Serif", 14);
    picked.setItalic(true);
    // The queued answer supplies both a font and a colour.
    script.fonts.push_back({picked, QColor(0, 128, 0)});
    o.PickFont(o.ReadBookFontSample());
    ASSERT_EQ(script.asked.back().kind, "font");
    // For font requests the caption field records the colour preset: the slider font's 0x0000FF,
    // red, as a name.
    EXPECT_EQ(script.asked.back().caption, QColor(255, 0, 0).name());  // preset with the label's colour
    const FontRecord slider = o.Values().SliderFont;
    // Green (0, 128, 0) is stored as 0x008000; italic becomes kFontItalic, and the earlier
    // kFontBold is gone because the picked font is not bold.
    EXPECT_EQ(slider, (FontRecord{0x008000, 134, "Noto Serif", 14, kFontItalic}));

    // Keeping the colour keeps the system colour it names; cancelling changes nothing.
    script.fonts.push_back({QFont("Noto Serif", 12), o.ContentFontSample()->OldColor});
    o.PickFont(o.ContentFontSample());
    // That colour is kept as kClWindowText, not as an RGB value.
    EXPECT_EQ(o.Values().ContentLook.Font.Color, kClWindowText);
    EXPECT_EQ(o.Values().ContentLook.Font.Size, 12);
    // Nothing is queued for this pick, so it is answered as a cancel and both fonts stay as they
    // were.
    o.PickFont(o.ContentFontSample());
    EXPECT_EQ(o.Values().ContentLook.Font.Size, 12);
    EXPECT_EQ(o.Values().SliderFont, slider);
}

TEST_F(OptionsTest, SpacePicksTheColourOrFontOfTheFocusedArea) {
    ScriptedInteraction script;
    OptionsDialog o(Settings{}, false, "/x");
    o.show();
    for (QWidget* w : std::initializer_list<QWidget*>{o.TreeColorArea(), o.TreeFontSample(), o.ReadBookColorArea(),
                                                      o.GuideLineColorArea()}) {
        // Focus is given with Tab as its reason, as keyboard navigation would give it, before
        // Space is pressed.
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Space);
    }
    QStringList kinds;
    for (const auto& a : script.asked) kinds << a.kind;
    // The order matches the widgets: colour area, font sample, colour area, colour area.
    EXPECT_EQ(kinds, QStringList({"color", "font", "color", "color"}));
}

// A click on a preview's text picks its font; a click on the area around it
// picks the area's colour.
TEST_F(OptionsTest, ClickingThePreviewTextPicksTheFontAndTheAreaTheColour) {
    OptionsDialog o(Settings{}, false, "/x");
    o.show();
    // Page 1 is made current, and the window is waited on until exposed, so the previews can take
    // mouse clicks.
    o.Pages()->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    const struct {
        EngravedLabel* text;
        QFrame* area;
    } previews[] = {{o.TreeFontSample(), o.TreeColorArea()},
                    {o.ContentFontSample(), o.ContentColorArea()},
                    {o.ReadBookFontSample(), o.ReadBookColorArea()}};
    for (const auto& p : previews) {
        SCOPED_TRACE(p.text->objectName().toStdString());
        script.asked.clear();
        // The click goes to the centre of the label text.
        QTest::mouseClick(p.text, Qt::LeftButton, {}, p.text->rect().center());
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].kind, "font");
        script.asked.clear();
        // Point (3, 3) lies in the frame near its corner, away from the text label.
        QTest::mouseClick(p.area, Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(script.asked.size(), 1u);
        EXPECT_EQ(script.asked[0].kind, "color");
    }
}

// A shortcut that cannot be written (a plain file where the desktop folder
// should be) is reported, and the dialog goes on with the edits made in it.
TEST_F(OptionsTest, AFailedShortcutIsReportedAndTheDialogKeepsItsEdits) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    {
        // A plain file created at the desktop path stops a shortcut from being written there; the
        // braces close it before the dialog runs.
        QFile blocker(desktop);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    bool dialogWentOn = false;
    script.dialogs.push_back([&](QDialog* d) {
        auto* o = static_cast<OptionsDialog*>(d);
        o->show();
        // Clicking at x = 6 hits the check box's indicator.
        for (QCheckBox* box : {o->RecentFilesBox(), o->DesktopBox()})  // on the box, not beside its caption
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::mouseClick(o->CreateShortcutsButton(), Qt::LeftButton);
        // Read before returning, so it shows whether the dialog was still open after the failure
        // report.
        dialogWentOn = o->isVisible();
        return QDialog::Accepted;
    });
    form->Action("OptionAction")->trigger();
    EXPECT_TRUE(dialogWentOn);
    QStringList dialogs;
    for (const auto& a : script.asked)
        if (a.kind == "dialog") dialogs << a.text;
    // Only two dialogs appear: the options form and one error report.
    EXPECT_EQ(dialogs, QStringList({"OptionForm", "ErrorShowForm"}));
    EXPECT_FALSE(form->Preferences().FileListVisible);  // the edit made before the failure
    // The blocking file is left as a plain file.
    EXPECT_TRUE(QFileInfo(desktop).isFile());
}

TEST_F(OptionsTest, EnterIsOkEscapeIsCancel) {
    OptionsDialog o(Settings{}, false, "/x");
    o.show();
    // Return pressed in a line edit must still reach the dialog as OK.
    QTest::keyClick(o.FavouriteEdit(), Qt::Key_Return);
    EXPECT_EQ(o.result(), QDialog::Accepted);
    OptionsDialog p(Settings{}, false, "/x");
    p.show();
    p.setResult(-1);  // a result no key gives: Escape must set Rejected itself
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_EQ(p.result(), QDialog::Rejected);
}

// Start Menu and Programs make the one menu entry, Desktop the desktop's;
// Quick Launch has no counterpart and is not offered.
TEST_F(OptionsTest, ShortcutsGoWhereTheDesktopFindsThem) {
    const QString name = Message(Msg::ProgramName) + ".desktop";
    const QString menu = data.filePath("applications/" + name);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/" + name;
    // Each row gives the three boxes, then whether a menu entry and a desktop entry are expected.
    const struct {
        bool startMenu, programs, desktop;
        bool inMenu, onDesktop;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, true, false}, {false, true, false, true, false},
        {false, false, true, false, true},   {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        // Labels the case as the three box states, e.g. "100" for Start Menu alone.
        SCOPED_TRACE(QString("%1%2%3").arg(c.startMenu).arg(c.programs).arg(c.desktop).toStdString());
        // Both files are removed before each case, so the checks below see only what this case
        // wrote.
        QFile::remove(menu);
        QFile::remove(desktop);
        OptionsDialog form(Settings{}, false, "/opt/q/QbxRead");
        form.show();
        // Quick Launch is hidden even while the dialog is shown.
        EXPECT_FALSE(form.QuickLaunchBox()->isVisible());
        form.StartMenuBox()->setChecked(c.startMenu);
        form.ProgramsBox()->setChecked(c.programs);
        form.DesktopBox()->setChecked(c.desktop);
        form.CreateShortcutsButton()->click();
        EXPECT_EQ(QFile::exists(menu), c.inMenu);
        EXPECT_EQ(QFile::exists(desktop), c.onDesktop);
        // The data folder's top level holds no files; the menu entry lives only in its
        // applications subfolder.
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList());  // nothing beside the menu folder
    }
}

}  // namespace
}  // namespace qbx
