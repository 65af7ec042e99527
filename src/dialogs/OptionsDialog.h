// The options dialog: start-up and list options, the favourite, the file
// association, shortcuts, and the fonts and colours of the tree, the content
// view and read-book mode. Its controls are bound to keys of the settings
// table; it works on a copy, which the window takes on OK.
#pragma once

#include <QDialog>
#include <vector>

#include "settings/Settings.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qbx {

class EngravedLabel;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `initial` presets the controls and, for the colour dialogs, their
    // presets; `associated` whether documents open with this program.
    OptionsDialog(const Settings& initial, bool associated, const QString& executable, QWidget* parent = nullptr);
    // `initial` with the settings this dialog edits as its controls hold them.
    Settings Values() const;
    // Only the settings this dialog edits, into `values`.
    void StoreSettings(Settings& values) const;
    bool Associated() const;

    void BrowseFavourite();
    void PickColor(QFrame* area);
    void PickFont(EngravedLabel* sample);
    void DefaultSetting();
    void BuildShortcuts();
    void AddLibraryFolder();
    void RemoveLibraryFolders();
    // The page the library's folders are chosen on.
    void ShowLibraryPage();

    QTabWidget* Pages;
    QCheckBox *AssociationBox, *RecentFilesBox, *ReopenOnStartBox, *FavouriteBox;
    QLineEdit* FavouriteEdit;
    QPushButton* BrowseFavouriteButton;
    QCheckBox *StartMenuBox, *ProgramsBox, *DesktopBox, *QuickLaunchBox;
    QPushButton* CreateShortcutsButton;
    // A click on an area picks its colour, on a sample its font.
    QFrame *TreeColorArea, *ContentColorArea, *ReadBookColorArea, *GuideLineColorArea;
    EngravedLabel *TreeFontSample, *ContentFontSample, *ReadBookFontSample;
    EngravedLabel* HomePageLink;
    QPushButton *DefaultsButton, *CancelButton, *OkButton;
    QListWidget* LibraryFolderList;
    QPushButton *AddFolderButton, *RemoveFolderButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateGeneralPage();
    QWidget* CreateDisplayPage();
    QWidget* CreateLibraryPage();
    QGroupBox* CreatePreviewBox(QWidget* page, const char* name, const QString& title, QFrame*& shape,
                                EngravedLabel*& label, const char* shapeName, const char* labelName,
                                const QString& text);
    StoredColor ShapeColor(const QFrame* shape) const;
    void SetShapeColor(QFrame* shape, StoredColor color);
    void SetLabelFont(EngravedLabel* label, const FontRecord& font);
    FontRecord LabelFont(const EngravedLabel* label) const;
    // The controls and the settings they edit: the only place the two meet.
    void LoadBoundSettings(const Settings& values);
    struct FlagBinding {
        QCheckBox* box;
        const char* section;
        const char* key;
    };
    struct ColorBinding {
        QFrame* area;
        const char* section;
        const char* key;
    };
    struct FontBinding {
        EngravedLabel* sample;
        const char* section;
    };
    std::vector<FlagBinding> flags_;
    std::vector<ColorBinding> colors_;
    std::vector<FontBinding> fonts_;
    Settings initial_;
    QString executable_;
};

}  // namespace qbx
