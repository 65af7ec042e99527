#include "OptionsDialog.h"

#include "widgets/DialogFlags.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ErrorReportDialog.h"
#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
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
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(label->text()) > label->contentsRect().width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    label->setFont(f);
}

template <typename T>
T* Named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

// Laid out, not placed: pages and buttons take the room their captions need in
// the language in use.
OptionsDialog::OptionsDialog(const OptionValues& initial, const QString& executable, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), initial_(initial), executable_(executable) {
    setObjectName(QStringLiteral("OptionForm"));
    CentreOnScreenWhenShown(this);
    setWindowTitle(QStringLiteral("Option"));
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(CreateGeneralPage(), QStringLiteral("Quirebox"));
    PageControl1->addTab(CreateDisplayPage(), QStringLiteral("显示"));
    PageControl1->addTab(CreateLibraryPage(), QStringLiteral("书库"));

    ZqLabel7 = Named(new EngravedLabel(QStringLiteral("quirebox.example.org"), this), "ZqLabel7");
    ZqLabel7->setMinimumSize(150, 24);
    ZqLabel7->SetVCenter(true);
    ZqLabel7->setAlignment(Qt::AlignHCenter);
    ZqLabel7->LinkType = true;
    ZqLabel7->SetFontColor(QColor(128, 0, 0));
    QFont bold = ZqLabel7->font();
    bold.setBold(true);
    ZqLabel7->setFont(bold);
    connect(ZqLabel7, &EngravedLabel::clicked, this, [] { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); });
    SpeedButton4 = Named(
        new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("使用默认值(&T)"), this),
        "SpeedButton4");
    SpeedButton2 =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this),
              "SpeedButton2");
    SpeedButton3 =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), this),
              "SpeedButton3");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 0, 0);
    buttons->addWidget(ZqLabel7);
    buttons->addStretch();
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 8);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &OptionsDialog::BrowseFavourite);
    // A launcher that cannot be written is reported here, and the dialog with
    // its pending edits stays.
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { RunGuarded([this] { BuildShortcuts(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this, &OptionsDialog::DefaultSetting);
    connect(AddFolderButton, &QPushButton::clicked, this, &OptionsDialog::AddLibraryFolder);
    connect(RemoveFolderButton, &QPushButton::clicked, this, &OptionsDialog::RemoveLibraryFolders);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::accept);
    ApplyLanguage(this);
    layout->activate();  // the captions' sizes decide the link's width
    FitCaption(ZqLabel7);

    QbxCheckBox->setChecked(initial.Associated);
    LoadQbxCheckBox->setChecked(initial.LoadNearFile);
    FileListCheckBox->setChecked(initial.FileListVisible);
    MyLoveCheckBox->setChecked(initial.MyLoveVisible);
    MyLoveEdit->setText(initial.MyLoveFile);
    SetShapeColor(TvShape, initial.Tree.Color);
    SetShapeColor(ReShape, initial.Content.Color);
    SetLabelFont(TvLabel, initial.Tree.Font);
    SetLabelFont(ReLabel, initial.Content.Font);
    SetLabelFont(SliderFontLabel, initial.SliderFont);
    SetShapeColor(SliderColor, initial.SliderBackColor);
    SetShapeColor(Shape, initial.LineColor);
    LibraryFolderList->addItems(initial.LibraryFolders);
}

QWidget* OptionsDialog::CreateLibraryPage() {
    auto* page = Named(new QWidget, "TabSheet3");
    auto* caption =
        Named(new QLabel(QStringLiteral("书库索引这些文件夹及其中各层文件夹里的文档："), page), "LibraryFolderLabel");
    caption->setWordWrap(true);
    LibraryFolderList = Named(new QListWidget(page), "LibraryFolderList");
    LibraryFolderList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LibraryFolderList->setMinimumSize(360, 150);
    AddFolderButton =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("添加(&L)..."), page),
              "AddFolderButton");
    RemoveFolderButton = Named(new QPushButton(QStringLiteral("移除(&E)"), page), "RemoveFolderButton");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddFolderButton);
    buttons->addWidget(RemoveFolderButton);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(LibraryFolderList, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addLayout(row, 1);
    return page;
}

void OptionsDialog::ShowLibraryPage() {
    PageControl1->setCurrentIndex(PageControl1->indexOf(LibraryFolderList->parentWidget()));
}

