/*
 * Every key of qbx.ini sits in one table that SettingKeys() builds once. Each entry carries a
 * typed reference into Settings, a default, a range, read and write masks and a change group. The
 * Settings constructor, Load, SettingChanges and Save all walk that same table in order, so a key
 * added there is defaulted, read, compared and written alike. Load also reads the numbered lists
 * and the [Encodings] choices, and it keeps what it read as the baseline for Save. Save merges key
 * by key into the file as it is on disk, writing only what this window changed or what the file
 * lacks.
 */
#include "Settings.h"

#include <QSet>
#include <QUrl>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Localization.h"
#include "RecentFiles.h"
#include "text/TextEncoding.h"

namespace qbx {
namespace {

// Both StoredEncodings (and through it Load) and MergeEncodings use this section name.
const QString kEncodingsSection = QStringLiteral("Encodings");

// A document path as a key of [Encodings]: as it stands when it is a plain
// absolute path the file can carry, else "%" and its percent-encoded bytes,
// so line breaks, "=", blanks at its ends and other characters come back whole.
QString EncodingKey(const QString& path) {
    // A plain key must start with "/", have no blanks at its ends and be a key IniFile can write.
    // For example, "/docs/a.txt" stays as it is, while "/docs/a.txt " (a trailing blank) becomes
    // "%" followed by its encoded bytes, with "/" written as %2F and the blank as %20.
    const bool plain = path.startsWith(u'/') && path.trimmed() == path && IniFile::IsWritableKey(path);
    return plain ? path : u'%' + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString PathOfEncodingKey(const QString& key) {
    // A plain key always starts with "/", so a leading "%" marks an encoded key without ambiguity.
    // Decoding turns the bytes back into UTF-8 text.
    if (!key.startsWith(u'%')) return key;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.mid(1).toLatin1()));
}

// The remembered choices in the file's order, the most recent last; one an
// unknown encoding names is as good as none (Auto).
QList<std::pair<QString, QString>> StoredEncodings(const IniFile& ini) {
    // Values are lower-cased before they are looked up and stored. Duplicate paths are all kept
    // here; Load lets the later one win and MergeEncodings keeps the first.
    QList<std::pair<QString, QString>> stored;
    for (const auto& [key, value] : ini.SectionEntries(kEncodingsSection)) {
        const QString name = value.toLower();
        const auto choice = EncodingChoiceNamed(name.toStdString());
        if (choice && *choice != EncodingChoice::Auto) stored.append({PathOfEncodingKey(key), name});
    }
    return stored;
}

using BoolRef = std::function<bool&(Settings&)>;
using IntRef = std::function<int&(Settings&)>;
using TextRef = std::function<QString&(Settings&)>;
using StyleRef = std::function<uint8_t&(Settings&)>;
using ListRef = const SettingList*;
using FontRef = std::function<FontRecord&(Settings&)>;

// The bounds the file's integers are read into. A window's or a pane's size
// beyond any screen arrangement would only cost memory; X11 places windows in
// signed 16-bit coordinates.
constexpr SettingRange kExtent{0, 16384};
// kUnset (INT32_MIN) lies outside this range, but Load only fits a value that differs from the
// default, so a missing position stays unset.
constexpr SettingRange kPosition{-32768, 32767};
constexpr SettingRange kFontSize{0, 999};  // 0: the toolkit's size

// The fonts of the file: a section's five keys hold one.
constexpr std::pair<const char*, FontRecord& (*)(Settings&)> kFonts[] = {
    {"TreeView", [](Settings& s) -> FontRecord& { return s.TreeLook.Font; }},
    {"RichEdit", [](Settings& s) -> FontRecord& { return s.ContentLook.Font; }},
    {"SliderRichedit", [](Settings& s) -> FontRecord& { return s.SliderFont; }},
};

// Returns the accessor function for a section's font. qFatal does not return, so an unknown
// section stops the program instead of reaching the end without a value.
FontRecord& (*FontIn(const char* section))(Settings&) {
    for (const auto& [name, font] : kFonts)
        if (qstrcmp(name, section) == 0) return font;
    qFatal("no font in the settings' section [%s]", section);
}

// The keys of a font in its section: face, size, colour, charset, style.
void AddFont(std::vector<SettingKey>& keys, const char* section, const FontRecord& initial, SettingChange change) {
    // The accessor is looked up once, and each key's lambda captures the plain function pointer.
    const auto font = FontIn(section);
    keys.push_back({section,
                    QStringLiteral("FontName"),
                    TextRef([font](Settings& s) -> QString& { return font(s).Name; }),
                    initial.Name,
                    {},
                    change});
    keys.push_back({section, QStringLiteral("FontSize"), IntRef([font](Settings& s) -> int& { return font(s).Size; }),
                    initial.Size, kFontSize, change});
    keys.push_back({section,
                    QStringLiteral("FontColor"),
                    IntRef([font](Settings& s) -> int& { return font(s).Color; }),
                    initial.Color,
                    {},
                    change});
    // The two trailing numbers are readMask and writeMask. For example, a stored charset of 390
    // reads as 390 & 0xFF = 134.
    keys.push_back({section,
                    QStringLiteral("Charset"),
                    IntRef([font](Settings& s) -> int& { return font(s).Charset; }),
                    initial.Charset,
                    {},
                    change,
                    0xFF,
                    0xFF});
    // Read as a byte with regular as the default; written as its four style bits.
    keys.push_back({section,
                    QStringLiteral("FontStyle"),
                    StyleRef([font](Settings& s) -> uint8_t& { return font(s).Style; }),
                    int(initial.Style),
                    {},
                    change,
                    0xFF,
                    0x0F});
}

// The keys of a view's look in its section: its background, then its font.
void AddLook(std::vector<SettingKey>& keys, const char* section, ViewLook Settings::*look, const ViewLook& initial,
             SettingChange change) {
    // The background Color key comes first, and the five font keys follow it in the same section.
    keys.push_back({section,
                    QStringLiteral("Color"),
                    IntRef([look](Settings& s) -> int& { return (s.*look).Color; }),
                    initial.Color,
                    {},
                    change});
    AddFont(keys, section, initial.Font, change);
}

// The toolbars, in the order their keys are saved.
constexpr std::pair<const char*, StoredToolbar Settings::*> kToolbars[] = {
    {"OtherToolBar", &Settings::OtherToolBar},
    {"ViewToolBar", &Settings::ViewToolBar},
    {"FileToolBar", &Settings::FileToolBar},
};

// Returns nullptr for a section with no list; ListSetting turns that case into a fatal error.
const SettingList* ListIn(const char* section) {
    for (const SettingList& list : SettingLists())
        if (qstrcmp(list.section, section) == 0) return &list;
    return nullptr;
}

}  // namespace

