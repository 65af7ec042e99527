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
    setModal(false);
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    FindLabel = new QLabel(this);
    row->addWidget(FindLabel);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindLabel->setBuddy(FindEdit);  // Alt+N and screen readers reach the edit through its label
    row->addWidget(FindEdit, 1);
    FindButton = new QPushButton(this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    row->addWidget(FindButton);
    v->addLayout(row);
    MatchCase = new QCheckBox(this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    WholeWord = new QCheckBox(this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    v->addWidget(WholeWord);
    v->addWidget(MatchCase);
    connect(FindButton, &QPushButton::clicked, this, &FindDialog::FindRequested);
    UseLanguage(false);
}

void FindDialog::TakeSelection(const QString& selection) {
    // A text view's selection ends its lines with U+2029 (paragraphs) or U+2028.
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    const QString firstLine = selection.left(selection.indexOf(lineEnd));
    if (!firstLine.isEmpty()) FindEdit->setText(firstLine);
}

QString FindDialog::Text() const { return FindEdit->text(); }

void FindDialog::SetText(const QString& text) { FindEdit->setText(text); }

int FindDialog::Options() const {
    return (MatchCase->isChecked() ? FindMatchCase : 0) | (WholeWord->isChecked() ? FindWholeWord : 0);
}

void FindDialog::UseLanguage(bool english) {
    setWindowTitle(english ? QStringLiteral("Find") : QStringLiteral("查找"));
    FindLabel->setText(english ? QStringLiteral("Fi&nd what:") : QStringLiteral("查找内容(&N):"));
    FindButton->setText(english ? QStringLiteral("&Find Next") : QStringLiteral("查找下一个(&F)"));
    MatchCase->setText(english ? QStringLiteral("Match &case") : QStringLiteral("区分大小写(&C)"));
    WholeWord->setText(english ? QStringLiteral("Match &whole word only") : QStringLiteral("全字匹配(&W)"));
}

}  // namespace qbx
