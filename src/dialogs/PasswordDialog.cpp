#include "PasswordDialog.h"

#include "widgets/DialogFlags.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QValidator>

#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "widgets/EngravedLabel.h"

namespace qbx {
namespace {

// A stored password fills at most 12 bytes in the document's encoding (no
// NUL needed), so the box takes what fits: 12 letters or 6 Chinese characters.
class PasswordBytesValidator : public QValidator {
public:
    PasswordBytesValidator(TextEncoding encoding, QObject* parent) : QValidator(parent), encoding_(encoding) {}
    State validate(QString& input, int&) const override {
        return EncodeDocumentText(encoding_, input).size() <= PasswordDialog::kMaxPasswordBytes ? Acceptable : Invalid;
    }

private:
    TextEncoding encoding_;
};

// Every character of the password box shows as "*", whatever the style's own mark.
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

// Laid out, so captions in any language and on any screen scale fit.
PasswordDialog::PasswordDialog(QWidget* parent, TextEncoding encoding) : QDialog(parent, kFixedDialogFlags) {
    setObjectName(QStringLiteral("InPwForm"));
    CentreOnScreenWhenShown(this);
    auto* layout = new QVBoxLayout(this);
    InputLabel = new EngravedLabel(this);
    InputLabel->setObjectName(QStringLiteral("InputLabel"));
    InputLabel->Transparent = true;
    InputLabel->setMinimumSize(200, 20);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMinimumWidth(200);
    Edit->setMaxLength(kMaxPasswordBytes);
    Edit->setValidator(new PasswordBytesValidator(encoding, Edit));
    Edit->setEchoMode(QLineEdit::Password);
    auto* mask = new StarMaskStyle;
    mask->setParent(Edit);  // lives as long as the box
    Edit->setStyle(mask);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    CancelButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelSpeedButton"));
    OkButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), this);
    OkButton->setObjectName(QStringLiteral("OkSpeedButton"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CancelButton, OkButton}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addWidget(InputLabel);
    layout->addWidget(Edit);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &PasswordDialog::CancelAndEmpty);
    setWindowTitle(Message(Msg::ProgramName));
    InputLabel->setText(Message(Msg::EnterPassword));
    ApplyLanguage(this);
    Edit->setFocus();
}

void PasswordDialog::CancelAndEmpty() {
    Edit->clear();
    reject();
}

void PasswordDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        CancelAndEmpty();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace qbx