void OptionsDialog::AddLibraryFolder() {
    const QString chosen = Interaction().ExistingDirectory(this, Message(Msg::LibraryChooseFolder), QDir::homePath());
    if (chosen.isEmpty()) return;
    const QString folder = QFileInfo(chosen).canonicalFilePath().isEmpty() ? QFileInfo(chosen).absoluteFilePath()
                                                                           : QFileInfo(chosen).canonicalFilePath();
    if (LibraryFolderList->findItems(folder, Qt::MatchExactly).isEmpty()) LibraryFolderList->addItem(folder);
}

void OptionsDialog::RemoveLibraryFolders() { qDeleteAll(LibraryFolderList->selectedItems()); }

QWidget* OptionsDialog::CreateGeneralPage() {
    auto* general = Named(new QWidget, "TabSheet1");
    QbxCheckBox = Named(new QCheckBox(QStringLiteral("Quirebox文件关联(&A)"), general), "QbxCheckBox");
    FileListCheckBox = Named(new QCheckBox(QStringLiteral("显示最近打开文件列表(&R)"), general), "FileListCheckBox");
    LoadQbxCheckBox = Named(new QCheckBox(QStringLiteral("启动时装入Quirebox(&I)"), general), "LoadQbxCheckBox");
    MyLoveCheckBox = Named(new QCheckBox(QStringLiteral("显示我的最爱(&F)"), general), "MyLoveCheckBox");
    auto* loveLabel = Named(new EngravedLabel(QStringLiteral("我的最爱："), general), "myLabel1");
    loveLabel->Transparent = true;
    MyLoveEdit = Named(new QLineEdit(general), "MyLoveEdit");
    MyLoveEdit->setMinimumWidth(270);
    SpeedButton1 =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("浏览(&W)..."), general),
              "SpeedButton1");
    auto* shortcuts = Named(new QGroupBox(QStringLiteral("建立快捷方式"), general), "GroupBox2");
    StartMenuCheckBox = Named(new QCheckBox(QStringLiteral("开始菜单(&S)"), shortcuts), "StartMenuCheckBox");
    ProgramCheckBox = Named(new QCheckBox(QStringLiteral("程序(&P)"), shortcuts), "ProgramCheckBox");
    DesktopCheckBox = Named(new QCheckBox(QStringLiteral("桌面(&D)"), shortcuts), "DesktopCheckBox");
    QuickLaunchCheckbox = Named(new QCheckBox(QStringLiteral("快捷工具栏(&Q)"), shortcuts), "QuickLaunchCheckbox");
    QuickLaunchCheckbox->hide();  // no Linux desktop has a quick launch bar
    SpeedButton6 =
        Named(new QPushButton(style()->standardIcon(QStyle::SP_FileLinkIcon), QStringLiteral("建立(&B)"), shortcuts),
              "SpeedButton6");
    auto* places = new QGridLayout(shortcuts);
    places->addWidget(StartMenuCheckBox, 0, 0);
    places->addWidget(ProgramCheckBox, 0, 1);
    places->addWidget(DesktopCheckBox, 1, 0);
    places->addWidget(QuickLaunchCheckbox, 1, 1);
    places->setColumnStretch(2, 1);
    places->addWidget(SpeedButton6, 0, 3, 2, 1, Qt::AlignVCenter);

    auto* favourite = new QHBoxLayout;
    favourite->addWidget(loveLabel);
    favourite->addWidget(MyLoveEdit, 1);
    favourite->addWidget(SpeedButton1);
    auto* v = new QVBoxLayout(general);
    v->setContentsMargins(16, 12, 16, 12);
    for (QCheckBox* box : {QbxCheckBox, FileListCheckBox, LoadQbxCheckBox, MyLoveCheckBox}) v->addWidget(box);
    v->addLayout(favourite);
    v->addSpacing(8);
    v->addWidget(shortcuts);
    v->addStretch();
    return general;
}

