// The options dialog: start-up and list options, the favourite, the file
// association, shortcuts, and the fonts and colours of the tree, the content
// view and read-book mode. It works on copies; the window applies them on OK.
#pragma once

#include <QDialog>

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

struct OptionValues {
    bool Associated = false;
    bool FileListVisible = true, LoadNearFile = true, MyLoveVisible = true;
    QString MyLoveFile;
    ViewLook Tree, Content;
    FontRecord SliderFont;
    StoredColor SliderBackColor = kClBlack;
    StoredColor LineColor = kClRed;
    QStringList LibraryFolders;
};

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `initial` presets the controls and, for the colour dialogs, their presets.
    OptionsDialog(const OptionValues& initial, const QString& executable, QWidget* parent = nullptr);
    OptionValues Values() const;

    void BrowseFavourite();               // SpeedButton1
    void PickColor(QFrame* shape);        // TvShape, ReShape, SliderColor, Shape
    void PickFont(EngravedLabel* label);  // TvLabel, ReLabel, SliderFontLabel
    void DefaultSetting();                // SpeedButton4
    void BuildShortcuts();                // SpeedButton6
    void AddLibraryFolder();              // AddFolderButton
    void RemoveLibraryFolders();          // RemoveFolderButton
    // The page the library's folders are chosen on.
    void ShowLibraryPage();

    QTabWidget* PageControl1;
    QCheckBox *QbxCheckBox, *FileListCheckBox, *LoadQbxCheckBox, *MyLoveCheckBox;
    QLineEdit* MyLoveEdit;
    QPushButton* SpeedButton1;
    QCheckBox *StartMenuCheckBox, *ProgramCheckBox, *DesktopCheckBox, *QuickLaunchCheckbox;
    QPushButton* SpeedButton6;
    QFrame *TvShape, *ReShape, *SliderColor, *Shape;
    EngravedLabel *TvLabel, *ReLabel, *SliderFontLabel, *ZqLabel7;
    QPushButton *SpeedButton4, *SpeedButton2, *SpeedButton3;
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
    OptionValues initial_;
    QString executable_;
};

}  // namespace qbx