// A linear search over kToolbars that returns a pointer into this Settings object, which is valid
// as long as the object lives.
StoredToolbar* Settings::Toolbar(const QString& name) {
    for (const auto& [barName, bar] : kToolbars)
        if (name == QLatin1String(barName)) return &(this->*bar);
    return nullptr;
}

const std::vector<SettingKey>& SettingKeys() {
    // Built on the first call, when the static local is initialised, and shared afterwards. The
    // order of the push_back calls is the order in which a new file gets its keys.
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> k;
        // Flags default to no change group, so the window reads them only at start.
        const auto flag = [&k](const char* section, const char* key, bool Settings::*member, bool initial,
                               SettingChange change = SettingChange::None) {
            k.push_back({section,
                         QString::fromLatin1(key),
                         BoolRef([member](Settings& s) -> bool& { return s.*member; }),
                         initial,
                         {},
                         change});
        };
        const auto number = [&k](const char* section, const char* key, int Settings::*member, int initial,
                                 SettingRange range = {}, SettingChange change = SettingChange::None) {
            k.push_back({section, QString::fromLatin1(key), IntRef([member](Settings& s) -> int& { return s.*member; }),
                         initial, range, change});
        };
        // Text keys always default to an empty string and belong to no change group.
        const auto text = [&k](const char* section, const char* key, QString Settings::*member) {
            k.push_back({section, QString::fromLatin1(key),
                         TextRef([member](Settings& s) -> QString& { return s.*member; }), QString()});
        };
        // A list takes one entry: its key is the list's prefix, its value points to the
        // SettingList, and its default is left empty (monostate).
        const auto list = [&k](const char* section) {
            const SettingList* l = ListIn(section);
            k.push_back({section, QString::fromLatin1(l->prefix), ListRef(l)});
        };
        const QString song = QStringLiteral("宋体");
        list("SearchList");
        flag("QbxForm", "QbxFormVisible", &Settings::WindowVisible, true);
        // A choice range: a stored State of 5 is read as the default 0, not clamped to 2.
        number("QbxForm", "State", &Settings::WindowState, 0, {0, 2, true});
        // Not a choice range, so a stored 7 is clamped to 3.
        number("QbxForm", "SearchIndex", &Settings::SearchIndex, 0, {0, 3});
        number("QbxForm", "Width", &Settings::Width, 693, kExtent);
        number("QbxForm", "Height", &Settings::Height, 439, kExtent);
        number("QbxForm", "Left", &Settings::Left, kUnset, kPosition);  // unset: centred on the screen
        number("QbxForm", "Top", &Settings::Top, kUnset, kPosition);
        flag("SliderForm", "MouseControl", &Settings::MouseControl, true);
        // Clamped into 1..70, so a 0 reads as 1 and a 90 reads as 70.
        number("SliderForm", "PlaySpeed", &Settings::PlaySpeed, 1, {1, 70});
        number("SliderForm", "LineColor", &Settings::LineColor, kClRed);
        number("SliderForm", "FontColor", &Settings::SliderBackColor, kClBlack);
        number("LeftForm", "Width", &Settings::LeftPaneWidth, 180, kExtent);
        flag("LeftForm", "Visible", &Settings::LeftPaneVisible, true);
        // The initial look lists the background, then the font as colour, charset, face, size and
        // style. A difference in any of these keys reports TreeLook.
        AddLook(k, "TreeView", &Settings::TreeLook, {15785955, {kClWindowText, 134, song, 9, 0}},
                SettingChange::TreeLook);
        AddLook(k, "RichEdit", &Settings::ContentLook, {kClWindow, {kClWindowText, 134, song, 9, 0}},
                SettingChange::ContentLook);
        flag("RichEdit", "WordWrap", &Settings::WordWrap, true);
        // A script the file names wrongly is shown as stored.
        number("RichEdit", "ChineseScript", &Settings::ChineseScriptShown, 0, {0, 2, true});
        // The reading page: its theme, line height (percent) and margin (pixels).
        number("RichEdit", "Theme", &Settings::Theme, 0, {0, 3, true}, SettingChange::ReadingPage);
        // Clamped, so a stored 80 reads as 100.
        number("RichEdit", "LineSpacing", &Settings::LineSpacing, 100, {100, 200}, SettingChange::ReadingPage);
        number("RichEdit", "PageMargin", &Settings::PageMargin, 4, {0, 200}, SettingChange::ReadingPage);
        // This font has no background Color key, and a change to it reports no group.
        AddFont(k, "SliderRichedit", {kClWhite, 0, QStringLiteral("MS Sans Serif"), 30, 0}, SettingChange::None);
        // A hidden toolbar's place is not collected, so the one stored earlier stays.
        // (Lambdas capture plain variables, not structured bindings.)
        for (const auto& toolbar : kToolbars) {
            // Each toolbar gets a Visible key and four place keys named after it, for example
            // "OtherToolBarLeft".
            const QString name = QString::fromLatin1(toolbar.first);
            StoredToolbar Settings::*bar = toolbar.second;
            k.push_back({"ControlBar", name + QStringLiteral("Visible"),
                         BoolRef([bar](Settings& s) -> bool& { return (s.*bar).Visible; }), true});
            // Each tuple holds the key suffix, the StoredToolbar member it fills and the range
            // used to read it.
            for (const auto& piece : {std::tuple{"Left", &StoredToolbar::Left, kPosition},
                                      std::tuple{"Top", &StoredToolbar::Top, kPosition},
                                      std::tuple{"Width", &StoredToolbar::Width, kExtent},
                                      std::tuple{"Height", &StoredToolbar::Height, kExtent}}) {
                int StoredToolbar::*part = std::get<1>(piece);
                // Place keys default to kUnset, and MergeKey never writes kUnset, so a toolbar
                // whose place was never collected adds nothing to the file.
                k.push_back({"ControlBar", name + QString::fromLatin1(std::get<0>(piece)),
                             IntRef([bar, part](Settings& s) -> int& { return (s.*bar).*part; }), kUnset,
                             std::get<2>(piece)});
            }
        }
        flag("StatusBar", "Visible", &Settings::StatusBarVisible, true);
        text("File", "MyLoveFile", &Settings::MyLoveFile);
        text("File", "NearFile", &Settings::NearFile);
        // The recent-files list sits here among the [File] keys, so a new file gets its numbered
        // keys between NearFile and LoadNearFile.
        list("File");
        flag("File", "LoadNearFile", &Settings::LoadNearFile, true);
        flag("File", "MyLoveVisible", &Settings::MyLoveVisible, true, SettingChange::FavouriteShown);
        flag("File", "FileListVisible", &Settings::FileListVisible, true, SettingChange::RecentFilesShown);
        number("File", "ListViewStyle", &Settings::ListViewStyle, 0, {0, 3});
        text("File", "LanguageIniFile", &Settings::LanguageFile);
        // Keys of this reader's own come after the ones older readers know.
        flag("File", "RememberReadingPlace", &Settings::RememberReadingPlace, true);
        // The library folders come last, as an exact list.
        list("Library");
        return k;
    }();
    return keys;
}

