#include "settings/Settings.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <QFile>
#include <QTemporaryDir>

#include <QMap>
#include <QSet>
#include <algorithm>
#include <type_traits>

namespace qbx {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("qbx.ini"); }
    void Write(const QByteArray& text) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    Settings Load() const { return SettingsFile(Path()).Load(); }
    QTemporaryDir dir;
};

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
    const Settings v = Load();
    EXPECT_EQ(StartBounds(v, QRect(0, 0, 693, 439), {1920, 1080}), QRect((1920 - 693) / 2, (1080 - 439) / 2, 693, 439));
    EXPECT_TRUE(v.WindowVisible);
    EXPECT_EQ(v.SearchIndex, 0);
    EXPECT_EQ(v.TreeLook.Color, 15785955);
    EXPECT_EQ(v.TreeLook.Font, (FontRecord{kClWindowText, 134, QString::fromUtf8("宋体"), 9, 0}));
    EXPECT_EQ(v.ContentLook.Color, kClWindow);
    EXPECT_EQ(v.SliderFont, (FontRecord{kClWhite, 0, "MS Sans Serif", 30, 0}));
    EXPECT_EQ(v.SliderBackColor, kClBlack);
    EXPECT_EQ(v.LineColor, kClRed);
    EXPECT_TRUE(v.MouseControl);
    EXPECT_EQ(v.PlaySpeed, 1);
    EXPECT_TRUE(v.LoadNearFile && v.MyLoveVisible && v.FileListVisible && v.WordWrap && v.StatusBarVisible);
    EXPECT_TRUE(v.MyLoveFile.isEmpty());
    EXPECT_TRUE(v.SearchHistory.isEmpty());
    EXPECT_EQ(v.RecentFiles, QStringList(5, QString()));
    EXPECT_EQ(v.FileToolBar.Left, kUnset);
}

TEST_F(SettingsTest, LoadingReadsTheFile) {
    Write(
        "[SearchList]\nListValues0=a\nListValues1=b\nListValues2=c\nListValues3=\nListValues4=e\n"
        "[QbxForm]\nState=0\nWidth=800\nHeight=600\nLeft=10\nTop=20\nSearchIndex=3\nQbxFormVisible=0\n"
        "[TreeView]\nColor=-2147483643\nFontName=Noto Sans\nFontSize=12\nFontStyle=0x103\nCharset=300\n"
        "[RichEdit]\nWordWrap=0\n[ControlBar]\nViewToolBarVisible=0\nFileToolBarLeft=5\n"
        "[File]\nFileList0=\nFileList1=/docs/one.qbx\nMyLoveFile=/fav.qbx\nListViewStyle=3\nLoadNearFile=0\n");
    const Settings v = Load();
    EXPECT_EQ(v.SearchHistory, (QStringList{"a", "b", "c"}));  // reading ends at the first empty value
    EXPECT_EQ(StartBounds(v, QRect(0, 0, 693, 439), {1920, 1080}), QRect(10, 20, 800, 600));
    EXPECT_FALSE(v.WindowVisible);
    EXPECT_EQ(v.SearchIndex, 3);
    EXPECT_EQ(v.TreeLook.Color, kClWindow);
    EXPECT_EQ(v.TreeLook.Font, (FontRecord{kClWindowText, 300 & 0xFF, "Noto Sans", 12, 3}));
    EXPECT_FALSE(v.WordWrap);
    EXPECT_FALSE(v.ViewToolBar.Visible);
    EXPECT_EQ(v.FileToolBar.Left, 5);
    EXPECT_EQ(v.FileToolBar.Width, kUnset);  // the window keeps its own
    EXPECT_EQ(v.RecentFiles, (QStringList{"", "/docs/one.qbx", "", "", ""}));
    EXPECT_EQ(v.MyLoveFile, "/fav.qbx");
    EXPECT_EQ(v.ListViewStyle, 3);
    EXPECT_FALSE(v.LoadNearFile);
}

TEST_F(SettingsTest, AMaximizedWindowIgnoresAndWritesTheFallbackBounds) {
    Write("[QbxForm]\nState=2\nWidth=1\nHeight=1\nLeft=1\nTop=1\n");
    SettingsFile file(Path());
    Settings v = file.Load();
    EXPECT_EQ(StartBounds(v, QRect(0, 0, 693, 439), {1920, 1080}), QRect(0, 0, 693, 439));
    EXPECT_EQ(v.WindowState, 2);
    KeepBounds(v, 2, QRect(0, 0, 1920, 1050), {1920, 1080});
    ASSERT_TRUE(file.Save(v));
    const IniFile saved(Path());
    EXPECT_EQ(saved.ReadInteger("QbxForm", "State", 0), 2);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Width", 0), 540);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Height", 0), 411);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Left", 0), 640);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Top", 0), 360);
}

