// What the user sees of the window and its dialogs: the splash at start, the
// status bar's panels, where dialogs open, the password box, the first
// window on a small screen, the favourite's key and the Open button.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGlyphRun>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "dialogs/AboutDialog.h"
#include "dialogs/AttachmentPropertiesDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgressWindow.h"
#include "reader/MainWindow.h"
#include "reader/ReaderRun.h"
#include "reader/StatusPanels.h"
#include "settings/IniFile.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"
#include "text/CodePageText.h"
#include "text/TextEncoding.h"

namespace qbx {
namespace {

using namespace testing;

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Calls `onShow` the first time a window of kind T is shown, and `onHide`
// each time one is hidden.
template <typename T>
class ShowWatch : public QObject {
public:
    std::function<void()> onShow, onHide;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!qobject_cast<T*>(watched) || !static_cast<QWidget*>(watched)->isWindow()) return false;
        if (event->type() == QEvent::Show && onShow) std::exchange(onShow, nullptr)();
        if (event->type() == QEvent::Hide && onHide) onHide();
        return false;
    }
};

class WindowLookTest : public ::testing::Test {
protected:
    QString Ini() const { return dir.filePath("qbx.ini"); }
    QString Save(const WDocument& doc, const QString& name) {
        const QString path = dir.filePath(name);
        WriteFile(path.toStdString(), BuildDocument(doc));
        return path;
    }
    QTemporaryDir dir;
    ScriptedInteraction script;
};

// The splash is up and above the main window when that is first shown, and
// its one-second timer alone takes it down.
TEST_F(WindowLookTest, TheSplashStaysAboveTheWindowForItsSecond) {
    auto about = std::make_unique<AboutDialog>();
    about->MakeSplash();
    StartupSplash splash(std::move(about));
    QWidget* shownSplash = splash.Widget();
    splash.Show();
    QElapsedTimer since;
    since.start();

    bool upWhenWindowShown = false, onTopWhenWindowShown = false;
    ShowWatch<MainWindow> windowWatch;  // the window shows itself while it is made
    ShowWatch<AboutDialog> splashWatch;
    qApp->installEventFilter(&windowWatch);
    windowWatch.onShow = [&] {
        upWhenWindowShown = shownSplash->isVisible();
        onTopWhenWindowShown = shownSplash->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    qint64 hiddenAfter = -1;
    splashWatch.onHide = [&] {
        hiddenAfter = since.elapsed();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    shownSplash->installEventFilter(&splashWatch);
    RunMainWindow([&] { return std::make_unique<MainWindow>(Ini()); }, {}, QString(), [&] { splash.WindowShown(); });
    qApp->removeEventFilter(&windowWatch);
    EXPECT_TRUE(upWhenWindowShown);
    EXPECT_TRUE(onTopWhenWindowShown);
    EXPECT_GE(hiddenAfter, 1000);  // never before its second is over
    EXPECT_EQ(splash.Widget(), nullptr);
}

// A dialog at start-up (here the start-up document's password) takes the
// splash down at once: kept above everything, it covered the dialog's buttons.
TEST_F(WindowLookTest, TheSplashStepsAsideForADialogAtStartUp) {
    WDocument doc;
    doc.password = "pw";
    doc.nodes = {{.title = "one"}};
    const QString locked = Save(doc, "locked.qbx");
    auto about = std::make_unique<AboutDialog>();
    about->MakeSplash();
    StartupSplash splash(std::move(about), 60000);
    QWidget* shownSplash = splash.Widget();
    splash.Show();
    ASSERT_TRUE(shownSplash->isVisible());
    bool splashUpWithDialog = true;
    script.dialogs.push_back([&](QDialog* d) {  // the real dialog, shown and typed into
        QTimer::singleShot(50, d, [&, d] {
            splashUpWithDialog = shownSplash->isVisible();
            QTest::keyClicks(static_cast<PasswordDialog*>(d)->PasswordEdit(), "pw");
            QTest::keyClick(d, Qt::Key_Return);
        });
        return d->exec();
    });
    RunMainWindow([&] { return std::make_unique<MainWindow>(Ini()); }, {locked}, QString(),
                  [&] {
                      splash.WindowShown();
                      QTimer::singleShot(100, qApp, &QCoreApplication::quit);
                  });
    ASSERT_EQ(script.asked.size(), 1u);  // the password was asked
    EXPECT_FALSE(splashUpWithDialog);
}

// After a document with a password opens, the first panel counts its nodes
// at once, not only when a hint repaints the bar.
TEST_F(WindowLookTest, TheNodeCountShowsAfterAPasswordDocumentOpens) {
    WDocument doc;
    doc.password = "pw";
    doc.nodes = {{.title = "one"}, {.title = "two"}, {.title = "three"}};
    script.fileNames.push_back(Save(doc, "locked.qbx"));
    script.dialogs.push_back([](QDialog* d) {  // the real dialog, typed into
        QTimer::singleShot(50, d, [d] {
            QTest::keyClicks(static_cast<PasswordDialog*>(d)->PasswordEdit(), "pw");
            QTest::keyClick(d, Qt::Key_Return);
        });
        return d->exec();
    });
    MainWindow form(Ini());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(20);
    EXPECT_EQ(StatusPanelsOf(form)->ShownText(0), Message(Msg::NodeCountLabel) + "0");
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(form.Session());
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPanelsOf(form)->ShownText(0).endsWith(u'3'); }, 500))
        << StatusPanelsOf(form)->ShownText(0).toStdString();
}

