/*
 * Applies reading themes to the colours held in the settings. ResolvedTheme turns System into
 * Light or Dark. ColorsOf gives that theme's fixed colours, or none for Light. ThemedLook,
 * ThemedBook and PageBackground copy the stored values and swap in theme colours only where the
 * stored ones still equal the defaults SettingAt reports. So every recolouring step first resolves
 * the theme and then checks against the defaults.
 */
#include "Theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

#include "ViewLook.h"

namespace qbx {
namespace {

// Packs the channels low byte first, so Rgb(1, 2, 3) is 0x030201, the layout QColorFromStored
// unpacks.
constexpr StoredColor Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// std::get throws std::bad_variant_access if the default held for this key is not an int.
int DefaultNumber(const char* section, const char* key) { return std::get<int>(SettingAt(section, key).defaultValue); }

}  // namespace

bool SystemPrefersDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
    // An Unknown scheme falls through to the palette test below.
    if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
#endif
    // Uses the window colour's HSL lightness: a window at 0.3 counts as dark, one at 0.5 or above
    // as light.
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

ReadingTheme ResolvedTheme(ReadingTheme chosen) {
    if (chosen != ReadingTheme::System) return chosen;
    return SystemPrefersDark() ? ReadingTheme::Dark : ReadingTheme::Light;
}

ReadingTheme ThemeOf(int stored) {
    // Any number outside 0..3, such as -1 or 7, reads as Light.
    return stored >= 0 && stored <= 3 ? static_cast<ReadingTheme>(stored) : ReadingTheme::Light;
}

std::optional<ThemeColors> ColorsOf(ReadingTheme resolved) {
    switch (resolved) {
    case ReadingTheme::Sepia:
        return ThemeColors{Rgb(0xF4, 0xEC, 0xD8), Rgb(0x5B, 0x46, 0x36), Rgb(0xEA, 0xDD, 0xC1), Rgb(0x5B, 0x46, 0x36),
                           Rgb(0xF4, 0xEC, 0xD8), Rgb(0x5B, 0x46, 0x36), Rgb(0xC8, 0x9F, 0x6E)};
    case ReadingTheme::Dark:
        return ThemeColors{Rgb(0x1E, 0x1F, 0x22), Rgb(0xDC, 0xDC, 0xDC), Rgb(0x26, 0x28, 0x2C), Rgb(0xD0, 0xD0, 0xD0),
                           Rgb(0x12, 0x12, 0x14), Rgb(0xD8, 0xD8, 0xD8), Rgb(0x80, 0x40, 0x40)};
    case ReadingTheme::Light:
    case ReadingTheme::System:
        // System only gets here unresolved; callers pass the result of ResolvedTheme, so in
        // practice Light alone gets no colours.
        break;
    }
    return std::nullopt;
}

// A pane's paper and ink are themed together or not at all: a colour the
// user chose keeps the other one as it was, so the pair stays readable.
ViewLook ThemedLook(const ViewLook& look, const char* section, ReadingTheme theme) {
    const auto colors = ColorsOf(ResolvedTheme(theme));
    // If either colour of the pair differs from its default, the look comes back unchanged.
    if (!colors || look.Color != DefaultNumber(section, "Color") ||
        look.Font.Color != DefaultNumber(section, "FontColor"))
        return look;
    // Every section other than "TreeView" gets the article's colours.
    const bool tree = qstrcmp(section, "TreeView") == 0;
    ViewLook shown = look;
    shown.Color = tree ? colors->tree : colors->page;
    shown.Font.Color = tree ? colors->treeText : colors->text;
    return shown;
}

Settings ThemedBook(const Settings& values, ReadingTheme theme) {
    Settings shown = values;
    const auto colors = ColorsOf(ResolvedTheme(theme));
    if (!colors) return shown;
    // The back and font colours change only together, when both still hold their defaults; the
    // line colour is checked on its own.
    if (values.SliderBackColor == DefaultNumber("SliderForm", "FontColor") &&
        values.SliderFont.Color == DefaultNumber("SliderRichedit", "FontColor")) {
        shown.SliderBackColor = colors->book;
        shown.SliderFont.Color = colors->bookText;
    }
    if (values.LineColor == DefaultNumber("SliderForm", "LineColor")) shown.LineColor = colors->line;
    return shown;
}

QColor PageBackground(const ViewLook& look, ReadingTheme theme) {
    // Light gives an invalid QColor without looking at `look`.
    if (!ColorsOf(ResolvedTheme(theme))) return {};
    // The page is judged against the "RichEdit" defaults, so a user-chosen page colour is returned
    // as it is.
    return QColorFromStored(ThemedLook(look, "RichEdit", theme).Color);
}

}  // namespace qbx
