// Access keys: every item of every menu and every control of every dialog has
// one, unique within its menu or dialog, in both languages; and the keys the
// user presses reach what they name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "dialogs/AboutDialog.h"
#include "dialogs/AttachmentPropertiesDialog.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgressWindow.h"
#include "readbook/ReadBookWindow.h"
#include "reader/MainWindow.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "settings/Settings.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using testing::ScriptedInteraction;

// Collects, for one menu or dialog, the captions without an access key and
// the keys that two captions share.
class KeyCheck {
public:
    KeyCheck(QString where, QStringList& problems) : where_(std::move(where)), problems_(problems) {}
    void Add(const QString& caption) {
        const QString key = QKeySequence::mnemonic(caption).toString();
        if (key.isEmpty()) {
            problems_ << where_ + ": \"" + caption + "\" has no access key";
        } else if (seen_.contains(key)) {
            problems_ << where_ + ": " + key + " for \"" + seen_[key] + "\" and \"" + caption + "\"";
        } else {
            seen_.insert(key, caption);
        }
    }

private:
    QString where_;
    QStringList& problems_;
    QMap<QString, QString> seen_;
};

void CheckMenu(const QString& where, const QList<QAction*>& items, QStringList& problems) {
    KeyCheck check(where, problems);
    for (QAction* a : items)
        if (!a->isSeparator() && !a->text().isEmpty()) check.Add(a->text());
}

// The controls a user reaches by an access key: buttons, check boxes and the
// labels that lead to a box. Controls the dialog never shows are left out.
void CheckDialog(QWidget* dialog, QStringList& problems) {
    KeyCheck check(dialog->objectName(), problems);
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty() && b->isVisibleTo(dialog)) check.Add(b->text());
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy() && l->isVisibleTo(dialog)) check.Add(l->text());
}

class AccessKeysTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { Language::Current().SetFileName(QString::fromLatin1(GetParam())); }
    void TearDown() override {
        Language::Current().SetFileName(QString::fromLatin1(kChineseLanguageFile));
        ResetMessageTable();
    }
    QString Ini() const { return dir.filePath("qbx.ini"); }
    QTemporaryDir dir;
    ScriptedInteraction script;
};

TEST_P(AccessKeysTest, EveryMenuAndDialogHasUniqueAccessKeys) {
    QStringList problems;
    MainWindow form(Ini());
    CheckMenu("MainFormMenu", form.menuBar()->actions(), problems);
    for (QMenu* menu : form.findChildren<QMenu*>()) CheckMenu(menu->objectName(), menu->actions(), problems);

    AboutDialog about;
    CheckDialog(&about, problems);
    PasswordDialog password;
    CheckDialog(&password, problems);
    OptionsDialog options(Settings{}, false, QString());
    CheckDialog(&options, problems);
    ProgressWindow progress;
    CheckDialog(&progress, problems);
    QAction saveAs(form.Action("SaveAsAttachmentAction")->text());
    AttachmentPropertiesDialog properties({"a.txt", "text", "1", "now", QIcon()}, &saveAs);
    CheckDialog(&properties, problems);
    ErrorReportDialog report;
    CheckDialog(&report, problems);
    FindDialog find(&form);
    CheckDialog(&find, problems);
    Settings settings;
    ReadBookWindow book(QStringLiteral("text"), settings, QSize(800, 600));
    CheckDialog(&book, problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AccessKeysTest, ::testing::Values(kChineseLanguageFile, kEnglishLanguageFile));

// What Alt and a letter reach in the window, pressed as the user presses them.
TEST_P(AccessKeysTest, MenuKeysReachTheirItems) {
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String(kEnglishLanguageFile);
    MainWindow form(Ini());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto press = [&](Qt::Key menuKey, Qt::Key itemKey) {
        QTest::keyClick(&form, menuKey, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu) return;
        QTest::keyClick(menu, itemKey);
    };
    const auto closePopups = [] {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    };

    // View › Toolbar opens its submenu and leaves the tree shown.
    press(Qt::Key_V, english ? Qt::Key_R : Qt::Key_T);
    EXPECT_TRUE(form.Menu("ToolbarsMenuitem")->isVisible());
    EXPECT_TRUE(form.Action("TitleAction")->isChecked());
    closePopups();

    // View › Language opens the language switch.
    press(Qt::Key_V, Qt::Key_G);
    EXPECT_TRUE(form.Menu("LanguageMenuItem")->isVisible());
    closePopups();

    // View › Options opens the options dialog.
    press(Qt::Key_V, english ? Qt::Key_P : Qt::Key_O);
    closePopups();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().text, "OptionForm");
}

// In a dialog, Alt and a button's letter presses that button, and only it.
TEST_P(AccessKeysTest, DialogButtonsAnswerTheirKeys) {
    {  // the password dialog: Cancel and OK have letters of their own
        PasswordDialog dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(dialog.PasswordEdit(), "pw");
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());  // Cancel empties the box
    }
    {
        PasswordDialog dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(dialog.PasswordEdit(), "pw");
        QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_EQ(dialog.PasswordEdit()->text(), "pw");
    }
    {  // the options dialog: Build, Browse, Default Setting and OK each by their own key
        OptionsDialog dialog(Settings{}, false, QString());
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        int built = 0, browsed = 0;
        QObject::connect(dialog.CreateShortcutsButton(), &QAbstractButton::clicked, [&] { ++built; });
        QObject::connect(dialog.BrowseFavouriteButton(), &QAbstractButton::clicked, [&] { ++browsed; });
        QTest::keyClick(&dialog, Qt::Key_B, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return built == 1; }));
        QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return browsed == 1; }));
        EXPECT_EQ(built, 1);
        QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);  // the start-up box, not OK
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.ReopenOnStartBox()->isChecked() != Settings{}.LoadNearFile; }));
        EXPECT_TRUE(dialog.isVisible());
    }
}

}  // namespace
}  // namespace qbx
