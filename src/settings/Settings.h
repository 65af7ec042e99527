// Settings: every value qbx.ini holds, with its built-in default, and
// SettingsFile, which loads and saves them through one table of keys. The
// main window applies the values when it starts and collects them when it
// closes; nothing else writes the file.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "IniFile.h"
#include "text/TextEncoding.h"

namespace qbx {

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

// An integer setting the file does not hold and that has no fixed default
// (the window's place, a toolbar's): the window decides, and it is not written.
constexpr int kUnset = INT32_MIN;

// A toolbar's stored place: each part kUnset until stored.
struct StoredToolbar {
    bool Visible = true;
    int Left = kUnset, Top = kUnset, Width = kUnset, Height = kUnset;
};

// How many documents' encodings the settings file remembers.
constexpr int kRememberedEncodings = 500;

// The values of qbx.ini. A new Settings holds the defaults of SettingKeys():
// the table is the one place they are written down.
struct Settings {
    Settings();

    QStringList SearchHistory;  // oldest first
    // The main window.
    bool WindowVisible{};
    int WindowState{};  // 0 normal, 1 minimized, 2 maximized
    int Width{}, Height{};
    int Left{}, Top{};  // kUnset: centred on the screen
    int SearchIndex{};
    int LeftPaneWidth{};
    bool LeftPaneVisible{};
    ViewLook TreeLook, ContentLook;
    bool WordWrap{};
    int ChineseScriptShown{};  // 0 as stored, 1 simplified, 2 traditional
    int Theme{};               // 0 light, 1 sepia, 2 dark, 3 the system's
    int LineSpacing{};         // the article's line height, percent of the font's
    int PageMargin{};          // pixels around the article's text
    StoredToolbar FileToolBar, ViewToolBar, OtherToolBar;
    bool StatusBarVisible{};
    int ListViewStyle{};  // 0 large icons, 1 small icons, 2 list, 3 details
    // Read-book mode.
    bool MouseControl{};
    int32_t PlaySpeed{};
    StoredColor LineColor{};
    StoredColor SliderBackColor{};
    FontRecord SliderFont;
    // Files.
    QString MyLoveFile;
    QString NearFile;
    QStringList RecentFiles;  // positions 0..4, most recent first; empty where none
    bool LoadNearFile{};
    bool MyLoveVisible{};
    bool FileListVisible{};
    bool RememberReadingPlace{};  // a document opens at the article and place last read
    QString LanguageFile;         // written for the record; the language comes from the locale
    // [Encodings]: the encoding chosen for a document ("big5", ...), by its
    // absolute path; documents not named here are Auto. The file keeps the
    // kRememberedEncodings most recently chosen.
    std::map<QString, QString> DocumentEncodings;
    // [Library]: the folders whose documents the library indexes.
    QStringList LibraryFolders;

    // Not stored: the private temporary folder, with a trailing "/".
    QString TempDir;

    // A toolbar's stored place by the toolbar's name; nullptr for another name.
    StoredToolbar* Toolbar(const QString& name);
    const StoredToolbar* Toolbar(const QString& name) const { return const_cast<Settings*>(this)->Toolbar(name); }
};

// The encoding chosen for the document at `path` among the [Encodings]
// choices; Auto when none (or an unknown one) is chosen.
EncodingChoice ChosenEncoding(const std::map<QString, QString>& encodings, const QString& path);

// A numbered list of keys: prefix0, prefix1, ...
struct SettingList {
    const char* section;
    const char* prefix;
    int count;         // keys read; saving writes at least as many
    bool stopAtEmpty;  // reading ends at the first empty value
    QStringList Settings::*value;
    // Saving writes the items alone and removes the numbered keys after them
    // (a list of any length, where `count` only bounds the reading).
    bool exact = false;
};

// The bounds of an integer read from the file. A value outside them (a hand
// edit, a damaged file) is clamped into them, or, for a choice among a few
// values, read as the default.
struct SettingRange {
    int min = INT_MIN, max = INT_MAX;
    bool choice = false;
    int Fit(int value, int defaultValue) const {
        if (value >= min && value <= max) return value;
        return choice ? defaultValue : std::clamp(value, min, max);
    }
};

// The part of the main window that follows a setting while the program runs
// (the options dialog changes it); None where the window reads it only at start.
enum class SettingChange { None, TreeLook, ContentLook, ReadingPage, RecentFilesShown, FavouriteShown };

// One key of the file: where it lives, which value it holds, its default and
// its bounds. Integers may be masked when read and when written (a font's
// charset and style). A font's style byte reads as regular when missing,
// whatever the built-in look. A numbered list takes its place among the keys
// as one entry and starts empty.
struct SettingKey {
    const char* section;
    QString key;
    std::variant<std::function<bool&(Settings&)>, std::function<int&(Settings&)>, std::function<QString&(Settings&)>,
                 std::function<uint8_t&(Settings&)>, const SettingList*>
        value;
    std::variant<std::monostate, bool, int, QString> defaultValue;
    SettingRange range;
    SettingChange change = SettingChange::None;
    int readMask = -1;
    int writeMask = -1;
};

// Every key of qbx.ini, once, in the order a new file gets them.
const std::vector<SettingKey>& SettingKeys();
const std::vector<SettingList>& SettingLists();

// The key of the table at `section` and `key`; the program stops on a name
// the table lacks, as that is a mistake in the program.
const SettingKey& SettingAt(const char* section, const char* key);
// What a key of the table holds in `values`, by its type.
bool& FlagSetting(Settings& values, const char* section, const char* key);
int& NumberSetting(Settings& values, const char* section, const char* key);
QString& TextSetting(Settings& values, const char* section, const char* key);
QStringList& ListSetting(Settings& values, const char* section);
// The font a section's FontName, FontSize, FontColor, Charset and FontStyle keys hold.
FontRecord& FontSetting(Settings& values, const char* section);

// The parts of the window that follow a setting whose value differs between
// `before` and `after`, each once, in the table's order.
QList<SettingChange> SettingChanges(const Settings& before, const Settings& after);

// The looks the options dialog's Default button restores: the table's
// colours, the interface language's face and charset for the tree and the
// content view, and the read-book text green and bold.
Settings DefaultLooks(bool chineseInterface);

class SettingsFile {
public:
    // The configuration folder's qbx.ini unless `path` is given.
    explicit SettingsFile(const QString& path = QString());

    // The file's values, the defaults where it has none; remembered, so that
    // saving knows what this window changed.
    Settings Load();
    // Writes what changed since Load into the file as it is on disk now, so
    // another window's changes saved meanwhile stay; a key the file lacks is
    // written too. Keeps the file's other lines; false when the file could
    // not be written.
    bool Save(const Settings& values);
    QString Path() const { return ini_.Path(); }

private:
    IniFile ini_;
    Settings loaded_;
};

// The window's place at start: the stored one, or the window's own size
// centred on the screen. A maximized window keeps its own.
QRect StartBounds(const Settings& values, const QRect& current, const QSize& screen);
// What a closing window stores as its place: its bounds, or, maximized or
// minimized, a third of the screen in from the top left at 540 x 411.
void KeepBounds(Settings& values, int state, const QRect& bounds, const QSize& screen);

}  // namespace qbx
