/*
 * Builds the modeless find box and turns its controls into a search request. FindRequested fires
 * on the Find button, and the receiver then reads Text() and Options(). Captions are set by
 * UseLanguage, which the constructor calls for Chinese and which can be called again to switch.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "text/FindText.h"

namespace qbx {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog"));
    // Modeless, so the main window stays usable while the box is open.
    setModal(false);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    findLabel_ = new QLabel(this);
    row->addWidget(findLabel_);
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("FindEdit"));
    findLabel_->setBuddy(findEdit_);  // Alt+N and screen readers reach the edit through its label
    row->addWidget(findEdit_, 1);
    findButton_ = new QPushButton(this);
    findButton_->setObjectName(QStringLiteral("FindButton"));
    // As the default button, Find Next takes an Enter typed in the text box.
    findButton_->setDefault(true);
    row->addWidget(findButton_);
    v->addLayout(row);
    matchCase_ = new QCheckBox(this);
    matchCase_->setObjectName(QStringLiteral("MatchCase"));
    wholeWord_ = new QCheckBox(this);
    wholeWord_->setObjectName(QStringLiteral("WholeWord"));
    v->addWidget(wholeWord_);
    v->addWidget(matchCase_);
    connect(findButton_, &QPushButton::clicked, this, &FindDialog::FindRequested);
    // Captions are set only by UseLanguage; until this call the label, the button and the boxes
    // have no text.
    UseLanguage(false);
}

void FindDialog::TakeSelection(const QString& selection) {
    // A text view's selection ends its lines with U+2029 (paragraphs) or U+2028.
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    // indexOf gives -1 when there is no line end, and left(-1) keeps the whole string. "ab\ncd"
    // gives "ab", while a selection starting with a line break gives an empty string.
    const QString firstLine = selection.left(selection.indexOf(lineEnd));
    if (!firstLine.isEmpty()) findEdit_->setText(firstLine);
}

QString FindDialog::Text() const { return findEdit_->text(); }

void FindDialog::SetText(const QString& text) { findEdit_->setText(text); }

int FindDialog::Options() const {
    // Each checked box adds its flag. Both checked gives FindMatchCase | FindWholeWord, and none
    // checked gives 0.
    return (matchCase_->isChecked() ? FindMatchCase : 0) | (wholeWord_->isChecked() ? FindWholeWord : 0);
}

void FindDialog::UseLanguage(bool english) {
    setWindowTitle(english ? QStringLiteral("Find") : QStringLiteral("查找"));
    findLabel_->setText(english ? QStringLiteral("Fi&nd what:") : QStringLiteral("查找内容(&N):"));
    findButton_->setText(english ? QStringLiteral("&Find Next") : QStringLiteral("查找下一个(&F)"));
    matchCase_->setText(english ? QStringLiteral("Match &case") : QStringLiteral("区分大小写(&C)"));
    wholeWord_->setText(english ? QStringLiteral("Match &whole word only") : QStringLiteral("全字匹配(&W)"));
}

}  // namespace qbx