// A group box holding a coloured area with a text on it: a click on the area
// picks its colour, a click on the text its font.
QGroupBox* OptionsDialog::CreatePreviewBox(QWidget* page, const char* name, const QString& title, QFrame*& shape,
                                           EngravedLabel*& label, const char* shapeName, const char* labelName,
                                           const QString& text) {
    auto* box = Named(new QGroupBox(title, page), name);
    shape = Named(new QFrame(box), shapeName);
    shape->setMinimumSize(416, 52);
    shape->setAutoFillBackground(true);
    shape->setCursor(Qt::PointingHandCursor);
    shape->installEventFilter(this);
    label = Named(new EngravedLabel(text, shape), labelName);
    label->Transparent = true;
    label->SetDrawType(EngravedLabel::dtNone);
    label->SetVCenter(true);
    label->setAlignment(Qt::AlignHCenter);
    label->LinkType = true;
    EngravedLabel* clicked = label;
    connect(label, &EngravedLabel::clicked, this, [this, clicked] { PickFont(clicked); });
    // Tab reaches the colour area and then its text; Space picks, as on a button.
    shape->setFocusPolicy(Qt::TabFocus);
    label->setFocusPolicy(Qt::TabFocus);
    label->installEventFilter(this);
    // The text takes the room it needs, centred; the rest of the area is the colour's.
    auto* fill = new QVBoxLayout(shape);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(label, 0, Qt::AlignCenter);
    auto* v = new QVBoxLayout(box);
    v->addWidget(shape);
    return box;
}

QWidget* OptionsDialog::CreateDisplayPage() {
    auto* display = Named(new QWidget, "TabSheet2");
    auto* v = new QVBoxLayout(display);
    v->setContentsMargins(16, 8, 16, 8);
    v->addWidget(CreatePreviewBox(display, "TvGroupBox", QStringLiteral("标题框设置"), TvShape, TvLabel, "TvShape",
                                  "TvLabel", QStringLiteral("单击相应的区域可进行相应的设置")));
    v->addWidget(CreatePreviewBox(display, "ReGroupBox", QStringLiteral("编辑框设置"), ReShape, ReLabel, "ReShape",
                                  "ReLabel", QStringLiteral("单击文字可设置字体")));
    QGroupBox* slider = CreatePreviewBox(display, "GroupBox3", QStringLiteral("读书模式设置"), SliderColor,
                                         SliderFontLabel, "SliderColor", "SliderFontLabel", QStringLiteral("滚屏文字"));
    SliderFontLabel->MouseMoveNoUnderLine = true;
    // The guide line's colour, under the scrolling text's sample.
    Shape = Named(new QFrame(slider), "Shape");
    Shape->setFixedSize(209, 4);
    Shape->setAutoFillBackground(true);
    Shape->setCursor(Qt::PointingHandCursor);
    Shape->installEventFilter(this);
    Shape->setFocusPolicy(Qt::TabFocus);
    static_cast<QVBoxLayout*>(slider->layout())->addWidget(Shape, 0, Qt::AlignHCenter);
    v->addWidget(slider);
    v->addStretch();
    return display;
}

StoredColor OptionsDialog::ShapeColor(const QFrame* shape) const { return shape->property("tcolor").toInt(); }

void OptionsDialog::SetShapeColor(QFrame* shape, StoredColor color) {
    shape->setProperty("tcolor", color);
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, QColorFromStored(color));
    shape->setPalette(p);
}

void OptionsDialog::SetLabelFont(EngravedLabel* label, const FontRecord& font) {
    label->setFont(FontFromRecord(font));
    label->SetFontColor(QColorFromStored(font.Color));
    label->OldColor = QColorFromStored(font.Color);
    label->setProperty("tcolor", font.Color);
    label->setProperty("charset", font.Charset);
}

FontRecord OptionsDialog::LabelFont(const EngravedLabel* label) const {
    QFont f = label->font();
    if (label->underMouse()) f.setUnderline(false);  // the hover underline is not the font's
    return RecordFromFont(f, label->property("tcolor").toInt(), label->property("charset").toInt());
}

OptionValues OptionsDialog::Values() const {
    OptionValues v;
    v.Associated = QbxCheckBox->isChecked();
    v.FileListVisible = FileListCheckBox->isChecked();
    v.LoadNearFile = LoadQbxCheckBox->isChecked();
    v.MyLoveVisible = MyLoveCheckBox->isChecked();
    v.MyLoveFile = MyLoveEdit->text();
    v.Tree = {ShapeColor(TvShape), LabelFont(TvLabel)};
    v.Content = {ShapeColor(ReShape), LabelFont(ReLabel)};
    v.SliderFont = LabelFont(SliderFontLabel);
    v.SliderBackColor = ShapeColor(SliderColor);
    v.LineColor = ShapeColor(Shape);
    for (int i = 0; i < LibraryFolderList->count(); ++i) v.LibraryFolders << LibraryFolderList->item(i)->text();
    return v;
}

