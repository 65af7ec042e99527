/*
 * Builds the password prompt: a label, a masked line edit and flat Cancel and OK buttons in a
 * layout of fixed size. The validator refuses any edit whose text, encoded in the document's
 * TextEncoding, would exceed kMaxPasswordBytes, so the box never holds more than the stored field
 * takes. OK, Return and Enter accept with the text as typed. Cancel and Escape go through
 * CancelAndEmpty, which clears the box before rejecting, so Password() then returns an empty
 * string.
 */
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
    // Counts the bytes of the whole candidate text, not its characters: six two-byte characters
    // make 12 bytes and pass, while a seventh makes 14 and is refused. Returning Invalid rather
    // than Intermediate makes the line edit drop the keystroke or paste outright.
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
        // Any other hint is left to the base style, so only the echo character changes.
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
    inputLabel_ = new EngravedLabel(this);
    inputLabel_->setObjectName(QStringLiteral("InputLabel"));
    inputLabel_->Transparent = true;
    inputLabel_->setMinimumSize(200, 20);
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("Edit"));
    passwordEdit_->setMinimumWidth(200);
    // Limits characters, not bytes; the validator does the byte count, and this only stops text
    // that could not fit even at one byte per character.
    passwordEdit_->setMaxLength(kMaxPasswordBytes);
    passwordEdit_->setValidator(new PasswordBytesValidator(encoding, passwordEdit_));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    // QWidget::setStyle does not take ownership of the style, so it is given the edit as parent
    // for deletion.
    auto* mask = new StarMaskStyle;
    mask->setParent(passwordEdit_);  // lives as long as the box
    passwordEdit_->setStyle(mask);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Bevel1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    cancelButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelSpeedButton"));
    okButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), this);
    okButton_->setObjectName(QStringLiteral("OkSpeedButton"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cancelButton_, okButton_}) {
        b->setFlat(true);
        // With auto-default off, no button becomes the default that Return would press; Return
        // reaches keyPressEvent instead.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addWidget(inputLabel_);
    layout->addWidget(passwordEdit_);
    layout->addWidget(separator);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it grows to fit longer captions
    // but cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel clears the box before rejecting, so a caller reading Password() after a cancel gets
    // an empty string.
    connect(cancelButton_, &QPushButton::clicked, this, &PasswordDialog::CancelAndEmpty);
    setWindowTitle(Message(Msg::ProgramName));
    inputLabel_->setText(Message(Msg::EnterPassword));
    ApplyLanguage(this);
    passwordEdit_->setFocus();
}

QString PasswordDialog::Password() const { return passwordEdit_->text(); }

void PasswordDialog::CancelAndEmpty() {
    passwordEdit_->clear();
    reject();
}

// Return and Enter accept even with an empty box, and Escape clears as well as rejects; every
// other key takes the default handling.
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
