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
    OuterPanel = new QFrame(this);
    OuterPanel->setObjectName(QStringLiteral("Panel2"));
    OuterPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    OuterPanel->setLineWidth(2);
    InnerPanel = new QFrame(OuterPanel);
    InnerPanel->setObjectName(QStringLiteral("Panel1"));
    InnerPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture = new QLabel(InnerPanel);
    Picture->setObjectName(QStringLiteral("Image1"));
    Picture->setPixmap(BookPicture());

    ProgramNameLabel = CentredLabel(QStringLiteral("myLabel1"), QStringLiteral("Quirebox 阅读器"), InnerPanel);
    QFont big = ProgramNameLabel->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    ProgramNameLabel->setFont(big);
    VersionLabel = CentredLabel(QStringLiteral("myLabel2"), QString::fromLatin1(kVersionText), InnerPanel);
    ThanksLabel =
        CentredLabel(QStringLiteral("myLabel3"), QStringLiteral("感谢所有帮助过 Quirebox 的朋友"), InnerPanel);
    ThanksLabel->SetFontColor(QColor(128, 0, 0));
    HomePageLink =
        CentredLabel(QStringLiteral("ZqLabel1"), QStringLiteral("献给 quirebox.example.org 的读者"), InnerPanel);
    HomePageLink->LinkType = true;
    HomePageLink->setToolTip(QStringLiteral("Welcome to visit our web"));
    connect(HomePageLink, &EngravedLabel::clicked, this, [] { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); });

    // The inner panel: name and version beside the picture, then the thanks and the link.
    auto* inner = new QGridLayout(InnerPanel);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setVerticalSpacing(10);
    inner->addWidget(ProgramNameLabel, 0, 0);
    inner->addWidget(VersionLabel, 1, 0);
    inner->addWidget(Picture, 0, 1, 2, 1, Qt::AlignTop | Qt::AlignRight);
    inner->addWidget(ThanksLabel, 2, 0, 1, 2);
    inner->addWidget(HomePageLink, 3, 0, 1, 2);

    OkButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), OuterPanel);
    OkButton->setObjectName(QStringLiteral("OkSpeedButton"));
    OkButton->setFlat(true);
    OkButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(OuterPanel);
    outer->setContentsMargins(9, 9, 9, 9);
    outer->addWidget(InnerPanel);
    outer->addWidget(OkButton, 0, Qt::AlignHCenter);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(OuterPanel);
    whole->setSizeConstraint(QLayout::SetFixedSize);  // as large as the captions need, and no larger

    VersionLabel->setText(QString::fromLatin1(kVersionText));
    ApplyLanguage(this);
}

void AboutDialog::MakeSplash() {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    OkButton->hide();
    layout()->activate();
    adjustSize();
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace qbx
