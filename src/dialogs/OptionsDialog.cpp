/*
 * Builds the four-page options dialog and moves settings between it and a Settings value. The page
 * builders create the widgets. The constructor then fills three binding tables of check boxes,
 * colour areas and font samples, each tied to a section and key, which LoadBoundSettings,
 * StoreSettings and DefaultSetting walk. Line spacing, page margin, the favourite file and the
 * library folders are handled one by one. Values() is the initial settings with the dialog's edits
 * laid over them, and UpdatePagePreview renders the sample page from it after changes.
 */
#include "OptionsDialog.h"

#include "widgets/DialogFlags.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ErrorReportDialog.h"
#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "settings/Theme.h"
#include "settings/ViewLook.h"
#include "shell/Association.h"
#include "shell/Desktop.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {

namespace {

// The home page link has a fixed width; a caption too wide for it (the
// English one is the whole address) gets a smaller font rather than being cut.
void FitCaption(QLabel* label) {
    QFont f = label->font();
    // The font shrinks by half a point at a time until the text fits the label's current width or
    // the size is down to 6. A 9-point caption too wide at 9 and 8.5 but fitting at 8 ends at 8.
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(label->text()) > label->contentsRect().width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    label->setFont(f);
}

template <typename T>
T* Named(T* w, const char* name) {
    // Sets the object name from a Latin-1 literal and returns the same pointer with its own type,
    // so a widget can be created, named and stored in one expression.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

// Laid out, not placed: pages and buttons take the room their captions need in
// the language in use.
OptionsDialog::OptionsDialog(const Settings& initial, bool associated, const QString& executable, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), initial_(initial), executable_(executable) {
    setObjectName(QStringLiteral("OptionForm"));
    CentreOnScreenWhenShown(this);
    setWindowTitle(QStringLiteral("Option"));
    // The four page builders run first, because the connections and binding tables below use
    // widgets they create.
    pages_ = Named(new QTabWidget(this), "PageControl1");
    pages_->addTab(CreateGeneralPage(), QStringLiteral("Quirebox"));
    pages_->addTab(CreateDisplayPage(), QStringLiteral("显示"));
    pages_->addTab(CreateReadingPage(), QStringLiteral("版面"));
    pages_->addTab(CreateLibraryPage(), QStringLiteral("书库"));

    homePageLink_ = Named(new EngravedLabel(QStringLiteral("quirebox.example.org"), this), "ZqLabel7");
    homePageLink_->setMinimumSize(150, 24);
    homePageLink_->SetVCenter(true);
    homePageLink_->setAlignment(Qt::AlignHCenter);
    homePageLink_->LinkType = true;
    homePageLink_->SetFontColor(QColor(128, 0, 0));
    QFont bold = homePageLink_->font();
    bold.setBold(true);
    homePageLink_->setFont(bold);
    connect(homePageLink_, &EngravedLabel::clicked, this, [] { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); });
    defaultsButton_ = Named(
        new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("使用默认值(&T)"), this),
        "SpeedButton4");
    cancelButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this),
              "SpeedButton2");
    okButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), this),
              "SpeedButton3");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 0, 0);
    buttons->addWidget(homePageLink_);
    buttons->addStretch();
    buttons->addWidget(defaultsButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(okButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // No button claims Enter, so Enter reaches keyPressEvent and accepts the dialog whichever
    // button has focus.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    connect(browseFavouriteButton_, &QPushButton::clicked, this, &OptionsDialog::BrowseFavourite);
    // A launcher that cannot be written is reported here, and the dialog with
    // its pending edits stays.
    connect(createShortcutsButton_, &QPushButton::clicked, this, [this] { RunGuarded([this] { BuildShortcuts(); }); });
    connect(defaultsButton_, &QPushButton::clicked, this, &OptionsDialog::DefaultSetting);
    connect(addFolderButton_, &QPushButton::clicked, this, &OptionsDialog::AddLibraryFolder);
    connect(removeFolderButton_, &QPushButton::clicked, this, &OptionsDialog::RemoveLibraryFolders);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    ApplyLanguage(this);
    layout->activate();  // the captions' sizes decide the link's width
    // This must follow activate(), since only then does the link's contents rectangle have the
    // width FitCaption measures against.
    FitCaption(homePageLink_);

    // The tables are filled after the pages exist, since they hold those widgets' pointers, and
    // before LoadBoundSettings, which walks them.
    flags_ = {{recentFilesBox_, "File", "FileListVisible"},
              {reopenOnStartBox_, "File", "LoadNearFile"},
              {readingPlaceBox_, "File", "RememberReadingPlace"},
              {favouriteBox_, "File", "MyLoveVisible"}};
    colors_ = {{treeColorArea_, "TreeView", "Color"},
               {contentColorArea_, "RichEdit", "Color"},
               {readBookColorArea_, "SliderForm", "FontColor"},
               {guideLineColorArea_, "SliderForm", "LineColor"}};
    fonts_ = {{treeFontSample_, "TreeView"}, {contentFontSample_, "RichEdit"}, {readBookFontSample_, "SliderRichedit"}};
    // Association is not part of Settings: it comes in as its own argument and goes out through
    // Associated().
    associationBox_->setChecked(associated);
    LoadBoundSettings(initial);
    // The favourite file and the library folders are set only here, not through LoadBoundSettings.
    favouriteEdit_->setText(initial.MyLoveFile);
    libraryFolderList_->addItems(initial.LibraryFolders);
}

QWidget* OptionsDialog::CreateLibraryPage() {
    auto* page = Named(new QWidget, "TabSheet3");
    auto* caption =
        Named(new QLabel(QStringLiteral("书库索引这些文件夹及其中各层文件夹里的文档："), page), "LibraryFolderLabel");
    caption->setWordWrap(true);
    libraryFolderList_ = Named(new QListWidget(page), "LibraryFolderList");
    // Extended selection lets several folders be removed at once.
    libraryFolderList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    libraryFolderList_->setMinimumSize(360, 150);
    addFolderButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("添加(&L)..."), page),
              "AddFolderButton");
    removeFolderButton_ = Named(new QPushButton(QStringLiteral("移除(&E)"), page), "RemoveFolderButton");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addFolderButton_);
    buttons->addWidget(removeFolderButton_);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(libraryFolderList_, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addLayout(row, 1);
    return page;
}

