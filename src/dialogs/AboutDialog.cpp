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
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setLineWidth(2);
    Panel1 = new QFrame(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(BookPicture());

    myLabel1 = CentredLabel(QStringLiteral("myLabel1"), QStringLiteral("Quirebox 阅读器"), Panel1);
    QFont big = myLabel1->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    myLabel1->setFont(big);
    myLabel2 = CentredLabel(QStringLiteral("myLabel2"), QString::fromLatin1(kVersionText), Panel1);
    myLabel3 = CentredLabel(QStringLiteral("myLabel3"), QStringLiteral("感谢所有帮助过 Quirebox 的朋友"), Panel1);
    myLabel3->SetFontColor(QColor(128, 0, 0));
    ZqLabel1 = CentredLabel(QStringLiteral("ZqLabel1"), QStringLiteral("献给 quirebox.example.org 的读者"), Panel1);
    ZqLabel1->LinkType = true;
    ZqLabel1->setToolTip(QStringLiteral("Welcome to visit our web"));
    connect(ZqLabel1, &EngravedLabel::clicked, this, [] { OpenInBrowser(QString::fromLatin1(kHomePageUrl)); });

    // The inner panel: name and version beside the picture, then the thanks and the link.
    auto* inner = new QGridLayout(Panel1);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setVerticalSpacing(10);
    inner->addWidget(myLabel1, 0, 0);
    inner->addWidget(myLabel2, 1, 0);
    inner->addWidget(Image1, 0, 1, 2, 1, Qt::AlignTop | Qt::AlignRight);
    inner->addWidget(myLabel3, 2, 0, 1, 2);
    inner->addWidget(ZqLabel1, 3, 0, 1, 2);

    OkSpeedButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), Panel2);
    OkSpeedButton->setObjectName(QStringLiteral("OkSpeedButton"));
    OkSpeedButton->setFlat(true);
    OkSpeedButton->setAutoDefault(false);
    connect(OkSpeedButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(Panel2);
    outer->setContentsMargins(9, 9, 9, 9);
    outer->addWidget(Panel1);
    outer->addWidget(OkSpeedButton, 0, Qt::AlignHCenter);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(Panel2);
    whole->setSizeConstraint(QLayout::SetFixedSize);  // as large as the captions need, and no larger

    myLabel2->setText(QString::fromLatin1(kVersionText));
    ApplyLanguage(this);
}

void AboutDialog::MakeSplash() {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    OkSpeedButton->hide();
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
