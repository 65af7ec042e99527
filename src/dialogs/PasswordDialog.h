// The password dialog: a masked box of at most 12 bytes of code page 936. Enter is OK
// (also with an empty box); Escape and Cancel empty the box and cancel; the
// title bar's close box cancels and leaves the box as typed.
#pragma once

#include <QDialog>

#include "text/TextEncoding.h"

class QLineEdit;
class QPushButton;

namespace qbx {

class EngravedLabel;

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // The box takes what fits the stored 12 bytes in the document's encoding.
    explicit PasswordDialog(QWidget* parent = nullptr, TextEncoding encoding = TextEncoding::Gb18030);
    static constexpr int kMaxPasswordBytes = 12;
    QString Password() const;  // as typed; empty after Cancel or Escape
    EngravedLabel* InputLabel() const { return inputLabel_; }
    QLineEdit* PasswordEdit() const { return passwordEdit_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    void CancelAndEmpty();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EngravedLabel* inputLabel_;
    QLineEdit* passwordEdit_;
    QPushButton* cancelButton_;
    QPushButton* okButton_;
};

}  // namespace qbx
