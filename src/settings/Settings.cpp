#include "Settings.h"

#include <QSet>
#include <QUrl>
#include <array>
#include <utility>

#include "Localization.h"
#include "RecentFiles.h"
#include "text/TextEncoding.h"

namespace qbx {
namespace {

const QString kEncodingsSection = QStringLiteral("Encodings");

// A document path as a key of [Encodings]: as it stands when it is a plain
// absolute path the file can carry, else "%" and its percent-encoded bytes,
// so line breaks, "=", blanks at its ends and other characters come back whole.
QString EncodingKey(const QString& path) {
    const bool plain = path.startsWith(u'/') && path.trimmed() == path && IniFile::IsWritableKey(path);
    return plain ? path : u'%' + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString PathOfEncodingKey(const QString& key) {
    if (!key.startsWith(u'%')) return key;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.mid(1).toLatin1()));
}

// The remembered choices in the file's order, the most recent last; one an
// unknown encoding names is as good as none (Auto).
QList<std::pair<QString, QString>> StoredEncodings(const IniFile& ini) {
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

// The keys of a view's look in its section.
void AddLook(std::vector<SettingKey>& keys, const char* section, ViewLook Settings::*look) {
    keys.push_back({section, QStringLiteral("Color"), IntRef([look](Settings& s) -> int& { return (s.*look).Color; })});
    keys.push_back({section, QStringLiteral("FontName"),
                    TextRef([look](Settings& s) -> QString& { return (s.*look).Font.Name; })});
    keys.push_back(
        {section, QStringLiteral("FontSize"), IntRef([look](Settings& s) -> int& { return (s.*look).Font.Size; })});
    keys.push_back(
        {section, QStringLiteral("FontColor"), IntRef([look](Settings& s) -> int& { return (s.*look).Font.Color; })});
    keys.push_back({section, QStringLiteral("Charset"),
                    IntRef([look](Settings& s) -> int& { return (s.*look).Font.Charset; }), 0xFF, 0xFF});
}

// The toolbars, in the order their keys are saved.
constexpr std::pair<const char*, StoredToolbar Settings::*> kToolbars[] = {
    {"OtherToolBar", &Settings::OtherToolBar},
    {"ViewToolBar", &Settings::ViewToolBar},
    {"FileToolBar", &Settings::FileToolBar},
};

// A font's style byte has a rule of its own: read as a byte with regular as
// the default, whatever the built-in look; written as its four style bits.
std::array<std::pair<const char*, FontRecord*>, 3> StyledFonts(Settings& values) {
    return {{{"TreeView", &values.TreeLook.Font},
             {"RichEdit", &values.ContentLook.Font},
             {"SliderRichedit", &values.SliderFont}}};
}

}  // namespace

StoredToolbar* Settings::Toolbar(const QString& name) {
    for (const auto& [barName, bar] : kToolbars)
        if (name == QLatin1String(barName)) return &(this->*bar);
    return nullptr;
}

const std::vector<SettingKey>& SettingKeys() {
    static const std::vector<SettingKey> keys = [] {
        std::vector<SettingKey> k;
        const auto flag = [&k](const char* section, const char* key, bool Settings::*member) {
            k.push_back(
                {section, QString::fromLatin1(key), BoolRef([member](Settings& s) -> bool& { return s.*member; })});
        };
        const auto number = [&k](const char* section, const char* key, int Settings::*member) {
            k.push_back(
                {section, QString::fromLatin1(key), IntRef([member](Settings& s) -> int& { return s.*member; })});
        };
        const auto text = [&k](const char* section, const char* key, QString Settings::*member) {
            k.push_back(
                {section, QString::fromLatin1(key), TextRef([member](Settings& s) -> QString& { return s.*member; })});
        };
        flag("QbxForm", "QbxFormVisible", &Settings::WindowVisible);
        number("QbxForm", "State", &Settings::WindowState);
        number("QbxForm", "SearchIndex", &Settings::SearchIndex);
        number("QbxForm", "Width", &Settings::Width);
        number("QbxForm", "Height", &Settings::Height);
        number("QbxForm", "Left", &Settings::Left);
        number("QbxForm", "Top", &Settings::Top);
        flag("SliderForm", "MouseControl", &Settings::MouseControl);
        number("SliderForm", "PlaySpeed", &Settings::PlaySpeed);
        number("SliderForm", "LineColor", &Settings::LineColor);
        number("SliderForm", "FontColor", &Settings::SliderBackColor);
        number("LeftForm", "Width", &Settings::LeftPaneWidth);
        flag("LeftForm", "Visible", &Settings::LeftPaneVisible);
        AddLook(k, "TreeView", &Settings::TreeLook);
        AddLook(k, "RichEdit", &Settings::ContentLook);
        flag("RichEdit", "WordWrap", &Settings::WordWrap);
        number("RichEdit", "ChineseScript", &Settings::ChineseScriptShown);
        k.push_back({"SliderRichedit", QStringLiteral("FontName"),
                     TextRef([](Settings& s) -> QString& { return s.SliderFont.Name; })});
        k.push_back({"SliderRichedit", QStringLiteral("FontSize"),
                     IntRef([](Settings& s) -> int& { return s.SliderFont.Size; })});
        k.push_back({"SliderRichedit", QStringLiteral("FontColor"),
                     IntRef([](Settings& s) -> int& { return s.SliderFont.Color; })});
        k.push_back({"SliderRichedit", QStringLiteral("Charset"),
                     IntRef([](Settings& s) -> int& { return s.SliderFont.Charset; }), 0xFF, 0xFF});
        // Saved in this order; a hidden toolbar's place is not collected, so
        // the one stored earlier stays.
        // (Lambdas capture plain variables, not structured bindings.)
        for (const auto& toolbar : kToolbars) {
            const QString name = QString::fromLatin1(toolbar.first);
            StoredToolbar Settings::*bar = toolbar.second;
            k.push_back({"ControlBar", name + QStringLiteral("Visible"),
                         BoolRef([bar](Settings& s) -> bool& { return (s.*bar).Visible; })});
            for (const auto& piece :
                 {std::pair{"Left", &StoredToolbar::Left}, std::pair{"Top", &StoredToolbar::Top},
                  std::pair{"Width", &StoredToolbar::Width}, std::pair{"Height", &StoredToolbar::Height}}) {
                int StoredToolbar::*part = piece.second;
                k.push_back({"ControlBar", name + QString::fromLatin1(piece.first),
                             IntRef([bar, part](Settings& s) -> int& { return (s.*bar).*part; })});
            }
        }
        flag("StatusBar", "Visible", &Settings::StatusBarVisible);
        text("File", "MyLoveFile", &Settings::MyLoveFile);
        text("File", "NearFile", &Settings::NearFile);
        flag("File", "LoadNearFile", &Settings::LoadNearFile);
        flag("File", "MyLoveVisible", &Settings::MyLoveVisible);
        flag("File", "FileListVisible", &Settings::FileListVisible);
        number("File", "ListViewStyle", &Settings::ListViewStyle);
        text("File", "LanguageIniFile", &Settings::LanguageFile);
        return k;
    }();
    return keys;
}

EncodingChoice ChosenEncoding(const std::map<QString, QString>& encodings, const QString& path) {
    const auto it = encodings.find(path);
    if (it == encodings.end()) return EncodingChoice::Auto;
    return EncodingChoiceNamed(it->second.toStdString()).value_or(EncodingChoice::Auto);
}

const std::vector<SettingList>& SettingLists() {
    static const std::vector<SettingList> lists = {
        {"SearchList", "ListValues", 10, true, &Settings::SearchHistory},
        {"File", "FileList", RecentFiles::kCount, false, &Settings::RecentFiles},
        {"Library", "Folder", 1000, true, &Settings::LibraryFolders, true},
    };
    return lists;
}

SettingsFile::SettingsFile(const QString& path)
    : ini_(path.isEmpty() ? ConfigDir() + QString::fromLatin1(kSettingsFileName) : path) {}

Settings SettingsFile::Load() const {
    Settings values;
    for (const SettingKey& k : SettingKeys()) {
        const QString section = QString::fromLatin1(k.section);
        if (const auto* flag = std::get_if<BoolRef>(&k.value)) {
            bool& v = (*flag)(values);
            v = ini_.ReadBool(section, k.key, v);
        } else if (const auto* number = std::get_if<IntRef>(&k.value)) {
            int& v = (*number)(values);
            v = ini_.ReadInteger(section, k.key, v) & k.readMask;
        } else if (const auto* text = std::get_if<TextRef>(&k.value)) {
            QString& v = (*text)(values);
            v = ini_.ReadString(section, k.key, v);
        }
    }
    // A font's style byte: the default is regular, whatever the built-in look.
    for (auto [section, font] :
         {std::pair{"TreeView", &values.TreeLook.Font}, std::pair{"RichEdit", &values.ContentLook.Font},
          std::pair{"SliderRichedit", &values.SliderFont}})
        font->Style =
            static_cast<uint8_t>(ini_.ReadInteger(QString::fromLatin1(section), QStringLiteral("FontStyle"), 0));
    for (const SettingList& list : SettingLists()) {
        QStringList& items = values.*list.value;
        for (int i = 0; i < list.count; ++i) {
            const QString v = ini_.ReadString(QString::fromLatin1(list.section),
                                              QString::fromLatin1(list.prefix) + QString::number(i), QString());
            if (v.isEmpty() && list.stopAtEmpty) break;
            items << v;
        }
    }
    values.LibraryFolders.removeDuplicates();
    const auto stored = StoredEncodings(ini_);
    for (qsizetype i = std::max<qsizetype>(0, stored.size() - kRememberedEncodings); i < stored.size(); ++i)
        values.DocumentEncodings.insert_or_assign(stored[i].first, stored[i].second);
    return values;
}

bool SettingsFile::Save(const Settings& constValues) {
    Settings values = constValues;  // the table's references are to a modifiable value
    for (const SettingKey& k : SettingKeys()) {
        const QString section = QString::fromLatin1(k.section);
        if (const auto* flag = std::get_if<BoolRef>(&k.value)) {
            ini_.WriteBool(section, k.key, (*flag)(values));
        } else if (const auto* number = std::get_if<IntRef>(&k.value)) {
            const int v = (*number)(values);
            if (v != kUnset) ini_.WriteInteger(section, k.key, v & k.writeMask);
        } else if (const auto* text = std::get_if<TextRef>(&k.value)) {
            ini_.WriteString(section, k.key, (*text)(values));
        }
    }
    for (auto [section, font] :
         {std::pair{"TreeView", &values.TreeLook.Font}, std::pair{"RichEdit", &values.ContentLook.Font},
          std::pair{"SliderRichedit", &values.SliderFont}})
        ini_.WriteInteger(QString::fromLatin1(section), QStringLiteral("FontStyle"), font->Style & 0x0F);
    for (const SettingList& list : SettingLists()) {
        const QStringList& items = values.*list.value;
        const QString section = QString::fromLatin1(list.section), prefix = QString::fromLatin1(list.prefix);
        const int count = list.exact ? static_cast<int>(items.size()) : std::max(list.count, int(items.size()));
        for (int i = 0; i < count; ++i) ini_.WriteString(section, prefix + QString::number(i), items.value(i));
        if (list.exact)
            for (const QString& key : ini_.Keys(section))
                if (bool number = false;
                    key.startsWith(prefix) && key.mid(prefix.size()).toInt(&number) >= count && number)
                    ini_.RemoveKey(section, key);
    }
    // The choices kept from the file stay in its order; new or changed ones
    // are the most recent and go last; the oldest beyond the bound are dropped.
    IniFile::Entries encodings;
    QSet<QString> kept;
    for (const auto& [path, name] : StoredEncodings(ini_)) {
        const auto it = values.DocumentEncodings.find(path);
        if (it == values.DocumentEncodings.end() || it->second != name || kept.contains(path)) continue;
        kept.insert(path);
        encodings.append({path, name});
    }
    for (const auto& [path, name] : values.DocumentEncodings)
        if (!kept.contains(path)) encodings.append({path, name});
    encodings.remove(0, std::max<qsizetype>(0, encodings.size() - kRememberedEncodings));
    for (auto& entry : encodings) entry.first = EncodingKey(entry.first);
    ini_.ReplaceSection(kEncodingsSection, encodings);
    return ini_.Save();
}

QRect StartBounds(const Settings& values, const QRect& current, const QSize& screen) {
    if (values.WindowState == 2) return current;
    const int width = values.Width, height = values.Height;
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