TEST_F(SettingsTest, SavingWritesEveryValueAndKeepsHiddenToolbarPlaces) {
    Write("; my settings\n[ControlBar]\nOtherToolBarLeft=99\n");
    {
        SettingsFile file(Path());
        Settings v = file.Load();
        for (int i = 0; i < 12; ++i) v.SearchHistory << QString("h%1").arg(i);
        v.OtherToolBar.Visible = false;  // the window does not collect a hidden toolbar's place
        v.FileToolBar = {true, 0, 0, 200, 26};
        v.NearFile = QString::fromUtf8("/home/用户/近.qbx");
        v.RecentFiles[0] = "/r.qbx";
        v.SliderFont.Style = kFontBold | kFontItalic;
        v.LanguageFile = "qbxchs.ini";
        ASSERT_TRUE(file.Save(v));
    }
    const IniFile saved(Path());
    EXPECT_TRUE(saved.Text().startsWith("; my settings\n"));
    EXPECT_EQ(saved.ReadString("SearchList", "ListValues11", ""), "h11");
    EXPECT_EQ(saved.ReadInteger("ControlBar", "OtherToolBarLeft", 0), 99);
    EXPECT_FALSE(saved.HasKey("ControlBar", "OtherToolBarWidth"));  // never stored, never invented
    EXPECT_FALSE(saved.ReadBool("ControlBar", "OtherToolBarVisible", true));
    EXPECT_EQ(saved.ReadInteger("ControlBar", "FileToolBarWidth", 0), 200);
    EXPECT_EQ(saved.ReadString("File", "NearFile", ""), QString::fromUtf8("/home/用户/近.qbx"));
    EXPECT_EQ(saved.ReadString("File", "FileList0", ""), "/r.qbx");
    EXPECT_EQ(saved.ReadInteger("SliderRichedit", "FontStyle", 0), 3);
    EXPECT_EQ(saved.ReadInteger("RichEdit", "Color", 0), kClWindow);
    EXPECT_EQ(saved.ReadString("File", "LanguageIniFile", ""), "qbxchs.ini");

    const Settings again = Load();
    EXPECT_EQ(again.SearchHistory.size(), 10);  // only ListValues0..9 are read back
    EXPECT_EQ(again.RecentFiles.value(0), "/r.qbx");
    EXPECT_EQ(again.OtherToolBar.Left, 99);
}

