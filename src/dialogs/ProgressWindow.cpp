/*
 * Builds a modeless progress window with a wrapping status label, a bar that stays hidden until
 * SetCounts is first called, and a flat Cancel button. Cancel, Escape and closing all go through
 * the overridden reject, which hides the window and emits Cancelled without calling the base
 * reject.
 */
#include "ProgressWindow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"

namespace qbx {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("NowRuningForm"));
    CentreOnScreenWhenShown(this);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("nowsearchlabel"));
    label_->setWordWrap(true);
    label_->setMinimumSize(277, 65);  // a long title wraps instead of widening the window
    label_->setMaximumWidth(277);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setMaximumWidth(277);
    bar_->hide();  // until the work counts its items
    cancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setFlat(true);
    cancel_->setMinimumWidth(93);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
    setWindowTitle(Message(Msg::SearchingNow));
    ApplyLanguage(this);
}

void ProgressWindow::SetCounts(int done, int total) {
    // A total of zero or less becomes 1, so the bar always has a range, and done is clamped into
    // it: SetCounts(5, 3) shows 3 of 3 and SetCounts(-2, 0) shows 0 of 1.
    bar_->setMaximum(std::max(total, 1));
    bar_->setValue(std::clamp(done, 0, std::max(total, 1)));
    bar_->show();
}

int ProgressWindow::Value() const { return bar_->value(); }

void ProgressWindow::reject() {
    hide();
    emit Cancelled();
}

}  // namespace qbx
