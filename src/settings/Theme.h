// Reading themes: the page, the contents tree and read-book mode in the
// colours of a theme. Light is the program's own look; the others recolour
// only what the user left at its default, so colours chosen in the options
// stay.
#pragma once

#include <QColor>
#include <optional>

#include "Settings.h"

namespace qbx {

enum class ReadingTheme { Light = 0, Sepia = 1, Dark = 2, System = 3 };

// The platform's colour scheme where Qt reports one, else the palette's
// window colour: dark when it is darker than mid-grey.
bool SystemPrefersDark();
// The theme `chosen` stands for now: System becomes Light or Dark.
ReadingTheme ResolvedTheme(ReadingTheme chosen);
// The theme a setting's number holds; Light for a number of no theme.
ReadingTheme ThemeOf(int stored);

struct ThemeColors {
    StoredColor page, text;            // the article
    StoredColor tree, treeText;        // the contents tree
    StoredColor book, bookText, line;  // read-book mode
};
// A resolved theme's colours; none for Light, which keeps the program's own.
std::optional<ThemeColors> ColorsOf(ReadingTheme resolved);

// The look a view shows under `theme`: the theme's paper and ink where both
// of `look` are still at the settings' defaults for `section` ("TreeView",
// "RichEdit"); where the user chose either, both stay as they are.
ViewLook ThemedLook(const ViewLook& look, const char* section, ReadingTheme theme);
// Read-book mode's settings under `theme`, the same way.
Settings ThemedBook(const Settings& values, ReadingTheme theme);
// The colour the article's page has under `theme` with `look`; invalid for
// Light, whose text colours stay as authored.
QColor PageBackground(const ViewLook& look, ReadingTheme theme);

}  // namespace qbx