// The list's parent is the page widget, so looking up its tab index finds the library page
// wherever it sits among the tabs.
void OptionsDialog::ShowLibraryPage() { pages_->setCurrentIndex(pages_->indexOf(libraryFolderList_->parentWidget())); }

void OptionsDialog::AddLibraryFolder() {
    const QString chosen = Interaction().ExistingDirectory(this, Message(Msg::LibraryChooseFolder), QDir::homePath());
    if (chosen.isEmpty()) return;
    // The canonical path resolves links and dot segments but is empty for a folder that does not
    // exist, and then the absolute path is used. A link to /data/books chosen twice is stored
    // once, as /data/books.
    const QString folder = QFileInfo(chosen).canonicalFilePath().isEmpty() ? QFileInfo(chosen).absoluteFilePath()
                                                                           : QFileInfo(chosen).canonicalFilePath();
    if (libraryFolderList_->findItems(folder, Qt::MatchExactly).isEmpty()) libraryFolderList_->addItem(folder);
}

// Deleting a list item takes it out of the list; with nothing selected, nothing happens.
void OptionsDialog::RemoveLibraryFolders() { qDeleteAll(libraryFolderList_->selectedItems()); }

QWidget* OptionsDialog::CreateGeneralPage() {
    auto* general = Named(new QWidget, "TabSheet1");
    associationBox_ = Named(new QCheckBox(QStringLiteral("Quirebox文件关联(&A)"), general), "QbxCheckBox");
    recentFilesBox_ = Named(new QCheckBox(QStringLiteral("显示最近打开文件列表(&R)"), general), "FileListCheckBox");
    reopenOnStartBox_ = Named(new QCheckBox(QStringLiteral("启动时装入Quirebox(&I)"), general), "LoadQbxCheckBox");
    readingPlaceBox_ =
        Named(new QCheckBox(QStringLiteral("打开文档时回到上次阅读的位置(&K)"), general), "ReadingPlaceCheckBox");
    favouriteBox_ = Named(new QCheckBox(QStringLiteral("显示我的最爱(&F)"), general), "MyLoveCheckBox");
    auto* favouriteLabel = Named(new EngravedLabel(QStringLiteral("我的最爱："), general), "myLabel1");
    favouriteLabel->Transparent = true;
    favouriteEdit_ = Named(new QLineEdit(general), "MyLoveEdit");
    favouriteEdit_->setMinimumWidth(270);
    browseFavouriteButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("浏览(&W)..."), general),
              "SpeedButton1");
    auto* shortcuts = Named(new QGroupBox(QStringLiteral("建立快捷方式"), general), "GroupBox2");
    startMenuBox_ = Named(new QCheckBox(QStringLiteral("开始菜单(&S)"), shortcuts), "StartMenuCheckBox");
    programsBox_ = Named(new QCheckBox(QStringLiteral("程序(&P)"), shortcuts), "ProgramCheckBox");
    desktopBox_ = Named(new QCheckBox(QStringLiteral("桌面(&D)"), shortcuts), "DesktopCheckBox");
    quickLaunchBox_ = Named(new QCheckBox(QStringLiteral("快捷工具栏(&Q)"), shortcuts), "QuickLaunchCheckbox");
    quickLaunchBox_->hide();  // no Linux desktop has a quick launch bar
    createShortcutsButton_ =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_FileLinkIcon), QStringLiteral("建立(&B)"), shortcuts),
              "SpeedButton6");
    auto* places = new QGridLayout(shortcuts);
    places->addWidget(startMenuBox_, 0, 0);
    places->addWidget(programsBox_, 0, 1);
    places->addWidget(desktopBox_, 1, 0);
    places->addWidget(quickLaunchBox_, 1, 1);
    places->setColumnStretch(2, 1);
    // The Create button spans both rows in column 3, and the stretch on column 2 pushes it to the
    // right edge.
    places->addWidget(createShortcutsButton_, 0, 3, 2, 1, Qt::AlignVCenter);

    auto* favourite = new QHBoxLayout;
    favourite->addWidget(favouriteLabel);
    favourite->addWidget(favouriteEdit_, 1);
    favourite->addWidget(browseFavouriteButton_);
    auto* v = new QVBoxLayout(general);
    v->setContentsMargins(16, 12, 16, 12);
    for (QCheckBox* box : {associationBox_, recentFilesBox_, reopenOnStartBox_, readingPlaceBox_, favouriteBox_})
        v->addWidget(box);
    v->addLayout(favourite);
    v->addSpacing(8);
    v->addWidget(shortcuts);
    v->addStretch();
    return general;
}