void OptionsDialog::BrowseFavourite() {
    const QString path = Interaction().OpenFileName(this, Message(Msg::OpenTitle), QString(), Message(Msg::OpenFilter));
    if (!path.isEmpty()) MyLoveEdit->setText(path);
}

// The presets come from the window and the settings, not from the shapes;
// the guide line always starts from red.
void OptionsDialog::PickColor(QFrame* shape) {
    StoredColor preset = kClRed;
    if (shape == TvShape) preset = initial_.Tree.Color;
    if (shape == ReShape) preset = initial_.Content.Color;
    if (shape == SliderColor) preset = initial_.SliderBackColor;
    if (const auto chosen = Interaction().Color(this, QColorFromStored(preset)))
        SetShapeColor(shape, StoredColorFromQColor(*chosen));
}

// The dialog starts from the label's own font and normal (not hover) colour.
void OptionsDialog::PickFont(EngravedLabel* label) {
    const FontRecord before = LabelFont(label);
    QFont preset = label->font();
    preset.setUnderline(before.Style & kFontUnderline);  // not the hover underline
    const auto chosen = Interaction().Font(this, preset, label->OldColor);
    if (!chosen) return;
    label->setFont(chosen->font);
    FontRecord updated = LabelFont(label);
    // An unchanged colour keeps its stored value, which may name a system colour.
    updated.Color = chosen->color == label->OldColor ? before.Color : StoredColorFromQColor(chosen->color);
    updated.Charset = before.Charset;
    SetLabelFont(label, updated);
}

void OptionsDialog::DefaultSetting() {
    for (QCheckBox* b : {QbxCheckBox, FileListCheckBox, LoadQbxCheckBox, MyLoveCheckBox}) b->setChecked(true);
    SetShapeColor(TvShape, 15785955);
    SetShapeColor(ReShape, kClWindow);
    const bool chinese = Language::Current().Is(kChineseLanguageFile);
    const QString face = chinese ? QStringLiteral("宋体") : QStringLiteral("MS Sans Serif");
    const int charset = chinese ? 134 : 1;
    SetLabelFont(TvLabel, {kClWindowText, charset, face, 9, 0});
    SetLabelFont(ReLabel, {kClWindowText, charset, face, 9, 0});
    SetShapeColor(SliderColor, kClBlack);
    SetLabelFont(SliderFontLabel, {32768, charset, face, 30, kFontBold});
}

// Start Menu and Programs both stand for the desktop's applications menu:
// one entry there. Quick Launch has no counterpart (its box is hidden).
void OptionsDialog::BuildShortcuts() {
    const QString name = Message(Msg::ProgramName) + QStringLiteral(".desktop");
    const QString description = Message(Msg::Slogan);
    if (StartMenuCheckBox->isChecked() || ProgramCheckBox->isChecked())
        CreateShortcut(executable_, name, description, "Programs");
    if (DesktopCheckBox->isChecked()) CreateShortcut(executable_, name, description, "Desktop");
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return accept();
    if (event->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(event);
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto shapes = {TvShape, ReShape, SliderColor, Shape};
    auto* shape = qobject_cast<QFrame*>(watched);
    const bool isShape = shape && std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
    auto* label = qobject_cast<EngravedLabel*>(watched);
    const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (isShape && (event->type() == QEvent::MouseButtonPress || space)) {
        PickColor(shape);
        return true;
    }
    if (label && space) {
        PickFont(label);
        return true;
    }
    // A label lets a press through to the area below it; a press on the text
    // is the text's (its release picks the font), not the area's.
    if (label && event->type() == QEvent::MouseButtonPress) return true;
    // The focused area is outlined so the keyboard user sees where Space acts.
    if (isShape && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        shape->setFrameShape(event->type() == QEvent::FocusIn ? QFrame::Box : QFrame::NoFrame);
    return QDialog::eventFilter(watched, event);
}

}  // namespace qbx
