#include "BookmarksPage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "PaneParts.h"
#include "shell/Desktop.h"

namespace qbx {

BookmarksPage::BookmarksPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BookmarkTabSheet"));
    list_ = Named(new QListWidget(this), "BookmarkList");
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->installEventFilter(this);
    const auto button = [this](const char* name, const char* icon, const char* hint) {
        auto* b = Named(new QToolButton(this), name);
        b->setIcon(ThemeIcon(icon));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    add_ = button("BookmarkAddButton", "bookmark-new", "添加书签 (Ctrl+D)");
    edit_ = button("BookmarkEditButton", "document-edit", "重命名书签或编辑备注 (F2)");
    delete_ = button("BookmarkDeleteButton", "edit-delete", "删除书签 (Delete)");
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 2);
    for (QToolButton* b : {add_, edit_, delete_}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(list_, 1);
    connect(add_, &QToolButton::clicked, this, &BookmarksPage::AddRequested);
    connect(edit_, &QToolButton::clicked, this, [this] {
        if (CurrentRow() >= 0) emit EditRequested(CurrentRow());
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (CurrentRow() >= 0) emit DeleteRequested(CurrentRow());
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit Chosen(list_->row(item)); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { emit Chosen(list_->row(item)); });
    SetDocumentOpen(false);
}

int BookmarksPage::CurrentRow() const { return list_->currentItem() ? list_->currentRow() : -1; }

void BookmarksPage::SetRows(const QList<Row>& rows, int current) {
    list_->clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(row.noteLine.isEmpty() ? row.name : row.name + u'\n' + row.noteLine, list_);
        item->setToolTip(row.noteTip.isEmpty() ? row.name : row.name + QStringLiteral("\n\n") + row.noteTip);
    }
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

void BookmarksPage::SetDocumentOpen(bool open) {
    for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(add_), static_cast<QWidget*>(edit_),
                       static_cast<QWidget*>(delete_)})
        w->setEnabled(open);
}

bool BookmarksPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress && CurrentRow() >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            emit DeleteRequested(CurrentRow());
            return true;
        }
        if (key == Qt::Key_F2) {
            emit EditRequested(CurrentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qbx