// Defaults come from the table alone. List entries are skipped, so the lists start empty. Members
// outside the table, such as DocumentEncodings and TempDir, keep their in-class initial values.
Settings::Settings() {
    for (const SettingKey& k : SettingKeys()) {
        // Each reference type is paired with one default type: bool for flags, int for numbers and
        // style bytes, QString for text. A mismatch would make std::get throw.
        if (const auto* flag = std::get_if<BoolRef>(&k.value)) (*flag)(*this) = std::get<bool>(k.defaultValue);
        if (const auto* number = std::get_if<IntRef>(&k.value)) (*number)(*this) = std::get<int>(k.defaultValue);
        if (const auto* text = std::get_if<TextRef>(&k.value)) (*text)(*this) = std::get<QString>(k.defaultValue);
        // A style byte's default is stored as an int and narrowed here.
        if (const auto* style = std::get_if<StyleRef>(&k.value))
            (*style)(*this) = static_cast<uint8_t>(std::get<int>(k.defaultValue));
    }
}

// A linear search that matches both the section and the key. qFatal ends the program on a name the
// table lacks.
const SettingKey& SettingAt(const char* section, const char* key) {
    for (const SettingKey& k : SettingKeys())
        if (qstrcmp(k.section, section) == 0 && k.key == QLatin1String(key)) return k;
    qFatal("no settings key [%s] %s", section, key);
}