// Glyphs that draw all of `text` in `font`: none is the box of a missing one.
QVector<quint32> GlyphsOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QVector<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
    return glyphs;
}

// Hanzi of Extension B, which no CJK face draws (𪚥 𠀀 𠀁), are drawn in the
// article and in the tree, not as boxes.
TEST_F(WindowLookTest, HanziBeyondTheFirstPlaneAreDrawn) {
    const QString rare = QString::fromUtf8("甲𪚥乙𠀀丙𠀁");
    WDocument doc;
    doc.nodes = {{.title = Gbk("关于") + EncodeDocumentText(TextEncoding::Gb18030, rare).toStdString(),
                  .body = EncodeDocumentText(TextEncoding::Gb18030, rare).toStdString()}};
    MainWindow form(Ini());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Documents().Open(Save(doc, "rare.qbx"), 0);
    ASSERT_TRUE(form.Session());
    form.Contents().Select(0);
    ASSERT_EQ(RichEdit(form)->toPlainText(), rare);
    const QTextBlock block = RichEdit(form)->document()->firstBlock();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QVector<quint32> glyphs = GlyphsOf(fragment.text(), fragment.charFormat().font());
        EXPECT_EQ(glyphs.size(), fragment.text().toUcs4().size());
        EXPECT_FALSE(glyphs.contains(0u)) << fragment.text().toStdString();
    }
    const QString title = TreeView(form)->model()->index(0, 0).data().toString();
    ASSERT_TRUE(title.endsWith(rare)) << title.toStdString();
    EXPECT_FALSE(GlyphsOf(title, TreeView(form)->font()).contains(0u));
}

// A long hint uses the room right of the third panel's 282 pixels.
TEST_F(WindowLookTest, ALongHintUsesTheRoomToTheRight) {
    const QString hint(120, u'M');
    StatusPanels panels([&](int panel) { return panel == 2 ? hint : QString(); }, [] { return true; });
    panels.resize(1000, 20);
    const QImage shown = panels.grab().toImage();
    const int end = StatusPanels::kWidths[0] + StatusPanels::kWidths[1] + StatusPanels::kWidths[2];
    const QColor text = panels.palette().color(QPalette::WindowText);
    int inked = 0;
    for (int x = end + 10; x < 990; ++x)
        for (int y = 3; y < 17; ++y) inked += shown.pixelColor(x, y) == text;
    EXPECT_GT(inked, 100) << "the hint stops at the panel's design width";
}

