/*
 * Builds the search's modeless progress window: a status label of fixed width that wraps, and a
 * flat Cancel button, in a layout that fixes the dialog's size. Cancel only hides the window and
 * emits nothing, so the search has to check visibility to stop. StatusLabel and CancelButton are
 * public for the caller to fill and use.
 */
#include "SearchProgressDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"

namespace qbx {

SearchProgressDialog::SearchProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("NowRuningForm"));
    CentreOnScreenWhenShown(this);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("nowsearchlabel"));
    StatusLabel->setWordWrap(true);
    StatusLabel->setMinimumSize(277, 65);  // a long title wraps instead of widening the window
    StatusLabel->setMaximumWidth(277);
    StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CancelButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setFlat(true);
    CancelButton->setMinimumWidth(93);
    layout->addWidget(StatusLabel);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::hide);
    setWindowTitle(Message(Msg::SearchingNow));
    ApplyLanguage(this);
}

}  // namespace qbx