bool& FlagSetting(Settings& values, const char* section, const char* key) {
    // std::get throws std::bad_variant_access if the key holds another type of value than a flag.
    return std::get<BoolRef>(SettingAt(section, key).value)(values);
}

int& NumberSetting(Settings& values, const char* section, const char* key) {
    return std::get<IntRef>(SettingAt(section, key).value)(values);
}

QString& TextSetting(Settings& values, const char* section, const char* key) {
    return std::get<TextRef>(SettingAt(section, key).value)(values);
}

QStringList& ListSetting(Settings& values, const char* section) {
    const SettingList* list = ListIn(section);
    if (!list) qFatal("no settings list [%s]", section);
    return values.*list->value;
}

FontRecord& FontSetting(Settings& values, const char* section) { return FontIn(section)(values); }

// Keys with no change group are skipped, as are keys whose group is already listed. This way each
// group is compared only until its first difference.
QList<SettingChange> SettingChanges(const Settings& before, const Settings& after) {
    Settings was = before, is = after;  // the table's references are to modifiable values
    QList<SettingChange> changes;
    for (const SettingKey& k : SettingKeys()) {
        if (k.change == SettingChange::None || changes.contains(k.change)) continue;
        const bool differs = std::visit(
            [&](const auto& ref) {
                // Lists are compared through their member pointers; every other key calls its
                // reference on both copies.
                if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, ListRef>)
                    return was.*ref->value != is.*ref->value;
                else
                    return ref(was) != ref(is);
            },
            k.value);
        if (differs) changes << k.change;
    }
    return changes;
}

