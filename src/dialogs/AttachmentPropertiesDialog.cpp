/*
 * Shows an attachment's icon, name, type, size and time from an Item, with buttons to open it,
 * save it through the caller's action, or close. The layout's minimum-size constraint keeps the
 * dialog at least as large as its contents. Opening is only announced through OpenRequested;
 * saving runs the given QAction while the dialog stays up.
 */
#include "AttachmentPropertiesDialog.h"

#include "widgets/DialogFlags.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ScreenCentred.h"
#include "settings/Localization.h"

namespace qbx {
namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    // A label with an object name, owned by the parent.
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QFrame* Separator(QWidget* parent, const char* name) {
    auto* separator = new QFrame(parent);
    separator->setObjectName(QString::fromLatin1(name));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    return separator;
}

}  // namespace

// A small dialog with an ordinary sizeable border: a title and a close box,
// no minimise or maximise; laid out, so longer captions (English) are never
// clipped, and never smaller than what it holds.
AttachmentPropertiesDialog::AttachmentPropertiesDialog(const Item& item, QAction* saveAs, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags) {
    setObjectName(QStringLiteral("AttachmentpropertyForm"));
    CentreOnScreenWhenShown(this);
    setWindowTitle(QStringLiteral("附件属性"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    iconImage_ = new QLabel(this);
    iconImage_->setObjectName(QStringLiteral("IconImage"));
    iconImage_->setFixedSize(32, 32);
    // The large icon, stretched to 32 pixels when the icon has no such size.
    iconImage_->setScaledContents(true);
    // The device pixel ratio keeps the icon sharp: at ratio 2 the pixmap is asked for at 64×64
    // device pixels.
    const qreal ratio = devicePixelRatioF();
    QPixmap icon = item.icon.pixmap(QSize(32, 32), ratio);
    // An icon that comes back at another size, say 48×48 at ratio 1, is scaled to exactly 32×32
    // ignoring aspect, then tagged with the ratio so it shows at 32 logical pixels; a null pixmap
    // is left as it is.
    if (icon.size() != QSize(32, 32) * ratio && !icon.isNull()) {
        icon = icon.scaled(QSize(32, 32) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        icon.setDevicePixelRatio(ratio);
    }
    iconImage_->setPixmap(icon);
    filenameLabel_ = Label(this, "FilenameLabel", item.name);
    QFont big = filenameLabel_->font();
    big.setPixelSize(13);
    filenameLabel_->setFont(big);
    // A minimum width of 245 pixels keeps the dialog wide even for a short name.
    filenameLabel_->setMinimumWidth(245);
    top->addWidget(iconImage_);
    top->addSpacing(12);
    top->addWidget(filenameLabel_, 1);
    layout->addLayout(top);
    layout->addWidget(Separator(this, "Bevel1"));
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->addWidget(Label(this, "Label1", QStringLiteral("文件类型：")), 0, 0);
    facts->addWidget(fileTypeLabel_ = Label(this, "FileTypeLabel", item.typeName), 0, 1);
    facts->addWidget(Label(this, "Label2", QStringLiteral("文件大小：")), 1, 0);
    facts->addWidget(fileSizeLabel_ = Label(this, "FileSizeLabel", item.sizeText), 1, 1);
    facts->addWidget(Label(this, "Label3", QStringLiteral("收录时间：")), 2, 0);
    facts->addWidget(fileTimeLabel_ = Label(this, "FileTimeLabel", item.timeText), 2, 1);
    // Only the value column stretches, so the captions keep their width.
    facts->setColumnStretch(1, 1);
    layout->addLayout(facts);
    layout->addWidget(Separator(this, "Bevel2"));
    auto* buttons = new QHBoxLayout;
    openButton_ = new QPushButton(QStringLiteral("打开附件(&O)"), this);
    openButton_->setObjectName(QStringLiteral("OpenSpeedButton"));
    // The button takes its caption from the action it triggers.
    saveAsButton_ = new QPushButton(saveAs->text(), this);
    saveAsButton_->setObjectName(QStringLiteral("SaveasSpeedButton"));
    cancelButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelSpeedButton"));
    for (QPushButton* b : {openButton_, saveAsButton_, cancelButton_}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // The dialog can grow but never shrinks below what its layout needs.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    connect(openButton_, &QPushButton::clicked, this, &AttachmentPropertiesDialog::OpenRequested);
    connect(saveAsButton_, &QPushButton::clicked, saveAs, &QAction::trigger);  // the dialog stays open
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLanguage(this);
}

void AttachmentPropertiesDialog::keyPressEvent(QKeyEvent* event) {
    // Escape rejects the dialog, as Cancel does.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qbx
