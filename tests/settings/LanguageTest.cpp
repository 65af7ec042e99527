/*
 * Tests the interface localisation. ApplyLanguage reads the language-file section named by a
 * window's object name and sets the captions, hints, tab texts and titles of that window's
 * children. Given a LanguageHost, it also loads the [Strings] message table and sets the bookmark
 * captions, the attachment column headers and the search label. TestWindow plays the main window,
 * with one component of each kind, and its design texts stand for the built-in simplified Chinese.
 * Language::Current() and the message table are shared by the whole process, so the fixture resets
 * both around each test. Further tests cover the locale-to-file mapping, Qt's own translations,
 * Windows font substitution and the carried English file.
 */
#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/FontFaces.h"
#include "settings/IniFile.h"
#include "settings/Localization.h"
#include "settings/Messages.h"

namespace qbx {
namespace {

// A small stand-in for the main window with one component of each kind.
class TestWindow : public QWidget, public LanguageHost {
public:
    // The default object name QbxForm selects the main window's section of the language file;
    // other names select other sections.
    explicit TestWindow(const QString& name = QStringLiteral("QbxForm")) {
        setObjectName(name);
        setWindowTitle("design caption");
        auto* layout = new QVBoxLayout(this);
        open = Add<QAction>("OpenAction", this);
        open->setText(QString::fromUtf8("打开(&O)"));
        open->setToolTip(QString::fromUtf8("打开"));
        label = Make<QLabel>("SearchLabel", layout);
        label->setText("label");
        edit = Make<QLineEdit>("ContextAuthorEdit", layout);
        check = Make<QCheckBox>("LoadQbxCheckBox", layout);
        check->setText("check");
        speed = Make<QToolButton>("PrevSpeedButton", layout);
        speed->setText("prev");
        tabs = Make<QTabWidget>("LeftPageControl", layout);
        page = new QWidget;
        page->setObjectName("IndexTabSheet");
        tabs->addTab(page, QString::fromUtf8("索引"));
        group = Make<QGroupBox>("ContextTypeRadioGroup", layout);
        group->setTitle(QString::fromUtf8("图标类型"));
        toolbar = Make<QToolBar>("ViewToolBar", layout);
        toolbar->setWindowTitle("view");
        toolbar->addAction(open);
        // widgetForAction returns the tool button the toolbar made for the open action, so the
        // test can check what text that button shows.
        actionButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(open));
        radio = Make<QRadioButton>("SomeRadio", layout);
        radio->setText("radio");
        recent = new QMenu(this);
        recent->setObjectName("RecentFileMenuitem");
        recent->setTitle(QString::fromUtf8("最近文件(&R)"));
        // Twenty actions, bookmark1 to bookmark10 and gobookmark1 to gobookmark10, start with
        // placeholder texts so SetBookmarkWord can be seen replacing each of them.
        for (int n = 1; n <= 10; ++n) {
            Add<QAction>(QStringLiteral("bookmark%1").arg(n), this)->setText("x");
            Add<QAction>(QStringLiteral("gobookmark%1").arg(n), this)->setText("y");
        }
    }
    // Creates a T owned by `parent` and named, so findChild and the language file's
    // "Name.Property" keys can reach it.
    template <typename T>
    T* Add(const QString& name, QWidget* parent) {
        auto* o = new T(parent);
        o->setObjectName(name);
        return o;
    }
    // Parents the new widget to the window, like Add, and also places it in the layout.
    template <typename T>
    T* Make(const QString& name, QVBoxLayout* layout) {
        auto* w = Add<T>(name, this);
        layout->addWidget(w);
        return w;
    }
    // These names are handed to the localiser through LanguageHost; ExporttoNormalMenuitem names
    // no child of this window.
    QStringList CaptionedItems() const override {
        return {"RecentFileMenuitem", "ExporttoNormalMenuitem", "ContextTypeRadioGroup"};
    }
    // As the main window's bookmark items take it.
    void SetBookmarkWord(const QString& word) override {
        // Each number sets both actions through BookmarkCaption. With the word "Bookmark", n=3
        // gives "Bookmark&3" and n=10 gives "Bookmark1&0", as the English test expects.
        for (int n = 1; n <= 10; ++n)
            for (const char* prefix : {"bookmark", "gobookmark"})
                findChild<QAction*>(prefix + QString::number(n))->setText(BookmarkCaption(word, n));
    }
    QStringList AttachmentColumnHeaders() const override { return headers; }
    void SetAttachmentColumnHeaders(const QStringList& h) override { headers = h; }
    // The message is read when this is called, so it yields the language just loaded. In English
    // that is "Title Search".
    void RelabelSearchMode() override { label->setText(Message(Msg::TitleSearchLabel)); }
    // Records that the localiser called the host, so a test can check it.
    void ApplyDocumentTexts() override { documentTextsApplied = true; }