// Starts from the table's defaults, so the colours stay as built in, and replaces only the three
// fonts.
Settings DefaultLooks(bool chineseInterface) {
    Settings looks;
    const QString face = chineseInterface ? QStringLiteral("宋体") : QStringLiteral("MS Sans Serif");
    const int charset = chineseInterface ? 134 : 1;
    // The tree and the content view get the same font.
    looks.TreeLook.Font = looks.ContentLook.Font = {kClWindowText, charset, face, 9, 0};
    looks.SliderFont = {32768, charset, face, 30, kFontBold};
    return looks;
}

// The path must match exactly. A missing path and a name EncodingChoiceNamed does not know both
// give Auto.
EncodingChoice ChosenEncoding(const std::map<QString, QString>& encodings, const QString& path) {
    const auto it = encodings.find(path);
    if (it == encodings.end()) return EncodingChoice::Auto;
    return EncodingChoiceNamed(it->second.toStdString()).value_or(EncodingChoice::Auto);
}

const std::vector<SettingList>& SettingLists() {
    // The fields are section, prefix, count read, stopAtEmpty, the member, and optionally exact.
    // Only the library list is exact.
    static const std::vector<SettingList> lists = {
        {"SearchList", "ListValues", 10, true, &Settings::SearchHistory},
        {"File", "FileList", RecentFiles::kCount, false, &Settings::RecentFiles},
        {"Library", "Folder", 1000, true, &Settings::LibraryFolders, true},
    };
    return lists;
}

