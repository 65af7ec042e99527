/*
 * Moves stored settings between the settings file's values and the window's parts. ApplySettings
 * fills the parts at start-up, and CollectSettings reads them back into values at the end.
 * ApplyReadingPage re-renders the open article whenever the theme, spacing or margin change.
 * ChooseTheme and RunOptionsDialog change window.Preferences() while the window runs and apply
 * only what differs.
 */
#include "WindowSettings.h"

#include <QAction>
#include <QCoreApplication>

#include "ArticlePresenter.h"
#include "ArticleView.h"
#include "ContentsController.h"
#include "ContentsPane.h"
#include "DocumentController.h"
#include "LibraryController.h"
#include "MainWindow.h"
#include "SearchController.h"
#include "SearchPane.h"
#include "WindowLayout.h"
#include "dialogs/OptionsDialog.h"
#include "settings/Localization.h"
#include "shell/Association.h"
#include "widgets/Interaction.h"

namespace qbx {
namespace {

// Indexed by the article's AttachmentStyle number, so this order must follow that numbering.
const char* const kAttachmentStyleActions[] = {"BigIconAction", "SmallIconAction", "ListShowAction", "DetailAction"};

}  // namespace

void ApplySettings(MainWindow& window, const Settings& values) {
    ContentsPane& pane = window.Contents().Pane();
    // History entries are appended in stored order.
    for (const QString& text : values.SearchHistory) pane.Search()->AppendHistory(text);
    // Called with an empty list before the layout and views are set up.
    window.Library().FollowFolders({});  // and looks for what changed while the window was closed
    window.Layout().Apply(values);
    window.Search().SetKind(static_cast<SearchKind>(values.SearchIndex));
    window.Contents().SetLook(values.TreeLook);
    window.Article().SetLook(values.ContentLook);
    window.Article().SetWordWrap(values.WordWrap);
    ApplyReadingPage(window);
    // A script the file names wrongly is shown as stored.
    const int script = values.ChineseScriptShown;
    // Only 0 to 2 are valid scripts; a stored 5 or -1, for example, becomes ChineseScript::Stored.
    window.Documents().SetScript(script >= 0 && script <= 2 ? static_cast<ChineseScript>(script)
                                                            : ChineseScript::Stored);
    // Goes from slot kCount-1 down to slot 0, so slot 0 is added last; value(i) gives an empty
    // string for a slot the list lacks.
    for (int i = RecentFiles::kCount - 1; i >= 0; --i) window.Recent().Add(values.RecentFiles.value(i));
    window.Recent().SetVisible(values.FileListVisible);
    window.Article().SetAttachmentStyle(values.ListViewStyle);
    // Checks the action for the style the article took after SetAttachmentStyle, which can differ
    // from the stored number.
    window.Action(QString::fromLatin1(kAttachmentStyleActions[window.Article().AttachmentStyle()]))->setChecked(true);
    // Runs last, once every part holds its value.
    window.UpdateActions();
}

void CollectSettings(const MainWindow& window, Settings& values) {
    values.SearchHistory = window.Contents().Pane().Search()->History();
    window.Layout().Collect(values);
    values.SearchIndex = static_cast<int>(window.Search().Kind());
    values.TreeLook = window.Contents().Look();
    values.ContentLook = window.Article().Look();
    values.WordWrap = window.Article().WordWrap();
    values.ChineseScriptShown = static_cast<int>(window.Documents().Script());
    // Cleared first, then filled with exactly kCount slots.
    values.RecentFiles.clear();
    for (int i = 0; i < RecentFiles::kCount; ++i) values.RecentFiles << window.Recent().Item(i);
    values.ListViewStyle = window.Article().AttachmentStyle();
    values.LanguageFile = Language::Current().FileName();
}

void ApplyReadingPage(MainWindow& window) {
    // Reads the live preferences, not values loaded from the file.
    const Settings& values = window.Preferences();
    const ReadingTheme theme = ThemeOf(values.Theme);
    window.Contents().SetTheme(theme);
    window.Article().SetReadingPage(theme, values.LineSpacing, values.PageMargin);
    const int current = window.Contents().CurrentNode();
    // Nothing to redraw when no node is selected or the article is not showing text.
    if (current < 0 || !window.Article().View().ShowingText()) return;
    // The scroll position is saved before Reselect renders the node again, then put back.
    const int top = window.Article().View().TopPosition();
    window.Contents().Reselect(current);
    window.Article().View().ScrollToPosition(top);
}

void ChooseTheme(MainWindow& window, int theme) {
    // Choosing the current theme again does nothing, so the page is not redrawn.
    if (window.Preferences().Theme == theme) return;
    window.Preferences().Theme = theme;
    ApplyReadingPage(window);
}

void RunOptionsDialog(MainWindow& window, bool libraryPage) {
    Settings& settings = window.Preferences();
    // The window holds the looks it shows; the settings take them when it closes.
    Settings values = settings;
    // Copying the window's looks means a look left unchanged in the dialog is not reported as a
    // change.
    values.TreeLook = window.Contents().Look();
    values.ContentLook = window.Article().Look();
    const bool associated = IsAssociated();
    OptionsDialog form(values, associated, QCoreApplication::applicationFilePath(), &window);
    if (libraryPage) form.ShowLibraryPage();
    // Any result other than Accepted leaves settings and association untouched.
    if (Interaction().Exec(&form) != QDialog::Accepted) return;
    // Written only when changed: a system-wide install needs nothing of ours.
    if (form.Associated() != associated) SetAssociation(form.Associated(), QCoreApplication::applicationFilePath());
    form.StoreSettings(settings);  // the favourite is taken as it is, without checking
    // The library is refollowed only when the folder list differs.
    if (settings.LibraryFolders != values.LibraryFolders) {
        window.Library().FollowFolders(values.LibraryFolders);
        window.Library().IndexIfNeverIndexed();  // folders chosen for the first time are read at once
    }
    // Each change the comparison reports is applied to the part that shows it.
    for (const SettingChange change : SettingChanges(values, settings)) {
        switch (change) {
        case SettingChange::RecentFilesShown:
            window.Recent().SetVisible(settings.FileListVisible);
            break;
        case SettingChange::TreeLook:
            window.Contents().SetLook(settings.TreeLook);
            break;
        case SettingChange::ContentLook:
            window.Article().SetLook(settings.ContentLook);
            break;
        case SettingChange::ReadingPage:
            ApplyReadingPage(window);
            break;
        case SettingChange::FavouriteShown:  // the commands' refresh follows the favourite
        case SettingChange::None:
            break;
        }
    }
}

}  // namespace qbx
