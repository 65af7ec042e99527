#include "settings/Settings.h"

#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include <QFile>
#include <QTemporaryDir>

#include "settings/RecentFiles.h"

namespace qbx {
namespace {

// The main window's settings as plain values, starting from the design's.
class FakeWindow : public SettingsWindow {
public:
    QString SectionName(Part p) const override {
        static const char* names[] = {"QbxForm", "LeftForm", "TreeView", "RichEdit", "ControlBar", "StatusBar"};
        return names[static_cast<int>(p)];
    }
    QStringList SearchHistory() const override { return history; }
    void AppendSearchHistory(const QString& t) override { history << t; }
    int WindowStateValue() const override { return state; }
    void SetWindowStateValue(int s) override { state = s; }
    QRect Bounds() const override { return bounds; }
    void SetBounds(const QRect& b) override { bounds = b; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsShown() const override { return shown; }
    void ShowNow() override { shown = true; }
    int SearchIndex() const override { return searchIndex; }
    void SetSearchIndex(int i) override { searchIndex = i; }
    int LeftPaneWidth() const override { return leftWidth; }
    void SetLeftPaneWidth(int w) override { leftWidth = w; }
    bool LeftPaneVisible() const override { return leftVisible; }
    void SetLeftPaneVisible(bool v) override { leftVisible = v; }
    ViewLook TreeLook() const override { return tree; }
    void SetTreeLook(const ViewLook& l) override { tree = l; }
    ViewLook ContentLook() const override { return content; }
    void SetContentLook(const ViewLook& l) override { content = l; }
    bool WordWrap() const override { return wrap; }
    void SetWordWrap(bool w) override { wrap = w; }
    QStringList ToolbarNames() const override { return {"FileToolBar", "ViewToolBar", "OtherToolBar"}; }
    ToolbarPlace Toolbar(const QString& n) const override { return toolbars.value(n); }
    void SetToolbarVisible(const QString& n, bool v) override { toolbars[n].Visible = v; }
    void SetToolbarGeometry(const QString& n, const QRect& g) override { toolbars[n].Geometry = g; }
    bool StatusBarVisible() const override { return statusVisible; }
    void SetStatusBarVisible(bool v) override { statusVisible = v; }
    void UpdateDerivedStates() override { ++derivedUpdates; }
    int ListViewStyle() const override { return listStyle; }
    void SetListViewStyle(int s) override { listStyle = s; }

    QStringList history;
    int state = 0;
    QRect bounds{0, 0, 693, 439};
    bool shown = false;
    int searchIndex = 0, leftWidth = 180, listStyle = 0, derivedUpdates = 0;
    bool leftVisible = true, wrap = true, statusVisible = true;
    ViewLook tree{15785955, {kClWindowText, 134, QString::fromUtf8("宋体"), 9, kFontBold}};
    ViewLook content{kClWindow, {kClWindowText, 134, QString::fromUtf8("宋体"), 9, 0}};
    QMap<QString, ToolbarPlace> toolbars = {{"FileToolBar", {true, {0, 0, 200, 26}}},
                                            {"ViewToolBar", {true, {210, 0, 150, 26}}},
                                            {"OtherToolBar", {true, {370, 0, 100, 26}}}};
};

class SettingsTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath("qbx.ini"); }
    void Write(const QByteArray& text) {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    FakeWindow window;
    RecentFiles mru;
};

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
    Settings ini(window, mru, Path());
    EXPECT_EQ(window.bounds, QRect((1920 - 693) / 2, (1080 - 439) / 2, 693, 439));
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.searchIndex, 0);
    EXPECT_EQ(window.tree.Color, 15785955);
    EXPECT_EQ(window.tree.Font.Style, 0);  // the default style is regular, not the design's bold
    EXPECT_EQ(ini.SliderFont, (FontRecord{kClWhite, 0, "MS Sans Serif", 30, 0}));
    EXPECT_EQ(ini.SliderBackColor, kClBlack);
    EXPECT_EQ(ini.LineColor, kClRed);
    EXPECT_TRUE(ini.MouseControl);
    EXPECT_EQ(ini.PlaySpeed, 1);
    EXPECT_TRUE(ini.LoadNearFile && ini.MyLoveVisible && ini.FileListVisible);
    EXPECT_TRUE(ini.MyLoveFile.isEmpty());
    EXPECT_TRUE(window.history.isEmpty());
    EXPECT_EQ(mru.Item(0), "");
    EXPECT_EQ(window.derivedUpdates, 1);
    EXPECT_TRUE(ini.TempDir.endsWith('/'));
}