namespace {

QStringList ReadList(const IniFile& ini, const SettingList& list) {
    QStringList items;
    // At most `count` keys are read. Without stopAtEmpty an empty value is kept, so the recent
    // files keep their positions; for example, a missing FileList2 leaves "" at index 2 and
    // reading goes on.
    for (int i = 0; i < list.count; ++i) {
        const QString v = ini.ReadString(QString::fromLatin1(list.section),
                                         QString::fromLatin1(list.prefix) + QString::number(i), QString());
        if (v.isEmpty() && list.stopAtEmpty) break;
        items << v;
    }
    return items;
}

void WriteList(IniFile& ini, const SettingList& list, const QStringList& items) {
    const QString section = QString::fromLatin1(list.section), prefix = QString::fromLatin1(list.prefix);
    // QStringList::value returns an empty string past the end. A list that is not exact therefore
    // blanks its unused keys: three search entries write ListValues0..9, with 3..9 empty.
    const int count = list.exact ? static_cast<int>(items.size()) : std::max(list.count, int(items.size()));
    for (int i = 0; i < count; ++i) ini.WriteString(section, prefix + QString::number(i), items.value(i));
    // Removes numbered keys at or past the written count. With two folders, Folder5 is removed,
    // while a key like "FolderX" stays because its suffix is not a number. The toInt call sets
    // `number` before `&&` tests it.
    if (list.exact)
        for (const QString& key : ini.Keys(section))
            if (bool number = false; key.startsWith(prefix) && key.mid(prefix.size()).toInt(&number) >= count && number)
                ini.RemoveKey(section, key);
}

// One key into `disk`: written when this window changed it since `before`,
// or when the file lacks it; otherwise the file's value (perhaps another
// window's) stays.
void MergeKey(IniFile& disk, const SettingKey& k, Settings& before, Settings& now) {
    const QString section = QString::fromLatin1(k.section);
    // Whether the key is missing is checked before anything is written.
    const bool missing = !disk.HasKey(section, k.key);
    if (const auto* flag = std::get_if<BoolRef>(&k.value)) {
        if (missing || (*flag)(now) != (*flag)(before)) disk.WriteBool(section, k.key, (*flag)(now));
    } else if (const auto* number = std::get_if<IntRef>(&k.value)) {
        const int v = (*number)(now);
        // kUnset is never written, so a key the file already holds keeps its value when this
        // window has no place of its own. The value is masked with writeMask first.
        if (v != kUnset && (missing || v != (*number)(before))) disk.WriteInteger(section, k.key, v & k.writeMask);
    } else if (const auto* text = std::get_if<TextRef>(&k.value)) {
        if (missing || (*text)(now) != (*text)(before)) disk.WriteString(section, k.key, (*text)(now));
    } else if (const auto* style = std::get_if<StyleRef>(&k.value)) {
        // The style byte is written masked, so 0x13 becomes 3.
        if (missing || (*style)(now) != (*style)(before)) disk.WriteInteger(section, k.key, (*style)(now)&k.writeMask);
    } else if (const auto* list = std::get_if<ListRef>(&k.value)) {
        // A list is one value: this window's whole list, or the file's.
        const QStringList& items = now.*(*list)->value;
        // A list counts as missing when its key "prefix0" is absent.
        if (!disk.HasKey(section, k.key + u'0') || items != before.*(*list)->value) WriteList(disk, **list, items);
    }
}

// The [Encodings] choices: the file's (perhaps another window's) stay in
// their order, except those this window changed or took back since `before`;
// this window's new or changed choices are the most recent and go last; the
// oldest beyond the bound are dropped.
void MergeEncodings(IniFile& disk, const std::map<QString, QString>& before, const std::map<QString, QString>& now) {
    // True when this window added, changed or removed the path's choice since it loaded.
    const auto changedHere = [&](const QString& path) {
        const auto was = before.find(path);
        const auto is = now.find(path);
        if (is == now.end()) return was != before.end();  // taken back here
        return was == before.end() || was->second != is->second;
    };
    IniFile::Entries encodings;
    QSet<QString> listed;
    // The disk's choices keep their file order. Those this window changed are left out here and
    // re-added at the end, and only the first occurrence of a path is kept.
    for (const auto& [path, name] : StoredEncodings(disk)) {
        if (changedHere(path) || listed.contains(path)) continue;
        listed.insert(path);
        encodings.append({path, name});
    }
    // std::map iterates in path order, so this window's choices are appended sorted by path, after
    // every choice from the disk.
    for (const auto& [path, name] : now)
        if (changedHere(path)) encodings.append({path, name});
    // Drops the oldest entries from the front: with 503 entries, the first 3 go.
    encodings.remove(0, std::max<qsizetype>(0, encodings.size() - kRememberedEncodings));
    // Paths are compared raw during the merge and encoded into keys only at the end.
    for (auto& entry : encodings) entry.first = EncodingKey(entry.first);
    disk.ReplaceSection(kEncodingsSection, encodings);
}

}  // namespace

