#include "SearchProgressDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "settings/Localization.h"
#include "settings/Messages.h"

namespace qbx {

SearchProgressDialog::SearchProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("NowRuningForm"));
    setModal(false);
    setFixedSize(300, 126);
    nowsearchlabel = new QLabel(this);
    nowsearchlabel->setObjectName(QStringLiteral("nowsearchlabel"));
    nowsearchlabel->setGeometry(12, 12, 277, 65);
    nowsearchlabel->setWordWrap(true);
    CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取 消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(178, 90, 93, 29);
    CancelButton->setFlat(true);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::hide);
    setWindowTitle(Message(17));
    ApplyLanguage(this);
}

}  // namespace qbx