// About, Options, the search progress and the attachment properties open in
// the middle of the screen, wherever the main window stands.
TEST_F(WindowLookTest, StandAloneDialogsOpenInTheMiddleOfTheScreen) {
    MainWindow form(Ini());
    form.setGeometry(ScreenArea().left() + 10, ScreenArea().top() + 10, 500, 360);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_GT((form.frameGeometry().center() - ScreenArea().center()).manhattanLength(), 40);
    const auto inTheMiddle = [](QWidget* d) {
        d->show();
        const QPoint off = d->frameGeometry().center() - ScreenArea().center();
        d->hide();
        return off.manhattanLength() <= 2;
    };
    std::vector<QString> centred;
    for (int i = 0; i < 2; ++i)
        script.dialogs.push_back([&](QDialog* d) {
            if (inTheMiddle(d)) centred.push_back(d->objectName());
            return QDialog::Rejected;
        });
    form.Action("AboutAction")->trigger();
    form.Action("OptionAction")->trigger();
    EXPECT_EQ(centred, (std::vector<QString>{"AboutForm", "OptionForm"}));

    ProgressWindow progress(&form);
    EXPECT_TRUE(inTheMiddle(&progress));
    QAction saveAs("Save");
    AttachmentPropertiesDialog properties({"a.txt", "text", "1", "now", QIcon()}, &saveAs, &form);
    EXPECT_TRUE(inTheMiddle(&properties));
}

// The attachment property dialog has the ordinary sizeable border.
TEST_F(WindowLookTest, TheAttachmentPropertiesGrow) {
    QAction saveAs("Save");
    AttachmentPropertiesDialog dialog({"a.txt", "text", "1", "now", QIcon()}, &saveAs);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QSize first = dialog.size();
    dialog.resize(first + QSize(120, 80));
    QTest::qWait(10);
    EXPECT_EQ(dialog.size(), first + QSize(120, 80));
    dialog.resize(10, 10);  // never smaller than what it holds
    QTest::qWait(10);
    EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width());
}

TEST_F(WindowLookTest, ThePasswordBoxShowsStars) {
    PasswordDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.PasswordEdit(), "abc");
    EXPECT_EQ(dialog.PasswordEdit()->displayText(), "***");
}

// With no settings the window opens at its design size as far as the
// screen's free area holds it, wholly on screen (also on a screen scaled by
// two, where the design size is larger than the screen).
TEST_F(WindowLookTest, TheFirstWindowFitsTheScreen) {
    MainWindow form(Ini());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect area = ScreenArea(), at = form.frameGeometry();
    EXPECT_GE(at.left(), area.left());
    EXPECT_GE(at.top(), area.top());
    if (form.minimumSizeHint().width() <= area.width()) EXPECT_LE(at.right(), area.right());
    if (form.minimumSizeHint().height() <= area.height()) EXPECT_LE(at.bottom(), area.bottom());
    if (area.width() >= 693 && area.height() >= 439) EXPECT_EQ(form.size(), QSize(693, 439));
}

// The favourite's menu item shows its key, and the key opens it once.
TEST_F(WindowLookTest, TheFavouriteItemShowsF12) {
    WDocument doc;
    doc.nodes = {{.title = "one"}};
    const QString favourite = Save(doc, "love.qbx");
    {
        IniFile ini(Ini());
        ini.WriteString("File", "MyLoveFile", favourite);
        ini.Save();
    }
    MainWindow form(Ini());
    QAction* item = form.findChild<QAction*>("MyLoveMenuItem");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F12));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    int opened = 0;
    QObject::connect(form.Action("MyLoveAction"), &QAction::triggered, [&] { ++opened; });
    QTest::keyClick(&form, Qt::Key_F12);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(form.Session());
    EXPECT_EQ(QString::fromStdString(form.Session()->FileName()), favourite);
}

// With the recent list hidden the Open button has no drop-down arrow, and a
// press on its right end opens no menu.
TEST_F(WindowLookTest, TheOpenButtonDropsDownOnlyWithTheRecentList) {
    for (const bool listed : {true, false}) {
        {
            IniFile ini(Ini());
            ini.WriteBool("File", "FileListVisible", listed);
            ini.Save();
        }
        MainWindow form(Ini());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* open =
            qobject_cast<QToolButton*>(form.ToolBar("FileToolBar")->widgetForAction(form.Action("OpenAction")));
        ASSERT_TRUE(open);
        QWidget* dropped = nullptr;
        QTimer::singleShot(50, [&] {
            dropped = QApplication::activePopupWidget();
            if (dropped) dropped->close();
        });
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(open->width() - 3, open->height() / 2));
        QTest::qWait(80);
        EXPECT_EQ(dropped != nullptr, listed) << "recent list shown: " << listed;
        EXPECT_EQ(open->popupMode() == QToolButton::MenuButtonPopup, listed);
        form.close();
    }
}

}  // namespace
}  // namespace qbx