// An empty path selects kSettingsFileName in ConfigDir().
SettingsFile::SettingsFile(const QString& path)
    : ini_(path.isEmpty() ? ConfigDir() + QString::fromLatin1(kSettingsFileName) : path) {}

Settings SettingsFile::Load() {
    Settings values;
    for (const SettingKey& k : SettingKeys()) {
        const QString section = QString::fromLatin1(k.section);
        if (const auto* flag = std::get_if<BoolRef>(&k.value)) {
            bool& v = (*flag)(values);
            // The default is passed as the fallback, so a missing key keeps it.
            v = ini_.ReadBool(section, k.key, v);
        } else if (const auto* number = std::get_if<IntRef>(&k.value)) {
            int& v = (*number)(values);
            // A missing key or one that holds no number keeps the default.
            const int read = ini_.ReadInteger(section, k.key, v) & k.readMask;
            // Fit runs only when the value read differs from the default. readMask -1 keeps every
            // bit.
            if (read != v) v = k.range.Fit(read, v);
        } else if (const auto* text = std::get_if<TextRef>(&k.value)) {
            QString& v = (*text)(values);
            v = ini_.ReadString(section, k.key, v);
        } else if (const auto* style = std::get_if<StyleRef>(&k.value)) {
            (*style)(values) = static_cast<uint8_t>(ini_.ReadInteger(section, k.key, 0) & k.readMask);
        } else if (const auto* list = std::get_if<ListRef>(&k.value)) {
            values.*(*list)->value = ReadList(ini_, **list);
        }
    }
    // Keeps the first occurrence of each folder.
    values.LibraryFolders.removeDuplicates();
    const auto stored = StoredEncodings(ini_);
    // Only the last kRememberedEncodings choices are taken. A later choice for the same path
    // replaces an earlier one.
    for (qsizetype i = std::max<qsizetype>(0, stored.size() - kRememberedEncodings); i < stored.size(); ++i)
        values.DocumentEncodings.insert_or_assign(stored[i].first, stored[i].second);
    // loaded_ is the baseline against which Save finds what this window changed.
    loaded_ = values;
    return values;
}

bool SettingsFile::Save(const Settings& values) {
    // Another window may have saved since this one loaded: merge into the file as it is now.
    IniFile disk(ini_.Path());
    Settings now = values;  // the table's references are to modifiable values
    // Keys are merged in table order, with loaded_ as `before`.
    for (const SettingKey& k : SettingKeys()) MergeKey(disk, k, loaded_, now);
    MergeEncodings(disk, loaded_.DocumentEncodings, values.DocumentEncodings);
    // ini_ now holds the merged content, so later reads and Path() see it.
    ini_ = disk;
    loaded_ = values;  // a later save merges against what this one wrote
    return ini_.Save();
}

QRect StartBounds(const Settings& values, const QRect& current, const QSize& screen) {
    // A maximized window keeps its current bounds.
    if (values.WindowState == 2) return current;
    const int width = values.Width, height = values.Height;
    // An unset place centres the window's current size on the screen. For example, a 1920-wide
    // screen and a 700-wide window give left 610. The returned size is still the stored Width and
    // Height.
    const int left = values.Left != kUnset ? values.Left : (screen.width() - current.width()) / 2;
    const int top = values.Top != kUnset ? values.Top : (screen.height() - current.height()) / 2;
    return {left, top, width, height};
}

void KeepBounds(Settings& values, int state, const QRect& bounds, const QSize& screen) {
    values.WindowState = state;
    // A maximized or minimized window has no size of its own to keep.
    const QRect kept = state != 0 ? QRect(screen.width() / 3, screen.height() / 3, 540, 411) : bounds;
    values.Width = kept.width();
    values.Height = kept.height();
    values.Left = kept.left();
    values.Top = kept.top();
}

}  // namespace qbx