// A group box holding a coloured area with a text on it: a click on the area
// picks its colour, a click on the text its font.
QGroupBox* OptionsDialog::CreatePreviewBox(QWidget* page, const char* name, const QString& title, QFrame*& area,
                                           EngravedLabel*& label, const char* areaName, const char* labelName,
                                           const QString& text) {
    auto* box = Named(new QGroupBox(title, page), name);
    // area and label are references to the caller's member pointers, and they are set here.
    area = Named(new QFrame(box), areaName);
    area->setMinimumSize(416, 52);
    area->setAutoFillBackground(true);
    area->setCursor(Qt::PointingHandCursor);
    // The dialog's eventFilter turns a press, or Space on the focused area, into a colour pick.
    area->installEventFilter(this);
    label = Named(new EngravedLabel(text, area), labelName);
    label->Transparent = true;
    label->SetDrawType(EngravedLabel::dtNone);
    label->SetVCenter(true);
    label->setAlignment(Qt::AlignHCenter);
    label->LinkType = true;
    EngravedLabel* clicked = label;
    connect(label, &EngravedLabel::clicked, this, [this, clicked] { PickFont(clicked); });
    // Tab reaches the colour area and then its text; Space picks, as on a button.
    area->setFocusPolicy(Qt::TabFocus);
    label->setFocusPolicy(Qt::TabFocus);
    // The label's filter handles Space to pick its font, and it swallows mouse presses so they do
    // not reach the area below.
    label->installEventFilter(this);
    // The text takes the room it needs, centred; the rest of the area is the colour's.
    auto* fill = new QVBoxLayout(area);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(label, 0, Qt::AlignCenter);
    auto* v = new QVBoxLayout(box);
    v->addWidget(area);
    return box;
}