    QAction* open;
    QLabel* label;
    QLineEdit* edit;
    QCheckBox* check;
    QToolButton* speed;
    QTabWidget* tabs;
    QWidget* page;
    QGroupBox* group;
    QToolBar* toolbar;
    QToolButton* actionButton;
    QRadioButton* radio;
    QMenu* recent;
    // These are the design-time headers, four columns with a Chinese first one; the English file
    // replaces all four.
    QStringList headers = {QString::fromUtf8("文件名"), "b", "c", "d"};
    bool documentTextsApplied = false;
};

class LanguageTest : public ::testing::Test {
protected:
    // Clears any [Strings] texts an earlier test loaded, so each test starts from the built-in
    // messages.
    void SetUp() override { ResetMessageTable(); }
    // Puts back the built-in Chinese language file name, so the next test does not inherit a
    // switched language.
    void TearDown() override {
        ResetMessageTable();
        Language::Current().SetFileName(kChineseLanguageFile);
    }
    // Writes a language file into ConfigDir(), creating the folder first if it is missing.
    static void WriteLanguageFile(const QString& name, const QByteArray& text) {
        QDir().mkpath(ConfigDir());
        QFile f(ConfigDir() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(LanguageTest, LocaleChoosesTheLanguageFile) {
    const struct {
        const char* locale;
        const char* file;
    } cases[] = {
        {"zh_CN", "qbxchs.ini"}, {"zh_TW", "qbxcht.ini"},      {"zh_HK", "qbxcht.ini"},
        {"zh_MO", "qbxcht.ini"}, {"zh_Hant_SG", "qbxcht.ini"}, {"zh_SG", "qbxeng.ini"},
        {"en_US", "qbxeng.ini"}, {"en_TW", "qbxeng.ini"},      {"C", "qbxeng.ini"},
    };
    // Only zh_CN picks simplified Chinese. A TW, HK or MO region, or the Hant script, picks
    // traditional. zh_SG, and any other language even with region TW, falls back to English.
    for (const auto& c : cases)
        EXPECT_EQ(GetLanguageFileName(QLocale(QString::fromLatin1(c.locale))), c.file) << c.locale;
    EXPECT_EQ(LanguageFileForTag(0), "qbxeng.ini");
    EXPECT_EQ(LanguageFileForTag(1), "qbxchs.ini");
    EXPECT_EQ(LanguageFileForTag(2), "qbxcht.ini");
    // Tag 7 is none of the three known tags and falls back to simplified Chinese.
    EXPECT_EQ(LanguageFileForTag(7), "qbxchs.ini");
}

TEST_F(LanguageTest, SimplifiedChineseIsBuiltIn) {
    TestWindow w;
    Language::Current().SetFileName(kChineseLanguageFile);
    WriteLanguageFile("qbxchs.ini", "[QbxForm]\r\nOpenAction.Caption=changed\r\n");  // never read
    // TestWindow is both the window and its LanguageHost, so the messages, bookmarks and headers
    // are set as well.
    ApplyLanguage(&w, &w);
    // The design caption gives way to the built-in program name.
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Quirebox 阅读器"));
    EXPECT_EQ(w.open->text(), QString::fromUtf8("打开(&O)"));
    // Qt appends a display name to every window title: none is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Removed so that no later test finds this file.
    QFile::remove(ConfigDir() + "qbxchs.ini");
}

TEST_F(LanguageTest, TheEnglishFileLocalisesEveryKindOfComponent) {
    // The language is chosen before the window is built, and ApplyLanguage then replaces the
    // design texts.
    Language::Current().SetFileName(kEnglishLanguageFile);
    TestWindow w;
    ApplyLanguage(&w, &w);
    EXPECT_EQ(w.open->text(), "&Open...");
    // A hint sets both the tool tip and the status tip; the samples below show a hint holding a
    // short and a long text separated by '|'.
    EXPECT_EQ(w.open->toolTip(), "Open");
    EXPECT_EQ(w.open->statusTip(), "Open an existing Quirebox document");
    EXPECT_EQ(w.speed->toolTip(), "Previous Node");
    EXPECT_EQ(w.speed->statusTip(), "Goto previous node");
    EXPECT_EQ(w.speed->text(), "prev");  // no caption key: unchanged
    EXPECT_EQ(w.tabs->tabText(0), "Index");
    EXPECT_EQ(w.group->title(), "Icon Type");
    EXPECT_EQ(w.toolbar->windowTitle(), "View Toolbar");      // values lose their outer blanks
    EXPECT_FALSE(QFile::exists(ConfigDir() + "qbxeng.ini"));  // the carried table, no file
    EXPECT_EQ(w.recent->title(), "&Recent File");
    // The caption of LoadQbxCheckBox lives under [OptionForm], not [QbxForm], so the main window
    // keeps its text.
    EXPECT_EQ(w.check->text(), "check");
    // The ten bookmark captions take the word read from the English file.
    EXPECT_EQ(w.findChild<QAction*>("bookmark3")->text(), "Bookmark&3");
    EXPECT_EQ(w.findChild<QAction*>("gobookmark10")->text(), "Bookmark1&0");  // shown as "Bookmark10"
    // All four design headers are replaced by the English ones.
    EXPECT_EQ(w.headers, (QStringList{"FileName", "FileSize", "Type", "Save Time"}));
    EXPECT_EQ(Message(Msg::NodeNeedsChildren), "Selecting node must have children nodes");  // "23 =" still matches
    EXPECT_EQ(Message(Msg::SearchingNow), "Now Searching");
    EXPECT_EQ(w.label->text(), "Title Search");  // the search label re-labelled from message 13
    EXPECT_EQ(w.windowTitle(), "Quirebox Viewer");
    // The host's document texts are applied as part of ApplyLanguage.
    EXPECT_TRUE(w.documentTextsApplied);
    EXPECT_EQ(w.label->font(), QFont());  // no face is forced on the widgets
    EXPECT_EQ(w.edit->font(), QFont());
    EXPECT_EQ(w.actionButton->text(), "Open");  // from its action, as a tool button shows it
}

TEST_F(LanguageTest, MissingKeysKeepTheCurrentTexts) {
    // The traditional file holds one caption and messages 0 to 10 only, so every other text has to
    // fall back.
    Language::Current().SetFileName(kTraditionalLanguageFile);
    WriteLanguageFile(
        "qbxcht.ini",
        "[QbxForm]\r\nOpenAction.Caption=\xE9\x96\x8B\xE5\x95\x9F\r\n"
        "[Strings]\r\n0=zero\r\n1=one\r\n2=two\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n10=10\r\n");
    TestWindow w;
    // A text set at run time is still overwritten by the bookmark caption.
    w.findChild<QAction*>("bookmark1")->setText("something else");
    ApplyLanguage(&w, &w);
    EXPECT_EQ(w.open->text(), QString::fromUtf8("開啟"));
    // There is no key for the tab, so its current text stays.
    EXPECT_EQ(w.tabs->tabText(0), QString::fromUtf8("索引"));
    EXPECT_EQ(w.findChild<QAction*>("bookmark1")->text(), QString::fromUtf8("书签&1"));  // no "BookMark" key
    // ProgramName is message 1 and ContentLengthLabel message 10, both read from the file.
    // LineLabel is message 11, past the file's last number, so it keeps its built-in text.
    EXPECT_EQ(Message(Msg::ProgramName), "one");
    EXPECT_EQ(Message(Msg::ContentLengthLabel), "10");
    EXPECT_EQ(Message(Msg::LineLabel), QString::fromUtf8("行:"));
    EXPECT_EQ(Message(Msg::ExeMadeRunNow), BuiltInMessages()[38]);
    // The window title follows the ProgramName message, here "one".
    EXPECT_EQ(w.windowTitle(), "one");
}

TEST_F(LanguageTest, OtherWindowsUseTheirOwnSection) {
    Language::Current().SetFileName(kEnglishLanguageFile);
    // The object name OptionForm selects [OptionForm] instead of [QbxForm].
    TestWindow w("OptionForm");
    // layout() is the QVBoxLayout made in the constructor, so the cast holds. This adds a second
    // checkbox under the same name as w.check.
    auto* box = w.Make<QCheckBox>("LoadQbxCheckBox", static_cast<QVBoxLayout*>(w.layout()));
    box->setText("x");
    // No host is given, so the message table, bookmarks and headers are left alone.
    ApplyLanguage(&w);
    EXPECT_EQ(w.windowTitle(), "Options");
    EXPECT_EQ(w.check->text(), "Reload Open F&ile on Startup");
    EXPECT_EQ(w.open->text(), QString::fromUtf8("打开(&O)"));    // OpenAction is no key of [OptionForm]
    EXPECT_EQ(Message(Msg::ProgramName), BuiltInMessages()[1]);  // only the main window reads [Strings]
}

// The switch works both ways in any session, whatever the start language.
TEST_F(LanguageTest, SwitchingLanguagesBringsTheBuiltInTextsBack) {
    for (const char* start : {kChineseLanguageFile, kEnglishLanguageFile}) {
        // SCOPED_TRACE tags each failure with the start file, since the loop runs the same checks
        // twice.
        SCOPED_TRACE(start);
        Language::Current().SetFileName(start);
        TestWindow w;
        ApplyLanguage(&w, &w);
        // Tag 0 switches to English.
        SwitchLanguage(0, &w, &w);
        EXPECT_EQ(w.open->text(), "&Open...");
        EXPECT_EQ(w.open->toolTip(), "Open");
        EXPECT_EQ(w.recent->title(), "&Recent File");
        EXPECT_EQ(w.headers[0], "FileName");
        EXPECT_EQ(Message(Msg::ProgramName), "Quirebox Viewer");
        // Switching back restores the built-in Chinese texts, including design texts the English
        // file had replaced (the open caption and tool tip, the tab text, the first header), and
        // sets the file name to qbxchs.ini.
        SwitchLanguage(1, &w, &w);
        EXPECT_EQ(Language::Current().FileName(), "qbxchs.ini");
        EXPECT_EQ(w.open->text(), QString::fromUtf8("打开(&O)"));
        EXPECT_EQ(w.open->toolTip(), QString::fromUtf8("打开"));
        EXPECT_EQ(w.recent->title(), QString::fromUtf8("最近文件(&R)"));
        EXPECT_EQ(w.tabs->tabText(0), QString::fromUtf8("索引"));
        EXPECT_EQ(w.headers[0], QString::fromUtf8("文件名"));
        EXPECT_EQ(Message(Msg::ProgramName), QString::fromUtf8("Quirebox 阅读器"));
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Quirebox 阅读器"));
        // A second switch to English shows the texts can be replaced again after they were
        // restored.
        SwitchLanguage(0, &w, &w);
        EXPECT_EQ(w.open->text(), "&Open...");
    }
}

// Qt's own dialogs follow the interface language.
TEST_F(LanguageTest, QtsOwnTextsFollowTheLanguage) {
    // Qt's untranslated source text, which English must give back.
    const QString lookIn = QStringLiteral("Look in:");
    Language::Current().SetFileName(kChineseLanguageFile);
    // UseQtTranslations loads Qt's translations for the current language and returns false when
    // they cannot be found.
    ASSERT_TRUE(UseQtTranslations()) << "Qt's translations are not installed";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QString::fromUtf8("确定"));
    Language::Current().SetFileName(kEnglishLanguageFile);
    // For English the call still succeeds, and Qt's lookups return their source texts again.
    EXPECT_TRUE(UseQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
}

// The Windows face names of settings and documents show in installed fonts
// that look like them.
TEST(FontFacesTest, WindowsFacesShowInInstalledFonts) {
    // The substitutions must be installed before any font is resolved. QFontInfo then reports the
    // family actually used, not the one asked for.
    InstallFontSubstitutions();
    const struct {
        const char* windowsFace;
        const char* shownAs;  // the start of the installed family
    } cases[] = {
        {"宋体", "Noto Serif CJK"},          {"SimSun", "Noto Serif CJK"}, {"黑体", "Noto Sans CJK"},
        {"MS Sans Serif", "DejaVu Sans"},    {"Arial", "DejaVu Sans"},     {"Times New Roman", "DejaVu Serif"},
        {"Courier New", "DejaVu Sans Mono"},
    };
    // Only the start of the family is compared, so "Noto Serif CJK SC" or a similar variant also
    // passes.
    for (const auto& c : cases)
        EXPECT_TRUE(QFontInfo(QFont(QString::fromUtf8(c.windowsFace))).family().startsWith(c.shownAs))
            << c.windowsFace << " shows as "
            << QFontInfo(QFont(QString::fromUtf8(c.windowsFace))).family().toStdString();
}

TEST(EnglishFileTest, IsAsciiWithCrLfAndHoldsEveryMessage) {
    // EnglishLanguageFile returns the English file carried inside the program, not one from disk.
    const QByteArray file = EnglishLanguageFile();
    ASSERT_FALSE(file.isEmpty());
    // Every byte is ASCII.
    for (char c : file) ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80);
    // The LF and CRLF counts are equal only if every LF follows a CR.
    EXPECT_EQ(file.count("\r\n"), file.count('\n'));
    // The key "23 " has a blank before '='; keys are trimmed, so it is still read as message 23.
    EXPECT_TRUE(file.contains("\r\n23 =Selecting node must have children nodes\r\n"));
    // Reading the bytes as Latin-1 is exact here because every byte is ASCII.
    const IniFile ini = IniFile::FromText(QString::fromLatin1(file));
    const char* english[] = {
        "Quirebox Document",
        "Quirebox Viewer",
        "Quirebox file(*.qbx)|*.qbx",
        "Save as...",
        "Open",
        "Attachment",
        "Text file(*.txt)|*.txt",
        "Rich text file(*.rtf)|*.rtf",
        "All file|*.*",
        "Count:",
        "Current Size:",
        "Row:",
        "Column:",
        "Title Search",
        "Local Search",
        "Full Text Search",
        "Keyword Search",
        "Now Searching",
        "(ReadOnly)",
        "Please input password:",
        "Select directory:",
        "Quirebox, Your Excellent Assistant for Collecting Information",
        "Search Errorage",
        "Selecting node must have children nodes",
        "You must select a node",
        "Recycle Bin",
        "Error Date",
        "Quirebox Version",
        "Error Message",
        "Current Usage",
        "Search not found",
        "Password Error!",
        "Warning",
        "The directory of exportment has already existed!",
        "Open Quirebox document failed!",
        "This document was not found.",
        "EXE file already exists! Overwrite it?",
        "Fails to open file!",
        "EXE file generated successfully. Would you like to run and test it?",
        "This attachment cannot be shown here.",
        "Open %1 with its application",
        "Convert Document",
        "EPUB book(*.epub)|*.epub",
        "HTML site, a folder(*)|*",
        "Converting: article %1 of %2",
        "Converted to %1. Open it now?",
        "%1 damaged articles were left out:",
        "%1 already exists. Replace it?",
        "PDF document(*.pdf)|*.pdf",
        "Library",
        "Indexing: document %1 of %2",
        "%1 documents indexed, %2 unchanged, %3 removed; not indexed: %4 with a password, %5 damaged",
        "The library has no folders yet. Add them on the Library page of Options.",
        "The library has not been indexed yet. Click Index now.",
        "%1 documents, %2 articles",
        "not indexed: password",
        "not indexed: damaged (%1)",
        "Choose a Library Folder",
        "Articles found: %1",
        "These files were not written:",
        "%1 is not a regular file.",
        "The settings could not be saved to %1; the file was left as it was.",
        "Now Searching %1",
        "Font",
        "&Color...",
        "Folder",
        "damaged document: %1",
        "%1: compressed block is shorter than its 4-byte length",
        "%1: compressed block declares %2 bytes, more than its %3 compressed bytes can hold",
        "%1: compressed data ends after %2 of its declared %3 bytes",
        "%1: compressed data is invalid (%2)",
        "%1: compressed data is invalid",
        "%1: compressed data breaks off after %2 of %3 bytes",
        "the document offset %1 lies beyond the end of the file",
        "%1 has a negative position (%2)",
        "%1 has a negative length (%2)",
        "%1 (%2 bytes) runs past the end of the file (%3 bytes)",
        "%1 runs past the end of the file",
        "%1 has a negative entry count (%2)",
        "%1: entry %2 of %3 runs past the end of the file",
        "%1 shares its stored bytes with the %2",
        "%1 holds %2 bytes; more than %3 MiB is not read at once",
        "out of memory inflating %1",
        "cannot read %1 of \"%2\": %3",
        "cannot create the file \"%1\": %2",
        "cannot write the file \"%1\": %2",
        "cannot write the file \"%1\"",
        "cannot open the document \"%1\": %2",
        "cannot create the folder \"%1\": %2",
        "cannot open the file \"%1\"",
        "cannot write \"%1\"",
        "cannot read \"%1\"",
        "there is no attachment %1",
        "articles that could not be read: %1",
        "header",
        "catalog",
        "catalog text",
        "catalog entry array",
        "node record",
        "body of the node at position %1",
        "attachment table at position %1",
        "data of attachment \"%1\" at position %2",
        "%1 at position %2",
        "No such file or directory",
        "Permission denied",
        "No space left on device",
        "Is a directory",
        "Not a directory",
        "Too many levels of symbolic links",
        "Read-only file system",
        "Input/output error",
        "Disk quota exceeded",
        "File exists",
        "Operation not permitted",
        "The reading places and bookmarks could not be saved to %1 (%2); the old file was left as it was.",
        "(the note shows after the article's password)",
        "A document keeps at most %1 bookmarks.",
        "Recovered articles",
        "%1 (found in the other script)",
        "Found in the other Chinese script (simplified or traditional)",
        "Filter titles (Ctrl+Shift+F)",
        "%1 (%2)",
        "The document \"%1\" is damaged and cannot be read whole. Rescue what survives of it?",
        "(rescued)",
        "Rescue Report",
        "Found %1 articles and %2 attachments.",
        "The header is intact.",
        "The header is damaged (no document password was asked).",
        "Titles and tree come from the catalog at position %1.",
        "The catalog is lost: the articles are listed in file order under \"Recovered articles\", with guessed titles.",
        "Nothing was lost.",
        "Lost: bodies cut: %1; attachments damaged: %2; records lost: %3; articles not placed in the tree: %4.",
        "Losses:",
        "Damaged or unaccounted bytes:",
        "bytes %1-%2 (%3 bytes): %4",
        "nothing sound read here",
        "... and %1 more",
        "Library: %1 documents, %2 articles, index %3",
        "Cannot be read: its folder is not there (kept until the folder is back or removed from the library)",
        "(cannot be read)",
        "Rescued (%1)",
        "rescued: articles found: %1; bodies cut: %2; attachments damaged: %3; records lost: %4",
        "%1; %2 articles could not be read",
        "Article at position %1",
        "body of the article at position %1 cut here: %2 bytes of it read",
        "body of the article at position %1 ends here, though its length claims these bytes too",
        "%1 attachment(s) of the article at position %2 damaged",
        "no record where the catalog places one",
        "%1 body lengths claim bytes their bodies do not hold.",
        "[the text breaks off here: the rest of it was lost]",
        "The header is damaged (its document password was asked).",
        "Library folder not found, so not read (its documents are kept until it is back): %1",
        "A note holds at most %1 characters: the rest was not added."};
    // The array must hold exactly kMessageCount texts, so a message added to the table fails to
    // compile until its English text is listed here.
    static_assert(std::size(english) == kMessageCount);
    // Message i is looked up under the key i in [Strings]; "?" marks a missing key.
    for (int i = 0; i < kMessageCount; ++i) EXPECT_EQ(ini.ReadString("Strings", QString::number(i), "?"), english[i]);
    // One key from each of several sections checks that the file covers the other windows too, not
    // just [Strings].
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } samples[] = {
        {"QbxForm", "ExitAction.Hint", "Exit|Quit the application;prompts to save document"},
        {"QbxForm", "Column[3].Caption", "Save Time"},
        {"QbxForm", "BookMark", "Bookmark"},
        {"QbxForm", "ZaqorLabel.Caption", kHomePageUrl},
        {"QbxForm", "ZqLabel1ContextIndexLabel.Caption", "Keyword:"},
        {"SliderForm", "MouseControl.Caption", "Control by &Mouse"},
        {"AttachmentpropertyForm", "Label3.Caption", "DateTime:"},
        {"InPwForm", "OkSpeedButton.Caption", "&Ok"},
        {"AboutForm", "myLabel3.Caption", "Thank for Zaqor's help"},
        {"NowRuningForm", "CancelButton.Caption", "&Cancel"},
        {"OptionForm", "GroupBox2.Caption", "Build Shoutcut"},
        {"ErrorShowForm", "OkSpeedButton.Caption", "&Report"},
    };
    for (const auto& s : samples) EXPECT_EQ(ini.ReadString(s.section, s.key, "?"), s.value) << s.key;
    // The built-in table has the same length as the English one.
    EXPECT_EQ(BuiltInMessages().size(), kMessageCount);
    // Built-in entry 17 keeps its trailing blank.
    EXPECT_EQ(BuiltInMessages()[17], QString::fromUtf8("正在查找 "));
}

// The carried English file's [Strings] section has one text for each message
// and nothing else: a message added to the table without its English text, a
// number given twice or a number beyond the table shows up here.
TEST(MessageTableTest, TheEnglishFileHasExactlyOneTextPerMessage) {
    QMap<int, int> seen;
    QStringList stray;
    bool inStrings = false;
    // The text is split on LF, and trimmed() then drops each line's CR and outer blanks.
    for (const QByteArray& raw : EnglishLanguageFile().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        // A section header turns the counting on or off; "[Strings]" is matched without case.
        if (line.startsWith(u'[')) inStrings = line.compare("[strings]", Qt::CaseInsensitive) == 0;
        // Headers, blank lines and comment lines are not entries and are skipped.
        if (!inStrings || line.startsWith(u'[') || line.isEmpty() || line.startsWith(u';')) continue;
        bool number = false;
        // The part before the first '=' is trimmed, so "23 =..." counts as 23. A number out of
        // range, a non-number, or a line with no '=' at all goes to `stray`.
        const int id = line.section(u'=', 0, 0).trimmed().toInt(&number);
        if (number && id >= 0 && id < kMessageCount && line.contains(u'='))
            ++seen[id];
        else
            stray << line;
    }
    EXPECT_TRUE(stray.isEmpty()) << stray.join(" | ").toStdString();
    // seen.value gives 0 for a number never seen, so a missing text and a duplicated one both fail
    // here.
    for (int id = 0; id < kMessageCount; ++id) EXPECT_EQ(seen.value(id), 1) << "message " << id;
    // The built-in table is complete too: every message has a text of its own.
    ASSERT_EQ(BuiltInMessages().size(), kMessageCount);
    // Every built-in message has text of its own; none is an empty placeholder.
    for (int id = 0; id < kMessageCount; ++id) EXPECT_FALSE(BuiltInMessages()[id].isEmpty()) << "message " << id;
}

}  // namespace
}  // namespace qbx
