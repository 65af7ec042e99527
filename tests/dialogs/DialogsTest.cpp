/*
 * Drives the program's dialogs with QTest key and mouse events. The tests check Tab order against
 * the layout, window flags, caption fit in the Chinese, English and traditional language files,
 * note and password length limits, and the keys and links of the error report, about, find and
 * password dialogs. ScriptedInteraction records the URLs opened and the dialogs asked for, and the
 * tests read them back from script.openedUrls and script.asked. Language::Current() and the
 * message table are process-wide, so tests that change them set them back to Chinese or the
 * defaults before ending.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "dialogs/AboutDialog.h"
#include "dialogs/AttachmentPropertiesDialog.h"
#include "dialogs/BookmarkDialog.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgressWindow.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "settings/ReadingStore.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "text/FindText.h"
#include "widgets/EngravedLabel.h"

namespace qbx {
namespace {

using testing::ScriptedInteraction;

}  // namespace
namespace testing {
// The only exception type thrown in these tests, used to show that RunGuarded catches what a
// handler throws. As a runtime_error, its what() carries the message.
struct ThrownForTest : std::runtime_error {
    using std::runtime_error::runtime_error;
};
}  // namespace testing
namespace {

// The widgets Tab visits, in order, starting from the dialog's first focus.
QList<QWidget*> TabChain(QDialog& dialog, QWidget* start) {
    // Keyboard focus and Tab only move in the active window, so the dialog is shown and activated
    // first. The wait fails the test if the dialog never becomes active.
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // start lets a caller begin from a widget other than the first focus, such as the options
    // dialog's tab bar.
    if (start) start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> chain;
    // The loop stops when nothing has focus or when focus returns to a widget already seen,
    // meaning the chain has wrapped round. The count of 64 bounds the loop if neither happens.
    for (int i = 0; i < 64; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w || chain.contains(w)) break;
        chain << w;
        QTest::keyClick(w, Qt::Key_Tab);
    }
    return chain;
}

// Tab follows the layout: each stop is below the previous one, to its right on the same row, or inside it.
void ExpectReadingOrder(QDialog& dialog, QWidget* start = nullptr) {
    const QList<QWidget*> chain = TabChain(dialog, start);
    // Order needs pairs, so a chain of one stop proves nothing and fails.
    ASSERT_GE(chain.size(), 2) << dialog.objectName().toStdString();
    for (int i = 1; i < chain.size(); ++i) {
        // Both rectangles are mapped into dialog coordinates so that widgets in different
        // containers compare.
        const QRect a(chain[i - 1]->mapTo(&dialog, QPoint()), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(&dialog, QPoint()), chain[i]->size());
        // For example, if a spans y 10 to 30, its centre is 20, so any b whose top is at 20 or
        // lower counts as below.
        const bool below = b.top() >= a.center().y();
        // To count as right on the row, b must start past a's centre and the two vertical ranges
        // must overlap.
        const bool rightOnRow = b.left() >= a.center().x() && b.top() < a.bottom() && b.bottom() > a.top();
        const bool inside = a.contains(b);  // an area before what it holds
        EXPECT_TRUE(below || rightOnRow || inside)
            << dialog.objectName().toStdString() << ": " << chain[i - 1]->objectName().toStdString() << " then "
            << chain[i]->objectName().toStdString();
    }
}

TEST(DialogKeyboardTest, TabFollowsTheLayout) {
    // The script must exist before the dialogs are built and shown.
    ScriptedInteraction script;
    ErrorReportDialog error;
    ExpectReadingOrder(error);
    PasswordDialog password;
    ExpectReadingOrder(password);
    OptionsDialog options(Settings{}, false, "/x");
    auto* pages = options.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i) {  // each page, starting from its tab
        pages->setCurrentIndex(i);
        // Each page is walked starting from the tab bar, since that is where Tab reaches a page's
        // controls from.
        ExpectReadingOrder(options, pages->tabBar());
    }
    QAction saveAs(nullptr);
    // The dialog takes the action for saving as; here it is an empty one with no owner.
    AttachmentPropertiesDialog property({}, &saveAs);
    ExpectReadingOrder(property);
}

// Every visible button, label and check box of a shown dialog has the width
// its caption needs and lies inside the dialog.
void ExpectCaptionsFit(const QDialog& dialog) {
    // findChildren returns all descendants. Hidden widgets take no room, so they are skipped.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w)) continue;
        // A width below the size hint would cut the caption.
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
        EXPECT_TRUE(dialog.rect().contains(QRect(w->mapTo(&dialog, QPoint()), w->size())))
            << w->objectName().toStdString();
    }
}

// The property dialog has no minimise or maximise button, a sizeable border
// and, in either language, room for every caption.
// What the user sets in the find dialog is what a find from it looks for.
TEST(FindDialogTest, TheBoxesClickedAreTheFindOptions) {
    FindDialog find(nullptr);
    find.show();
    QTest::keyClicks(find.FindEdit(), "moon");
    const struct {
        bool matchCase, wholeWord;
        int options;
    } cases[] = {{false, false, 0},
                 {true, false, FindMatchCase},
                 {false, true, FindWholeWord},
                 {true, true, FindMatchCase | FindWholeWord}};
    for (const auto& c : cases) {
        // Only boxes whose state differs are clicked, so each case starts from the previous case's
        // state. Going from case two to case three clicks both boxes.
        for (const auto& [box, wanted] : {std::pair{find.MatchCase(), c.matchCase}, {find.WholeWord(), c.wholeWord}})
            if (box->isChecked() != wanted) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        // Options() is a bit set of FindMatchCase and FindWholeWord.
        EXPECT_EQ(find.Options(), c.options);
    }
    // The typed text must be unchanged after all the box clicks.
    EXPECT_EQ(find.Text(), "moon");
}

TEST(AttachmentPropertyTest, CaptionsFitInEitherLanguageAndOnlyACloseBox) {
    for (const char* language : {kChineseLanguageFile, kEnglishLanguageFile, kTraditionalLanguageFile}) {
        SCOPED_TRACE(language);
        // This switches the process-wide language before the dialog is built, so the captions are
        // read in that language.
        Language::Current().SetFileName(language);
        QAction saveAs(language == kEnglishLanguageFile ? "&Save as..." : "另存为...", nullptr);
        AttachmentPropertiesDialog form({"a rather long attachment name.html", "HTML document", "1,234 bytes", "now"},
                                        &saveAs);
        form.show();
        EXPECT_TRUE(form.windowFlags() & Qt::CustomizeWindowHint);  // else the window manager adds its buttons
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_LT(form.minimumSize().width(), form.maximumSize().width());  // the user may widen it
        if (language == kEnglishLanguageFile) {
            EXPECT_EQ(form.OpenButton()->text(), "&Open Attachment");
        }
        ExpectCaptionsFit(form);
    }
    // The language is restored because later tests expect Chinese, such as the about box's Chinese
    // title.
    Language::Current().SetFileName(kChineseLanguageFile);
}

// Fixed-size dialogs carry a title and a close box, never minimise or maximise.
TEST(DialogFlagsTest, FixedDialogsHaveOnlyACloseBox) {
    QAction saveAs(nullptr);
    AboutDialog about;
    PasswordDialog password;
    ErrorReportDialog report;
    OptionsDialog options(Settings{}, false, "/x");
    AttachmentPropertiesDialog property({}, &saveAs);
    for (QDialog* d : std::initializer_list<QDialog*>{&about, &password, &report, &options, &property}) {
        const Qt::WindowFlags flags = d->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << d->objectName().toStdString();
        // Minimise and maximise are tested in one mask; either bit set fails.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
            << d->objectName().toStdString();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << d->objectName().toStdString();
    }
}

// The laid-out dialogs have room for every caption in each language, and
// a fixed size.
TEST(DialogLayoutTest, CaptionsFitInEitherLanguage) {
    for (const char* language : {kChineseLanguageFile, kEnglishLanguageFile, kTraditionalLanguageFile}) {
        SCOPED_TRACE(language);
        Language::Current().SetFileName(language);
        // The dialogs are built after the language switch so their captions are in the new
        // language.
        PasswordDialog password;
        ProgressWindow progress;
        AboutDialog about;
        ErrorReportDialog report;
        OptionsDialog options(Settings{}, false, "/x");
        BookmarkDialog bookmark("name", "note");
        for (QDialog* d : std::initializer_list<QDialog*>{&password, &progress, &about, &report, &options, &bookmark}) {
            SCOPED_TRACE(d->objectName().toStdString());
            d->show();
            ExpectCaptionsFit(*d);
            // Only the progress window is exempt from a fixed size.
            if (d != &progress) {
                // Equal minimum and maximum sizes mean the user cannot resize the dialog.
                EXPECT_EQ(d->minimumSize(), d->maximumSize());
            }
        }
        // Only the current page's widgets are visible, so each page is made current and checked in
        // turn.
        for (int page = 0; page < options.Pages()->count(); ++page) {
            options.Pages()->setCurrentIndex(page);
            ExpectCaptionsFit(options);
        }
        if (language == kEnglishLanguageFile) {
            EXPECT_EQ(password.CancelButton()->text(), "&Cancel");
        }
        if (language == kTraditionalLanguageFile) {
            // The button is found by its object name.
            EXPECT_EQ(options.findChild<QAbstractButton*>("SpeedButton4")->text(), QString::fromUtf8("使用預設值(&T)"));
        }
    }
    Language::Current().SetFileName(kChineseLanguageFile);
}

// A note stops at the length the reading store keeps, typed or pasted, and
// the dialog says so: nothing is cut later without the user seeing it.
TEST(BookmarkDialogTest, ANoteStopsAtItsLimitWhereTheUserSeesIt) {
    // The limit comes from ReadingStore, so the dialog stops exactly where the store would cut.
    constexpr int kLimit = ReadingStore::kMaxTextLength;
    const struct {
        const char* name;
        QString before;  // already in the note, the cursor at its end
        std::function<void(QPlainTextEdit*)> enter;
        QString expected;
    } cases[] = {
        {"typed", QString(kLimit - 1, u'a'), [](QPlainTextEdit* e) { QTest::keyClicks(e, "bcd"); },
         QString(kLimit - 1, u'a') + u'b'},
        {"pasted", "x",
         [](QPlainTextEdit* e) {
             // kLimit+500 characters are pasted after one x, so only kLimit-1 of them fit.
             QGuiApplication::clipboard()->setText(QString(kLimit + 500, u'p'));
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         },
         u'x' + QString(kLimit - 1, u'p')},
        {"a hanzi beyond the basic plane is never cut in half", QString(kLimit - 1, u'a'),
         [](QPlainTextEdit* e) {
             // This character needs two UTF-16 units and only one is free, so nothing is inserted.
             // It is delivered as a key event carrying the text.
             QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("𠀀"));
             QApplication::sendEvent(e, &press);
         },
         QString(kLimit - 1, u'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BookmarkDialog dialog("name", c.before);
        dialog.show();
        // Focus and an end cursor make the entry append to the existing note.
        dialog.NoteEdit()->setFocus();
        dialog.NoteEdit()->moveCursor(QTextCursor::End);
        // The full label stays hidden until the limit is reached.
        EXPECT_FALSE(dialog.NoteFullLabel()->isVisible());
        c.enter(dialog.NoteEdit());
        EXPECT_EQ(dialog.Note(), c.expected);
        EXPECT_TRUE(dialog.NoteFullLabel()->isVisible());
        // The label states the limit's number.
        EXPECT_TRUE(dialog.NoteFullLabel()->text().contains(QString::number(kLimit)));
    }
}

TEST(ErrorReportTest, ElevenLinesInEitherLanguage) {
    // Starts from the default message table, so the headers come out in Chinese.
    ResetMessageTable();
    const QStringList chinese = ErrorReportLines("damaged document: catalog");
    ASSERT_EQ(chinese.size(), 11);
    EXPECT_EQ(chinese[0], QString::fromUtf8("[出错日期]"));
    EXPECT_FALSE(chinese[1].isEmpty());
    EXPECT_EQ(chinese[3], QString::fromUtf8("[Quirebox版本]"));
    EXPECT_EQ(chinese[4], "Version 1.0");
    EXPECT_EQ(chinese[6], QString::fromUtf8("[出错信息]"));
    EXPECT_EQ(chinese[7], "damaged document: catalog");
    EXPECT_EQ(chinese[9], QString::fromUtf8("[当前用法]"));
    EXPECT_EQ(chinese[10], "Please tell me,Thank you!");
    for (int i : {2, 5, 8}) EXPECT_TRUE(chinese[i].isEmpty());
    // An empty message still gives eleven lines, with the message line empty.
    EXPECT_EQ(ErrorReportLines(QString()).size(), 11);
    EXPECT_TRUE(ErrorReportLines(QString())[7].isEmpty());

    // Only these two headers change. The version and closing lines do not come from these
    // messages, so they stay the same.
    Language::Current().SetMessage(Msg::ErrorDate, "Error Date");
    Language::Current().SetMessage(Msg::CurrentUse, "Current Usage");
    const QStringList english = ErrorReportLines("x");
    EXPECT_EQ(english[0], "[Error Date]");
    EXPECT_EQ(english[9], "[Current Usage]");
    EXPECT_EQ(english[4], chinese[4]);
    EXPECT_EQ(english[10], chinese[10]);
    // The table is reset so later tests see the default messages.
    ResetMessageTable();
}

TEST(ErrorReportTest, EnterReportsEscapeCloses) {
    ScriptedInteraction script;
    ErrorReportDialog form;
    form.show();
    form.Details()->setPlainText("report");
    form.Details()->setFocus();
    form.Details()->moveCursor(QTextCursor::End);
    QTest::keyClick(form.Details(), Qt::Key_Return);
    // Return in the details box reports once.
    ASSERT_EQ(script.openedUrls.size(), 1u);
    EXPECT_EQ(script.openedUrls[0], ErrorReportMailUrl());
    EXPECT_TRUE(script.openedUrls[0].toString().endsWith("?subject=Error Report"));
    EXPECT_TRUE(script.openedUrls[0].toString().startsWith("mailto:"));
    EXPECT_EQ(form.Details()->toPlainText(), "report\n");  // the line break goes through too
    EXPECT_TRUE(form.isVisible());                         // reporting leaves the dialog open
    form.ReportButton()->setFocus();
    // Enter with the report button focused reports a second time.
    QTest::keyClick(&form, Qt::Key_Enter);
    EXPECT_EQ(script.openedUrls.size(), 2u);
    // Escape closes the dialog as Rejected.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(ErrorReportTest, ExceptionsFromGuardedHandlersEndInTheReport) {
    ScriptedInteraction script;
    QPushButton button("fail");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        RunGuarded([&] {
            ++clicks;
            // Each click throws. Because RunGuarded catches the exception, the next click still
            // runs the handler.
            throw qbx::testing::ThrownForTest("damaged document: body \xD6\xD0");
        });
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Each throw asks for one ErrorShowForm dialog.
    ASSERT_EQ(script.asked.size(), 2u);
    for (const auto& asked : script.asked) {
        EXPECT_EQ(asked.kind, "dialog");
        EXPECT_EQ(asked.text, "ErrorShowForm");
    }
    EXPECT_EQ(clicks, 2);  // and the program goes on
    // Both a message whose bytes are not valid UTF-8 and a UTF-8 one come out as the same text.
    EXPECT_EQ(ErrorText("name \xD6\xD0 x"), QString::fromUtf8("name 中 x"));
    EXPECT_EQ(ErrorText("plain \xE4\xB8\xAD"), QString::fromUtf8("plain 中"));
}

TEST(AboutBoxTest, VersionKeysAndLink) {
    ScriptedInteraction script;
    AboutDialog about;
    EXPECT_EQ(about.VersionLabel()->text(), "Version 1.0");
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("版权信息"));
    about.show();
    // Escape does not close the about box.
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(about.isVisible());
    // Emitting clicked is enough to open the home page through the script.
    emit about.HomePageLink()->clicked();
    ASSERT_EQ(script.openedUrls.size(), 1u);
    EXPECT_EQ(script.openedUrls[0].toString(), kHomePageUrl);
    // Return accepts and closes the about box.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(AboutBoxTest, TheSplashIsShorterAndHasNoButton) {
    AboutDialog about, splash;
    // The about box is shown so its laid-out size can be compared with the splash.
    about.show();
    // MakeSplash is called before show, so the splash is laid out in its splash form.
    splash.MakeSplash();
    splash.show();
    EXPECT_LT(splash.height(), about.height());
    EXPECT_EQ(splash.width(), about.width());
    EXPECT_TRUE(splash.OkButton()->isHidden());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.VersionLabel()->text(), "Version 1.0");
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// Each case starts from a result no key gives, so the result seen is the one
// the key or button set.
constexpr int kNoResult = -1;

TEST(PasswordDialogTest, KeysAndButtons) {
    {
        PasswordDialog form;
        EXPECT_EQ(form.windowTitle(), Message(Msg::ProgramName));
        EXPECT_EQ(form.InputLabel()->text(), Message(Msg::EnterPassword));
        form.show();
        QTest::keyClicks(form.PasswordEdit(), "1234567890123");
        EXPECT_EQ(form.PasswordEdit()->text(), "123456789012");  // a stored password holds 12 bytes
        EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
        form.setResult(kNoResult);
        QTest::keyClick(form.PasswordEdit(), Qt::Key_Return);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        PasswordDialog form;  // Chinese characters take two bytes each: six fit
        form.show();
        for (QChar c : QString::fromUtf8("一二三四五六七")) {  // typed through an input method
            // Key_unknown with text attached is how an input method's characters arrive.
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.PasswordEdit(), &typed);
        }
        // Seven characters are typed and six are kept, since twelve bytes at two each allow six.
        EXPECT_EQ(form.PasswordEdit()->text(), QString::fromUtf8("一二三四五六"));
    }
    {
        PasswordDialog form;
        form.show();
        form.setResult(kNoResult);
        QTest::keyClick(form.PasswordEdit(), Qt::Key_Return);  // an empty text is accepted too
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    {
        PasswordDialog form;
        form.show();
        QTest::keyClicks(form.PasswordEdit(), "secret");
        form.setResult(kNoResult);
        // Escape rejects the dialog and clears the typed text.
        QTest::keyClick(form.PasswordEdit(), Qt::Key_Escape);
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.PasswordEdit()->text(), "");
    }
    {
        PasswordDialog form;
        form.show();
        QTest::keyClicks(form.PasswordEdit(), "secret");
        form.setResult(kNoResult);
        // The close box rejects the dialog like Escape, but the text is kept.
        form.close();  // the title bar's close box
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.PasswordEdit()->text(), "secret");
    }
    {
        PasswordDialog form;
        form.show();
        QTest::keyClicks(form.PasswordEdit(), "x");
        form.setResult(kNoResult);
        // Cancel clears the text like Escape.
        form.CancelButton()->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.PasswordEdit()->text(), "");
    }
}

}  // namespace
}  // namespace qbx