TEST_F(SettingsTest, LoadingReadsTheFile) {
    Write(
        "[SearchList]\nListValues0=a\nListValues1=b\nListValues2=c\nListValues3=\nListValues4=e\n"
        "[QbxForm]\nState=0\nWidth=800\nHeight=600\nLeft=10\nTop=20\nSearchIndex=3\nQbxFormVisible=0\n"
        "[TreeView]\nColor=-2147483643\nFontName=Noto Sans\nFontSize=12\nFontStyle=0x103\nCharset=300\n"
        "[RichEdit]\nWordWrap=0\n[ControlBar]\nViewToolBarVisible=0\nFileToolBarLeft=5\n"
        "[File]\nFileList0=\nFileList1=/docs/one.qbx\nMyLoveFile=/fav.qbx\nListViewStyle=3\nLoadNearFile=0\n");
    Settings ini(window, mru, Path());
    EXPECT_EQ(window.history, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(window.bounds, QRect(10, 20, 800, 600));
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(window.searchIndex, 3);
    EXPECT_EQ(window.tree.Color, kClWindow);
    EXPECT_EQ(window.tree.Font, (FontRecord{kClWindowText, 300 & 0xFF, "Noto Sans", 12, 3}));
    EXPECT_FALSE(window.wrap);
    EXPECT_FALSE(window.toolbars["ViewToolBar"].Visible);
    EXPECT_EQ(window.toolbars["FileToolBar"].Geometry, QRect(5, 0, 200, 26));
    EXPECT_EQ(mru.Item(0), "");
    EXPECT_EQ(mru.Item(1), "/docs/one.qbx");
    EXPECT_EQ(ini.MyLoveFile, "/fav.qbx");
    EXPECT_EQ(window.listStyle, 3);
    EXPECT_FALSE(ini.LoadNearFile);
}

TEST_F(SettingsTest, AMaximizedWindowIgnoresAndWritesTheFallbackBounds) {
    Write("[QbxForm]\nState=2\nWidth=1\nHeight=1\nLeft=1\nTop=1\n");
    {
        Settings ini(window, mru, Path());
        EXPECT_EQ(window.bounds, QRect(0, 0, 693, 439));
        EXPECT_EQ(window.state, 2);
    }
    const IniFile saved(Path());
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Width", 0), 540);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Height", 0), 411);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Left", 0), 640);
    EXPECT_EQ(saved.ReadInteger("QbxForm", "Top", 0), 360);
}

TEST_F(SettingsTest, SavingWritesEveryValueAndKeepsHiddenToolbarPlaces) {
    Write("; my settings\n[ControlBar]\nOtherToolBarLeft=99\n");
    {
        Settings ini(window, mru, Path());
        for (int i = 0; i < 12; ++i) window.history << QString("h%1").arg(i);
        window.toolbars["OtherToolBar"] = {false, {1, 2, 3, 4}};
        ini.NearFile = QString::fromUtf8("/home/用户/近.qbx");
        mru.Add("/r.qbx");
        ini.SliderFont.Style = kFontBold | kFontItalic;
    }
    const IniFile saved(Path());
    EXPECT_TRUE(saved.Text().startsWith("; my settings\n"));
    EXPECT_EQ(saved.ReadString("SearchList", "ListValues11", ""), "h11");
    EXPECT_EQ(saved.ReadInteger("ControlBar", "OtherToolBarLeft", 0), 99);
    EXPECT_FALSE(saved.ReadBool("ControlBar", "OtherToolBarVisible", true));
    EXPECT_EQ(saved.ReadInteger("ControlBar", "FileToolBarWidth", 0), 200);
    EXPECT_EQ(saved.ReadString("File", "NearFile", ""), QString::fromUtf8("/home/用户/近.qbx"));
    EXPECT_EQ(saved.ReadString("File", "FileList0", ""), "/r.qbx");
    EXPECT_EQ(saved.ReadInteger("SliderRichedit", "FontStyle", 0), 3);
    EXPECT_EQ(saved.ReadInteger("RichEdit", "Color", 0), kClWindow);
    EXPECT_EQ(saved.ReadString("File", "LanguageIniFile", ""), "qbxchs.ini");

    FakeWindow next;
    RecentFiles nextMru;
    Settings again(next, nextMru, Path());
    EXPECT_EQ(next.history.size(), 10);  // only ListValues0..9 are read back
    EXPECT_EQ(nextMru.Item(0), "/r.qbx");
    EXPECT_EQ(next.toolbars["OtherToolBar"].Geometry.left(), 99);
}

// The original program wrote qbx.ini in code page 936: its Chinese values
// survive a start and are saved back as UTF-8.
TEST_F(SettingsTest, ASettingsFileInCodePage936IsReadAndSavedAsUtf8) {
    Write("[SearchList]\r\nListValues0=\xD6\xD0\xCE\xC4\r\n[TreeView]\r\nFontName=\xCB\xCE\xCC\xE5\r\n");
    {
        Settings ini(window, mru, Path());
        EXPECT_EQ(window.history, QStringList{QString::fromUtf8("中文")});
        EXPECT_EQ(window.tree.Font.Name, QString::fromUtf8("宋体"));
    }
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("ListValues0=\xE4\xB8\xAD\xE6\x96\x87")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("FontName=\xE5\xAE\x8B\xE4\xBD\x93")) << saved.toStdString();
}

// A value holding a line break cannot add a key of its own to the file.
TEST_F(SettingsTest, LineBreaksInValuesBecomeBlanks) {
    window.history = {"a\nMyLoveFile=/evil.qbx", "b\r\\c"};
    { Settings ini(window, mru, Path()); }
    FakeWindow next;
    RecentFiles nextMru;
    Settings again(next, nextMru, Path());
    EXPECT_EQ(next.history, (QStringList{"a MyLoveFile=/evil.qbx", "b \\c"}));
    EXPECT_TRUE(again.MyLoveFile.isEmpty());
}

TEST_F(SettingsTest, AnUnwritableFileIsReportedToTheCaller) {
    QFile blocker(dir.filePath("folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings ini(window, mru, dir.filePath("folder/qbx.ini"));
    EXPECT_FALSE(ini.Save());
}

}  // namespace
}  // namespace qbx
