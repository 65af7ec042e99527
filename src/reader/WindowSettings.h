// The settings the window's parts take at the start and give back at the
// end, and the options dialog that changes them while the window runs.
#pragma once

namespace qbx {

class MainWindow;
struct Settings;

// Puts the loaded values into the window's parts: the search page, the
// library's folders, the layout, the views' looks, the script, the recent
// files and the attachment list's style.
void ApplySettings(MainWindow& window, const Settings& values);
// What the window's parts hold of the settings, into `values`.
void CollectSettings(const MainWindow& window, Settings& values);
// The reading page the settings hold (theme, line spacing, margin) on the
// tree, the article and its web page; the article on show is shown again
// in it, at the same place.
void ApplyReadingPage(MainWindow& window);
// View › Theme: `theme` (a ReadingTheme's number) chosen, kept in the settings.
void ChooseTheme(MainWindow& window, int theme);
// The options dialog; `libraryPage` opens it at the library's folders.
void RunOptionsDialog(MainWindow& window, bool libraryPage);

}  // namespace qbx