// Values no window wrote: a number beyond its bounds is clamped into them, a
// choice outside its values is the default, text where a number belongs is
// the default; colours take any 32-bit value.
TEST_F(SettingsTest, AbsurdValuesAreReadIntoTheirRange) {
    const struct {
        const char* section;
        const char* key;
        const char* stored;
        int expected;
    } cases[] = {
        {"QbxForm", "Width", "-5", 0},
        {"QbxForm", "Width", "99999999", 16384},
        {"QbxForm", "Width", "wide", 693},
        {"QbxForm", "Height", "", 439},
        {"QbxForm", "Height", "4294967295", 0},  // -1 as a 32-bit number
        {"QbxForm", "Left", "-999999", -32768},
        {"QbxForm", "Top", "0x7FFFFFFF", 32767},
        {"QbxForm", "Left", "left", kUnset},
        {"QbxForm", "State", "7", 0},
        {"QbxForm", "State", "-1", 0},
        {"QbxForm", "State", "2", 2},
        {"QbxForm", "SearchIndex", "9", 3},
        {"QbxForm", "SearchIndex", "-4", 0},
        {"SliderForm", "PlaySpeed", "0", 1},
        {"SliderForm", "PlaySpeed", "1000", 70},
        {"SliderForm", "PlaySpeed", "2.5", 1},
        {"SliderForm", "LineColor", "-1", -1},
        {"LeftForm", "Width", "-180", 0},
        {"TreeView", "FontSize", "-3", 0},
        {"TreeView", "FontSize", "100000", 999},
        {"TreeView", "Charset", "300", 300 & 0xFF},
        {"RichEdit", "ChineseScript", "5", 0},
        {"RichEdit", "ChineseScript", "1", 1},
        {"File", "ListViewStyle", "12", 3},
        {"ControlBar", "FileToolBarWidth", "-26", 0},
        {"ControlBar", "ViewToolBarLeft", "123456", 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.stored);
        Write(QByteArray("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
        Settings v = Load();
        EXPECT_EQ(NumberSetting(v, c.section, c.key), c.expected);
    }
    for (const char* stored : {"yes", "", "0x"}) {
        Write(QByteArray("[QbxForm]\nQbxFormVisible=") + stored + "\n");
        EXPECT_TRUE(Load().WindowVisible) << stored;
    }
}

// Every key of the table goes into the file and comes back: a value unlike
// its default for each, saved into a new file and loaded again.
TEST_F(SettingsTest, EveryKeyOfTheTableComesBackAsSaved) {
    Settings saved;
    int n = 0;
    for (const SettingKey& k : SettingKeys()) {
        ++n;
        std::visit(
            [&](const auto& ref) {
                using Ref = std::decay_t<decltype(ref)>;
                if constexpr (std::is_same_v<Ref, const SettingList*>)
                    saved.*ref->value = QStringList{QString("/%1/a").arg(n), QString("/%1/b").arg(n)};
                else if constexpr (std::is_same_v<Ref, std::function<bool&(Settings&)>>)
                    ref(saved) = !ref(saved);
                else if constexpr (std::is_same_v<Ref, std::function<QString&(Settings&)>>)
                    ref(saved) = QString::fromUtf8("值 %1").arg(n);
                else if constexpr (std::is_same_v<Ref, std::function<uint8_t&(Settings&)>>)
                    ref(saved) = kFontItalic | kFontStrikeOut;
                else
                    ref(saved) = std::clamp(n, k.range.min, k.range.max) & k.writeMask;
            },
            k.value);
    }
    ASSERT_TRUE(SettingsFile(Path()).Save(saved));
    Settings loaded = Load();
    for (const SettingKey& k : SettingKeys()) {
        SCOPED_TRACE(QString("%1/%2").arg(k.section, k.key).toStdString());
        std::visit(
            [&](const auto& ref) {
                if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, const SettingList*>) {
                    // The recent files are read as their five places.
                    const QStringList& back = loaded.*ref->value;
                    EXPECT_EQ(back.mid(0, 2), (saved.*ref->value).mid(0, 2));
                } else {
                    EXPECT_EQ(ref(loaded), ref(saved));
                }
            },
            k.value);
    }
}

// Every key is declared once: no two rows address the same key.
TEST_F(SettingsTest, EveryKeyIsDeclaredOnce) {
    QSet<QString> seen;
    for (const SettingKey& k : SettingKeys()) {
        const QString id = QString::fromLatin1(k.section).toLower() + u'/' + k.key.toLower();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
}

// A new file has the sections, and in them the keys, in the order the
// original program wrote them: the search history first, a font's style
// right after its charset, the recent files right after the last file.
TEST_F(SettingsTest, ANewFileHasTheKeysInTheirOrder) {
    Settings v;
    KeepBounds(v, 0, QRect(10, 20, 693, 439), {1920, 1080});
    v.SearchHistory = {"moon"};
    v.RecentFiles = {"/a.qbx", "", "", "", ""};
    v.FileToolBar = {true, 11, 0, 104, 26};
    ASSERT_TRUE(SettingsFile(Path()).Save(v));
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList sections;
    QMap<QString, QStringList> keys;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            sections << line.mid(1, line.size() - 2);
        else if (line.contains('='))
            keys[sections.last()] << line.section('=', 0, 0);
    }
    EXPECT_EQ(sections, QStringList({"SearchList", "QbxForm", "SliderForm", "LeftForm", "TreeView", "RichEdit",
                                     "SliderRichedit", "ControlBar", "StatusBar", "File"}));
    EXPECT_EQ(keys["SearchList"].first(), "ListValues0");
    EXPECT_EQ(keys["QbxForm"],
              QStringList({"QbxFormVisible", "State", "SearchIndex", "Width", "Height", "Left", "Top"}));
    EXPECT_EQ(keys["SliderForm"], QStringList({"MouseControl", "PlaySpeed", "LineColor", "FontColor"}));
    EXPECT_EQ(keys["TreeView"], QStringList({"Color", "FontName", "FontSize", "FontColor", "Charset", "FontStyle"}));
    EXPECT_EQ(keys["RichEdit"].mid(0, 7),
              QStringList({"Color", "FontName", "FontSize", "FontColor", "Charset", "FontStyle", "WordWrap"}));
    EXPECT_EQ(keys["SliderRichedit"], QStringList({"FontName", "FontSize", "FontColor", "Charset", "FontStyle"}));
    EXPECT_EQ(keys["ControlBar"].mid(0, 3),
              QStringList({"OtherToolBarVisible", "ViewToolBarVisible", "FileToolBarVisible"}));
    EXPECT_EQ(keys["File"],
              QStringList({"MyLoveFile", "NearFile", "FileList0", "FileList1", "FileList2", "FileList3", "FileList4",
                           "LoadNearFile", "MyLoveVisible", "FileListVisible", "ListViewStyle", "LanguageIniFile",
                           "RememberReadingPlace"}));
}

// Two windows on one file, each loaded at its start: each save writes what
// that window changed into the file as it is then, so neither loses the
// other's changes; a value both changed is the last saver's.
TEST_F(SettingsTest, EachSaveMergesItsOwnChangesIntoTheFileOnDisk) {
    Write("[RichEdit]\nWordWrap=1\n[Encodings]\n/old.qbx=big5\n/kept.qbx=utf-8\n[Library]\nFolder0=/books\n");
    SettingsFile firstFile(Path()), secondFile(Path());
    Settings first = firstFile.Load(), second = secondFile.Load();

    second.DocumentEncodings["/new.qbx"] = "shift_jis";
    second.DocumentEncodings.erase("/old.qbx");
    second.LibraryFolders << "/more";
    second.ViewToolBar = {true, 200, 28, 169, 26};
    second.NearFile = "/second.qbx";
    second.WordWrap = false;
    ASSERT_TRUE(secondFile.Save(second));

    first.SearchHistory = {"moon"};
    first.TreeLook.Color = 0x123456;
    first.NearFile = "/first.qbx";
    ASSERT_TRUE(firstFile.Save(first));

    const Settings merged = Load();
    EXPECT_EQ(merged.DocumentEncodings,
              (std::map<QString, QString>{{"/kept.qbx", "utf-8"}, {"/new.qbx", "shift_jis"}}));
    EXPECT_EQ(merged.LibraryFolders, (QStringList{"/books", "/more"}));
    EXPECT_EQ(merged.ViewToolBar.Left, 200);
    EXPECT_EQ(merged.ViewToolBar.Top, 28);
    EXPECT_FALSE(merged.WordWrap);
    EXPECT_EQ(merged.SearchHistory, QStringList{"moon"});
    EXPECT_EQ(merged.TreeLook.Color, 0x123456);
    EXPECT_EQ(merged.NearFile, "/first.qbx");

    // A second save of the same window merges against its first.
    first.DocumentEncodings.erase("/kept.qbx");
    ASSERT_TRUE(firstFile.Save(first));
    EXPECT_EQ(Load().DocumentEncodings, (std::map<QString, QString>{{"/new.qbx", "shift_jis"}}));
    EXPECT_FALSE(Load().WordWrap);
}

// The original program wrote qbx.ini in code page 936: its Chinese values
// survive a start and are saved back as UTF-8.
TEST_F(SettingsTest, ASettingsFileInCodePage936IsReadAndSavedAsUtf8) {
    Write("[SearchList]\r\nListValues0=\xD6\xD0\xCE\xC4\r\n[TreeView]\r\nFontName=\xCB\xCE\xCC\xE5\r\n");
    {
        SettingsFile file(Path());
        const Settings v = file.Load();
        EXPECT_EQ(v.SearchHistory, QStringList{QString::fromUtf8("中文")});
        EXPECT_EQ(v.TreeLook.Font.Name, QString::fromUtf8("宋体"));
        ASSERT_TRUE(file.Save(v));
    }
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("ListValues0=\xE4\xB8\xAD\xE6\x96\x87")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("FontName=\xE5\xAE\x8B\xE4\xBD\x93")) << saved.toStdString();
}