QWidget* OptionsDialog::CreateReadingPage() {
    auto* page = Named(new QWidget, "TabSheet4");
    auto* form = new QFormLayout;
    lineSpacingBox_ = Named(new QDoubleSpinBox(page), "LineSpacingSpinBox");
    // Spacing is a factor from 1.0 to 2.0 in steps of a tenth; the settings keep it as a
    // percentage, 100 to 200.
    lineSpacingBox_->setRange(1.0, 2.0);
    lineSpacingBox_->setSingleStep(0.1);
    lineSpacingBox_->setDecimals(2);
    pageMarginBox_ = Named(new QSpinBox(page), "PageMarginSpinBox");
    // The margin is in pixels, 0 to 200, and becomes the preview document's margin.
    pageMarginBox_->setRange(0, 200);
    auto* spacingLabel = Named(new QLabel(QStringLiteral("行距(&S)："), page), "LineSpacingLabel");
    spacingLabel->setBuddy(lineSpacingBox_);
    auto* marginLabel = Named(new QLabel(QStringLiteral("页边距(像素)(&M)："), page), "PageMarginLabel");
    marginLabel->setBuddy(pageMarginBox_);
    form->addRow(spacingLabel, lineSpacingBox_);
    form->addRow(marginLabel, pageMarginBox_);
    pagePreview_ = Named(new QTextEdit(page), "PagePreview");
    pagePreview_->setReadOnly(true);
    // The preview is read-only and out of the tab order; it only shows the result.
    pagePreview_->setFocusPolicy(Qt::NoFocus);
    pagePreview_->setFixedSize(320, 180);
    pagePreview_->setPlainText(
        QStringLiteral("天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。"
                       "闰余成岁，律吕调阳。云腾致雨，露结为霜。金生丽水，玉出昆冈。\n"
                       "The quick brown fox jumps over the lazy dog."));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(16, 8, 16, 8);
    v->addLayout(form);
    v->addWidget(pagePreview_, 0, Qt::AlignHCenter);
    v->addStretch();
    // A change to either value redraws the preview at once. Colours and fonts redraw it from
    // PickColor, PickFont and DefaultSetting.
    connect(lineSpacingBox_, &QDoubleSpinBox::valueChanged, this, &OptionsDialog::UpdatePagePreview);
    connect(pageMarginBox_, &QSpinBox::valueChanged, this, &OptionsDialog::UpdatePagePreview);
    return page;
}

