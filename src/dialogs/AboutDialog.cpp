/*
 * Builds the about box from two framed panels. The inner panel holds the program name and version
 * beside a painted book picture, then the thanks line and a clickable home-page label; the outer
 * panel adds a flat OK button below it. The whole layout is fixed to its contents' size, so the
 * box fits whatever captions ApplyLanguage sets. MakeSplash turns the same dialog into a
 * borderless splash without the button.
 */
#include "AboutDialog.h"

#include "widgets/DialogFlags.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {
namespace {

// A small picture of an open book for the about box.
QPixmap BookPicture() {
    // A transparent 36×48 pixmap with a rounded red cover, a cream page inset four pixels, and
    // grey text lines every five pixels at y = 14, 19, 24, 29 and 34.
    QPixmap p(36, 48);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 60, 30), 1.5));
    g.setBrush(QColor(160, 40, 40));
    g.drawRoundedRect(QRectF(3, 4, 30, 40), 3, 3);
    g.setBrush(QColor(250, 245, 230));
    g.drawRect(QRectF(7, 8, 22, 32));
    g.setPen(QColor(120, 120, 120));
    for (int y = 14; y < 38; y += 5) g.drawLine(10, y, 26, y);
    return p;
}

EngravedLabel* CentredLabel(const QString& name, const QString& text, QWidget* parent) {
    // A horizontally centred label at least 22 pixels tall, owned by the parent.
    auto* label = new EngravedLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter);
    label->setMinimumHeight(22);
    return label;
}

}  // namespace

// Laid out, not placed: the box grows with its captions in any language.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
    setObjectName(QStringLiteral("AboutForm"));
    CentreOnScreenWhenShown(this);
    setWindowTitle(QStringLiteral("版权信息"));
    outerPanel_ = new QFrame(this);
    outerPanel_->setObjectName(QStringLiteral("Panel2"));
    outerPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outerPanel_->setLineWidth(2);
    innerPanel_ = new QFrame(outerPanel_);
    innerPanel_->setObjectName(QStringLiteral("Panel1"));
    innerPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture_ = new QLabel(innerPanel_);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setPixmap(BookPicture());

    programNameLabel_ = CentredLabel(QStringLiteral("myLabel1"), QStringLiteral("Quirebox 阅读器"), innerPanel_);
    QFont big = programNameLabel_->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    programNameLabel_->setFont(big);
    versionLabel_ = CentredLabel(QStringLiteral("myLabel2"), QString::fromLatin1(kVersionText), innerPanel_);
    thanksLabel_ =
        CentredLabel(QStringLiteral("myLabel3"), QStringLiteral("感谢所有帮助过 Quirebox 的朋友"), innerPanel_);
    thanksLabel_->SetFontColor(QColor(128, 0, 0));
    homePageLink_ =
        CentredLabel(QStringLiteral("ZqLabel1"), QStringLiteral("献给 quirebox.example.org 的读者"), innerPanel_);
    homePageLink_->LinkType = true;
    homePageLink_->setToolTip(QStringLiteral("Welcome to visit our web"));
    // Clicking opens the home-page address in the browser; the text shown is only a caption.
    connect(homePageLink_, &EngravedLabel::clicked, this, [] { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); });

    // The inner panel: name and version beside the picture, then the thanks and the link.
    auto* inner = new QGridLayout(innerPanel_);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setVerticalSpacing(10);
    inner->addWidget(programNameLabel_, 0, 0);
    inner->addWidget(versionLabel_, 1, 0);
    // The picture spans the first two rows in column 1, aligned top right; the thanks and link
    // rows span both columns.
    inner->addWidget(picture_, 0, 1, 2, 1, Qt::AlignTop | Qt::AlignRight);
    inner->addWidget(thanksLabel_, 2, 0, 1, 2);
    inner->addWidget(homePageLink_, 3, 0, 1, 2);

    okButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), outerPanel_);
    okButton_->setObjectName(QStringLiteral("OkSpeedButton"));
    okButton_->setFlat(true);
    // Not an auto-default button, because Enter is handled in keyPressEvent instead.
    okButton_->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(outerPanel_);
    outer->setContentsMargins(9, 9, 9, 9);
    outer->addWidget(innerPanel_);
    outer->addWidget(okButton_, 0, Qt::AlignHCenter);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(outerPanel_);
    whole->setSizeConstraint(QLayout::SetFixedSize);  // as large as the captions need, and no larger

    versionLabel_->setText(QString::fromLatin1(kVersionText));
    // Called once the whole widget tree has been built.
    ApplyLanguage(this);
}

void AboutDialog::MakeSplash() {
    // Changing the window flags hides a shown window, so this belongs before show. Hiding the
    // button and activating the layout lets adjustSize shrink the box to what remains.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    okButton_->hide();
    layout()->activate();
    adjustSize();
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Escape is swallowed, so QDialog does not reject; Enter and Return accept even though there
    // is no default button.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace qbx