// A value holding a line break cannot add a key of its own to the file.
TEST_F(SettingsTest, LineBreaksInValuesBecomeBlanks) {
    Settings v;
    v.SearchHistory = {"a\nMyLoveFile=/evil.qbx", "b\r\\c"};
    ASSERT_TRUE(SettingsFile(Path()).Save(v));
    const Settings again = Load();
    EXPECT_EQ(again.SearchHistory, (QStringList{"a MyLoveFile=/evil.qbx", "b \\c"}));
    EXPECT_TRUE(again.MyLoveFile.isEmpty());
}

TEST_F(SettingsTest, AnUnwritableFileIsReportedToTheCaller) {
    QFile blocker(dir.filePath("folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsFile file(dir.filePath("folder/qbx.ini"));
    EXPECT_FALSE(file.Save(file.Load()));
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// The library's folders: a list of any length, saved exactly (a removed
// folder leaves no key behind), read up to the first gap, each once.
TEST_F(SettingsTest, LibraryFoldersAreSavedExactly) {
    Write("[Library]\nFolder0=/books\nFolder1=/more\nFolder2=/books\nFolder3=\nFolder4=/after-a-gap\n");
    Settings v = Load();
    EXPECT_EQ(v.LibraryFolders, (QStringList{"/books", "/more"}));
    v.LibraryFolders = {"/a", "/b", "/c"};
    ASSERT_TRUE(SettingsFile(Path()).Save(v));
    EXPECT_EQ(Load().LibraryFolders, (QStringList{"/a", "/b", "/c"}));
    v.LibraryFolders = {"/b"};
    ASSERT_TRUE(SettingsFile(Path()).Save(v));
    EXPECT_EQ(Load().LibraryFolders, QStringList{"/b"});
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Folder0=/b"));
    for (const char* gone : {"Folder1", "Folder2", "Folder3", "Folder4"}) EXPECT_FALSE(text.contains(gone)) << gone;
}

}  // namespace
}  // namespace qbx

namespace qbx {
namespace {

// Remembered encodings come back exactly, whatever their paths hold: a line
// break cannot add a section or a key of its own to the file.
TEST_F(SettingsTest, RememberedEncodingsComeBackWhateverTheirPaths) {
    Settings v;
    v.LibraryFolders = {"/books"};
    v.DocumentEncodings = {
        {"/a\n[Library]\nFolder0=big5", "big5"},
        {"/b\r\nFolder1=/evil", "utf-8"},
        {"/c=d.qbx", "shift_jis"},
        {"[section", "big5"},
        {";comment", "big5"},
        {" /leading and trailing ", "big5"},
        {"/tab\there\x1b[31m", "gb18030"},
        {"%2Fnot-encoded", "utf-8"},
        {"/100%25.qbx", "big5"},
        {QString::fromUtf8("/文档/中文.qbx"), "big5"},
        {"/Case.qbx", "big5"},
        {"/case.qbx", "utf-8"},
    };
    ASSERT_TRUE(SettingsFile(Path()).Save(v));
    const Settings again = Load();
    EXPECT_EQ(again.DocumentEncodings, v.DocumentEncodings);
    EXPECT_EQ(again.LibraryFolders, QStringList{"/books"});
    // Saved again unchanged, the file stays the same.
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    ASSERT_TRUE(SettingsFile(Path()).Save(again));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

// The file remembers the 500 most recent choices: new ones go last, the
// oldest fall out, and a file of 20,000 (from an older version) is cut.
TEST_F(SettingsTest, RememberedEncodingsAreTheMostRecentFiveHundred) {
    QByteArray text = "[Encodings]\n";
    for (int i = 0; i < 20000; ++i) text += "/old/" + QByteArray::number(i) + ".qbx=big5\n";
    text += "[File]\nNearFile=/near.qbx\n";
    Write(text);
    SettingsFile file(Path());
    Settings v = file.Load();
    ASSERT_EQ(v.DocumentEncodings.size(), size_t(kRememberedEncodings));
    EXPECT_EQ(v.DocumentEncodings.count("/old/19500.qbx"), 1u);
    EXPECT_EQ(v.DocumentEncodings.count("/old/19499.qbx"), 0u);
    EXPECT_EQ(v.NearFile, "/near.qbx");
    v.DocumentEncodings["/new.qbx"] = "utf-8";
    v.DocumentEncodings["/old/19500.qbx"] = "utf-8";  // chosen again: recent now
    ASSERT_TRUE(file.Save(v));
    const Settings again = Load();
    ASSERT_EQ(again.DocumentEncodings.size(), size_t(kRememberedEncodings));
    EXPECT_EQ(again.DocumentEncodings.at("/new.qbx"), "utf-8");
    EXPECT_EQ(again.DocumentEncodings.at("/old/19500.qbx"), "utf-8");
    EXPECT_EQ(again.DocumentEncodings.count("/old/19501.qbx"), 0u);  // the oldest left
    EXPECT_EQ(again.DocumentEncodings.count("/old/19502.qbx"), 1u);
    EXPECT_EQ(again.NearFile, "/near.qbx");
}

}  // namespace
}  // namespace qbx