// The sample page set as the article will be: its font and colours in the
// reading theme, its spacing and margin.
void OptionsDialog::UpdatePagePreview() {
    // Values() lays the dialog's current edits over initial_, so the preview shows choices not yet
    // saved, in the theme recorded there.
    const Settings values = Values();
    const ViewLook look = ThemedLook(values.ContentLook, "RichEdit", ThemeOf(values.Theme));
    QPalette p = pagePreview_->palette();
    p.setColor(QPalette::Base, QColorFromStored(look.Color));
    p.setColor(QPalette::Text, QColorFromStored(look.Font.Color));
    pagePreview_->setPalette(p);
    pagePreview_->setFont(FontFromRecord(look.Font));
    QTextDocument* doc = pagePreview_->document();
    doc->setDocumentMargin(pageMarginBox_->value());
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat f;
    // Proportional height is given in percent: a spacing of 1.5 gives 150. Selecting the whole
    // document applies it to every block.
    f.setLineHeight(std::round(lineSpacingBox_->value() * 100), QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(f);
}

QWidget* OptionsDialog::CreateDisplayPage() {
    auto* display = Named(new QWidget, "TabSheet2");
    auto* v = new QVBoxLayout(display);
    v->setContentsMargins(16, 8, 16, 8);
    v->addWidget(CreatePreviewBox(display, "TvGroupBox", QStringLiteral("标题框设置"), treeColorArea_, treeFontSample_,
                                  "TvShape", "TvLabel", QStringLiteral("单击相应的区域可进行相应的设置")));
    v->addWidget(CreatePreviewBox(display, "ReGroupBox", QStringLiteral("编辑框设置"), contentColorArea_,
                                  contentFontSample_, "ReShape", "ReLabel", QStringLiteral("单击文字可设置字体")));
    QGroupBox* readBookBox =
        CreatePreviewBox(display, "GroupBox3", QStringLiteral("读书模式设置"), readBookColorArea_, readBookFontSample_,
                         "SliderColor", "SliderFontLabel", QStringLiteral("滚屏文字"));
    readBookFontSample_->MouseMoveNoUnderLine = true;
    // The guide line's colour, under the scrolling text's sample.
    guideLineColorArea_ = Named(new QFrame(readBookBox), "Shape");
    guideLineColorArea_->setFixedSize(209, 4);
    guideLineColorArea_->setAutoFillBackground(true);
    guideLineColorArea_->setCursor(Qt::PointingHandCursor);
    guideLineColorArea_->installEventFilter(this);
    guideLineColorArea_->setFocusPolicy(Qt::TabFocus);
    // The cast relies on CreatePreviewBox giving each box a QVBoxLayout; the guide line goes under
    // the area, centred.
    static_cast<QVBoxLayout*>(readBookBox->layout())->addWidget(guideLineColorArea_, 0, Qt::AlignHCenter);
    v->addWidget(readBookBox);
    v->addStretch();
    return display;
}

// The stored colour lives in the area's tcolor property, because the palette holds only the
// resolved QColor.
StoredColor OptionsDialog::AreaColor(const QFrame* area) const { return area->property("tcolor").toInt(); }

void OptionsDialog::SetAreaColor(QFrame* area, StoredColor color) {
    area->setProperty("tcolor", color);
    QPalette p = area->palette();
    p.setColor(QPalette::Window, QColorFromStored(color));
    area->setPalette(p);
}

void OptionsDialog::SetLabelFont(EngravedLabel* label, const FontRecord& font) {
    label->setFont(FontFromRecord(font));
    label->SetFontColor(QColorFromStored(font.Color));
    // OldColor is the label's normal colour; PickFont uses it as the dialog's preset and to tell
    // whether the colour changed.
    label->OldColor = QColorFromStored(font.Color);
    // tcolor and charset are kept as properties so that LabelFont can rebuild the full record from
    // the label alone.
    label->setProperty("tcolor", font.Color);
    label->setProperty("charset", font.Charset);
}

FontRecord OptionsDialog::LabelFont(const EngravedLabel* label) const {
    QFont f = label->font();
    if (label->underMouse()) f.setUnderline(false);  // the hover underline is not the font's
    return RecordFromFont(f, label->property("tcolor").toInt(), label->property("charset").toInt());
}

void OptionsDialog::LoadBoundSettings(const Settings& values) {
    Settings v = values;  // the table's references are to modifiable values
    for (const FlagBinding& b : flags_) b.box->setChecked(FlagSetting(v, b.section, b.key));
    for (const ColorBinding& b : colors_) SetAreaColor(b.area, NumberSetting(v, b.section, b.key));
    for (const FontBinding& b : fonts_) SetLabelFont(b.sample, FontSetting(v, b.section));
    // Settings keep spacing in percent, so 150 shows as 1.50.
    lineSpacingBox_->setValue(NumberSetting(v, "RichEdit", "LineSpacing") / 100.0);
    pageMarginBox_->setValue(NumberSetting(v, "RichEdit", "PageMargin"));
    // Called directly because setValue emits valueChanged only when the value differs, and the
    // colour and font changes above emit nothing the preview listens to.
    UpdatePagePreview();
}

void OptionsDialog::StoreSettings(Settings& values) const {
    for (const FlagBinding& b : flags_) FlagSetting(values, b.section, b.key) = b.box->isChecked();
    for (const ColorBinding& b : colors_) NumberSetting(values, b.section, b.key) = AreaColor(b.area);
    for (const FontBinding& b : fonts_) FontSetting(values, b.section) = LabelFont(b.sample);
    TextSetting(values, "File", "MyLoveFile") = favouriteEdit_->text();
    // Rounding, not truncating: 1.13 × 100 comes out just below 113 in floating point, and a plain
    // cast would store 112.
    NumberSetting(values, "RichEdit", "LineSpacing") = static_cast<int>(std::lround(lineSpacingBox_->value() * 100));
    NumberSetting(values, "RichEdit", "PageMargin") = pageMarginBox_->value();
    // The stored list is rebuilt in the list's order, so both removals and additions carry over.
    QStringList& folders = ListSetting(values, "Library");
    folders.clear();
    for (int i = 0; i < libraryFolderList_->count(); ++i) folders << libraryFolderList_->item(i)->text();
}

Settings OptionsDialog::Values() const {
    // Starting from initial_ carries every setting the dialog does not show through unchanged.
    Settings v = initial_;
    StoreSettings(v);
    return v;
}

bool OptionsDialog::Associated() const { return associationBox_->isChecked(); }

void OptionsDialog::BrowseFavourite() {
    const QString path = Interaction().OpenFileName(this, Message(Msg::OpenTitle), QString(), Message(Msg::OpenFilter));
    // An empty path means the file dialog was cancelled, and the field keeps its text.
    if (!path.isEmpty()) favouriteEdit_->setText(path);
}

// The presets come from the window and the settings, not from the areas;
// the guide line always starts from red.
void OptionsDialog::PickColor(QFrame* area) {
    StoredColor preset = kClRed;
    // A copy is made because NumberSetting takes a modifiable Settings.
    Settings initial = initial_;
    for (const ColorBinding& b : colors_)
        if (b.area == area && area != guideLineColorArea_) preset = NumberSetting(initial, b.section, b.key);
    // An empty result, meaning the dialog was cancelled, leaves the area's colour as it was.
    if (const auto chosen = Interaction().Color(this, QColorFromStored(preset)))
        SetAreaColor(area, StoredColorFromQColor(*chosen));
    UpdatePagePreview();
}

// The dialog starts from the label's own font and normal (not hover) colour.
void OptionsDialog::PickFont(EngravedLabel* label) {
    const FontRecord before = LabelFont(label);
    QFont preset = label->font();
    // Underline is taken from the stored style bit, so the font dialog does not show the hover
    // underline as part of the font.
    preset.setUnderline(before.Style & kFontUnderline);  // not the hover underline
    const auto chosen = Interaction().Font(this, preset, label->OldColor);
    if (!chosen) return;
    // Setting the chosen font first lets LabelFont read family, size and style back as a record;
    // the colour and charset are then filled in from what was kept.
    label->setFont(chosen->font);
    FontRecord updated = LabelFont(label);
    // An unchanged colour keeps its stored value, which may name a system colour.
    updated.Color = chosen->color == label->OldColor ? before.Color : StoredColorFromQColor(chosen->color);
    // The font dialog never changes the charset; the earlier one is kept.
    updated.Charset = before.Charset;
    SetLabelFont(label, updated);
    UpdatePagePreview();
}

// The boxes, the looks and the page's layout go back to their defaults; the
// favourite, the guide line, the library's folders and the theme (a View menu
// choice, not the dialog's) stay.
void OptionsDialog::DefaultSetting() {
    // The association box is turned on as part of the defaults.
    associationBox_->setChecked(true);
    // DefaultLooks is told whether the Chinese language file is the current one.
    Settings defaults = DefaultLooks(Language::Current().Is(kChineseLanguageFile));
    for (const FlagBinding& b : flags_) b.box->setChecked(FlagSetting(defaults, b.section, b.key));
    for (const ColorBinding& b : colors_)
        if (b.area != guideLineColorArea_) SetAreaColor(b.area, NumberSetting(defaults, b.section, b.key));
    for (const FontBinding& b : fonts_) SetLabelFont(b.sample, FontSetting(defaults, b.section));
    lineSpacingBox_->setValue(NumberSetting(defaults, "RichEdit", "LineSpacing") / 100.0);
    pageMarginBox_->setValue(NumberSetting(defaults, "RichEdit", "PageMargin"));
    UpdatePagePreview();
}

// Start Menu and Programs both stand for the desktop's applications menu:
// one entry there. Quick Launch has no counterpart (its box is hidden).
void OptionsDialog::BuildShortcuts() {
    // The launcher file's name is the program's name with .desktop added.
    const QString name = Message(Msg::ProgramName) + QStringLiteral(".desktop");
    const QString description = Message(Msg::Slogan);
    if (startMenuBox_->isChecked() || programsBox_->isChecked())
        CreateShortcut(executable_, name, description, "Programs");
    // An exception from CreateShortcut reaches the RunGuarded call in the button's connection and
    // is shown in the error report.
    if (desktopBox_->isChecked()) CreateShortcut(executable_, name, description, "Desktop");
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    // Enter accepts and Escape rejects whenever the key press reaches the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return accept();
    if (event->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(event);
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only these four frames count as colour areas; another object that also casts to QFrame falls
    // through to the label tests.
    const auto areas = {treeColorArea_, contentColorArea_, readBookColorArea_, guideLineColorArea_};
    auto* area = qobject_cast<QFrame*>(watched);
    const bool isArea = area && std::find(areas.begin(), areas.end(), area) != areas.end();
    auto* label = qobject_cast<EngravedLabel*>(watched);
    // Space is checked once here and used for both areas and labels.
    const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    // A press on the area outside its label, or Space on the focused area, picks the colour, and
    // the event is consumed.
    if (isArea && (event->type() == QEvent::MouseButtonPress || space)) {
        PickColor(area);
        return true;
    }
    // Space on a focused label picks its font, like a click on it.
    if (label && space) {
        PickFont(label);
        return true;
    }
    // A label lets a press through to the area below it; a press on the text
    // is the text's (its release picks the font), not the area's.
    if (label && event->type() == QEvent::MouseButtonPress) return true;
    // The focused area is outlined so the keyboard user sees where Space acts.
    if (isArea && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        area->setFrameShape(event->type() == QEvent::FocusIn ? QFrame::Box : QFrame::NoFrame);
    return QDialog::eventFilter(watched, event);
}

}  // namespace qbx
