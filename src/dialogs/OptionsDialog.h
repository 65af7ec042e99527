// The options dialog: start-up and list options, the favourite, the file
// association, shortcuts, and the fonts and colours of the tree, the content
// view and read-book mode. Its controls are bound to keys of the settings
// table; it works on a copy, which the window takes on OK.
#pragma once

#include <QDialog>
#include <vector>

#include "settings/Settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QTextEdit;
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

    QTabWidget* Pages() const { return pages_; }
    QCheckBox* AssociationBox() const { return associationBox_; }
    QCheckBox* RecentFilesBox() const { return recentFilesBox_; }
    QCheckBox* ReopenOnStartBox() const { return reopenOnStartBox_; }
    QCheckBox* ReadingPlaceBox() const { return readingPlaceBox_; }
    QLineEdit* FavouriteEdit() const { return favouriteEdit_; }
    QPushButton* BrowseFavouriteButton() const { return browseFavouriteButton_; }
    QCheckBox* StartMenuBox() const { return startMenuBox_; }
    QCheckBox* ProgramsBox() const { return programsBox_; }
    QCheckBox* DesktopBox() const { return desktopBox_; }
    QCheckBox* QuickLaunchBox() const { return quickLaunchBox_; }
    QPushButton* CreateShortcutsButton() const { return createShortcutsButton_; }
    // A click on an area picks its colour, on a sample its font.
    QFrame* TreeColorArea() const { return treeColorArea_; }
    QFrame* ContentColorArea() const { return contentColorArea_; }
    QFrame* ReadBookColorArea() const { return readBookColorArea_; }
    QFrame* GuideLineColorArea() const { return guideLineColorArea_; }
    EngravedLabel* TreeFontSample() const { return treeFontSample_; }
    EngravedLabel* ContentFontSample() const { return contentFontSample_; }
    EngravedLabel* ReadBookFontSample() const { return readBookFontSample_; }
    EngravedLabel* HomePageLink() const { return homePageLink_; }
    QPushButton* AddFolderButton() const { return addFolderButton_; }
    // The reading page: line spacing (1.0 to 2.0), margin in pixels, and a
    // sample page that shows both as they are set.
    QDoubleSpinBox* LineSpacingBox() const { return lineSpacingBox_; }
    QSpinBox* PageMarginBox() const { return pageMarginBox_; }
    QTextEdit* PagePreview() const { return pagePreview_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* pages_;
    QCheckBox *associationBox_, *recentFilesBox_, *reopenOnStartBox_, *readingPlaceBox_, *favouriteBox_;
    QLineEdit* favouriteEdit_;
    QPushButton* browseFavouriteButton_;
    QCheckBox *startMenuBox_, *programsBox_, *desktopBox_, *quickLaunchBox_;
    QPushButton* createShortcutsButton_;
    QFrame *treeColorArea_, *contentColorArea_, *readBookColorArea_, *guideLineColorArea_;
    EngravedLabel *treeFontSample_, *contentFontSample_, *readBookFontSample_;
    EngravedLabel* homePageLink_;
    QPushButton *defaultsButton_, *cancelButton_, *okButton_;
    QListWidget* libraryFolderList_;
    QPushButton *addFolderButton_, *removeFolderButton_;
    QDoubleSpinBox* lineSpacingBox_;
    QSpinBox* pageMarginBox_;
    QTextEdit* pagePreview_;

    QWidget* CreateGeneralPage();
    QWidget* CreateDisplayPage();
    QWidget* CreateLibraryPage();
    QWidget* CreateReadingPage();
    void UpdatePagePreview();
    QGroupBox* CreatePreviewBox(QWidget* page, const char* name, const QString& title, QFrame*& area,
                                EngravedLabel*& label, const char* areaName, const char* labelName,
                                const QString& text);
    StoredColor AreaColor(const QFrame* area) const;
    void SetAreaColor(QFrame* area, StoredColor color);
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
