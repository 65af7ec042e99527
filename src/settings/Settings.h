// Settings: the settings in memory. Loading reads "qbx.ini" into the main
// window (through SettingsWindow) and into its own fields; saving writes
// everything back, once, when the main window closes.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "IniFile.h"

namespace qbx {

class RecentFiles;

// Colours are stored as the 32-bit numbers documents and settings of the
// Windows era use: 0x00BBGGRR, or the top bit and a system colour index.
using StoredColor = int32_t;
constexpr StoredColor kSystemColorFlag = static_cast<StoredColor>(0x80000000);
constexpr StoredColor kClWindow = kSystemColorFlag | 5;      // window background
constexpr StoredColor kClWindowText = kSystemColorFlag | 8;  // window text
constexpr StoredColor kClRed = 0x0000FF;
constexpr StoredColor kClBlack = 0;
constexpr StoredColor kClWhite = 0xFFFFFF;

enum FontStyleBit : uint8_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

struct FontRecord {
    StoredColor Color = kClWindowText;
    int32_t Charset = 1;
    QString Name;
    int32_t Size = 9;
    uint8_t Style = 0;
    bool operator==(const FontRecord&) const = default;
};

// A view's background colour and font as the settings hold them.
struct ViewLook {
    StoredColor Color = kClWindow;
    FontRecord Font;
};

struct ToolbarPlace {
    bool Visible = true;
    QRect Geometry;  // inside the control bar
};

// What loading and saving need from the main window. Section names are the
// window's component names; the getters give the current (design) values
// that serve as defaults.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    enum class Part { MainWindow, LeftPane, Tree, Content, ControlBar, StatusBar };
    virtual QString SectionName(Part part) const = 0;

    virtual QStringList SearchHistory() const = 0;
    virtual void AppendSearchHistory(const QString& text) = 0;
    virtual int WindowStateValue() const = 0;  // 0 normal, 1 minimized, 2 maximized
    virtual void SetWindowStateValue(int state) = 0;
    virtual QRect Bounds() const = 0;
    virtual void SetBounds(const QRect& bounds) = 0;
    virtual QSize ScreenSize() const = 0;
    virtual bool IsShown() const = 0;
    virtual void ShowNow() = 0;
    virtual int SearchIndex() const = 0;
    virtual void SetSearchIndex(int index) = 0;
    virtual int LeftPaneWidth() const = 0;
    virtual void SetLeftPaneWidth(int width) = 0;
    virtual bool LeftPaneVisible() const = 0;
    virtual void SetLeftPaneVisible(bool visible) = 0;
    virtual ViewLook TreeLook() const = 0;
    virtual void SetTreeLook(const ViewLook& look) = 0;
    virtual ViewLook ContentLook() const = 0;
    virtual void SetContentLook(const ViewLook& look) = 0;
    virtual bool WordWrap() const = 0;
    virtual void SetWordWrap(bool wrap) = 0;
    // The toolbars in the control bar's order.
    virtual QStringList ToolbarNames() const = 0;
    virtual ToolbarPlace Toolbar(const QString& name) const = 0;
    virtual void SetToolbarVisible(const QString& name, bool visible) = 0;
    virtual void SetToolbarGeometry(const QString& name, const QRect& geometry) = 0;
    virtual bool StatusBarVisible() const = 0;
    virtual void SetStatusBarVisible(bool visible) = 0;
    // The commands whose check marks follow the pane, word wrap and status bar.
    virtual void UpdateDerivedStates() = 0;
    virtual int ListViewStyle() const = 0;  // 0 large icons, 1 small icons, 2 list, 3 details
    virtual void SetListViewStyle(int style) = 0;
};

class Settings {
public:
    // Loads from `path` (the configuration folder's qbx.ini by default).
    Settings(SettingsWindow& window, RecentFiles& mru, const QString& path = QString());
    // Saves; see Save().
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Writes every value back; false when the file could not be written
    // (the settings save at exit ignores that).
    bool Save();

    QString IniFileName = QStringLiteral("qbx.ini");
    QString MyLoveFile;
    QString NearFile;
    bool LoadNearFile = true;
    bool MyLoveVisible = true;
    bool FileListVisible = true;
    StoredColor LineColor = kClRed;
    FontRecord SliderFont;
    StoredColor SliderBackColor = kClBlack;
    bool MouseControl = true;
    int32_t PlaySpeed = 1;
    QString TempDir;

private:
    void Load();
    ViewLook ReadLook(const QString& section, const ViewLook& current) const;
    void WriteLook(const QString& section, const ViewLook& look);

    SettingsWindow& window_;
    RecentFiles& mru_;
    IniFile ini_;
    bool saved_ = false;
};

}  // namespace qbx
