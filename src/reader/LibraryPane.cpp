#include "LibraryPane.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "library/LibraryIndex.h"
#include "shell/Desktop.h"

namespace qbx {

namespace {

constexpr int kDocumentRole = Qt::UserRole;
constexpr int kArticleRole = Qt::UserRole + 1;

}  // namespace

LibraryPane::LibraryPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LibraryTabSheet"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("LibraryEdit"));
    edit_->setClearButtonEnabled(true);
    v->addWidget(edit_);
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("LibraryResults"));
    results_->setWordWrap(true);
    results_->setAlternatingRowColors(true);
    v->addWidget(results_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LibraryStatusLabel"));
    status_->setWordWrap(true);
    v->addWidget(status_);
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("LibraryFolderList"));
    folders_->setMaximumHeight(64);
    folders_->setSelectionMode(QAbstractItemView::NoSelection);
    folders_->setFocusPolicy(Qt::NoFocus);
    v->addWidget(folders_);
    auto* buttons = new QHBoxLayout;
    index_ = new QPushButton(ThemeIcon("view-refresh"), QStringLiteral("立即索引(&I)"), this);
    index_->setObjectName(QStringLiteral("LibraryIndexButton"));
    choose_ = new QPushButton(ThemeIcon("folder"), QStringLiteral("文件夹(&O)..."), this);
    choose_->setObjectName(QStringLiteral("LibraryFoldersButton"));
    buttons->addWidget(index_);
    buttons->addWidget(choose_);
    v->addLayout(buttons);

    // Results come as the user types, once a pause shows the word is there.
    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(250);
    connect(edit_, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        typing_->stop();
        emit QueryChanged();
    });
    connect(typing_, &QTimer::timeout, this, &LibraryPane::QueryChanged);
    connect(results_, &QListWidget::itemActivated, this, &LibraryPane::HitChosen);
    connect(results_, &QListWidget::itemClicked, this, &LibraryPane::HitChosen);
    connect(index_, &QPushButton::clicked, this, &LibraryPane::IndexRequested);
    connect(choose_, &QPushButton::clicked, this, &LibraryPane::FoldersRequested);
}

void LibraryPane::SetFolders(const QStringList& folders) {
    folders_->clear();
    folders_->addItems(folders);
}

void LibraryPane::ShowHits(const std::vector<LibraryHit>& hits) {
    results_->clear();
    for (const LibraryHit& h : hits) {
        // The title and its document, then the text around the match.
        auto* item = new QListWidgetItem(h.title + QStringLiteral("  ·  ") + QFileInfo(h.document).fileName() + u'\n' +
                                         h.snippet.trimmed());
        item->setToolTip(h.document);
        item->setData(kDocumentRole, h.document);
        item->setData(kArticleRole, h.index);
        results_->addItem(item);
    }
}

void LibraryPane::ShowNotes(const QStringList& lines) {
    results_->clear();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line);
        item->setFlags(Qt::ItemIsEnabled);
        results_->addItem(item);
    }
}

void LibraryPane::SetStatus(const QString& text) { status_->setText(text); }

bool LibraryPane::ChosenHit(QString& document, int& article) const {
    const QListWidgetItem* item = results_->currentItem();
    if (!item || !item->data(kDocumentRole).isValid()) return false;
    document = item->data(kDocumentRole).toString();
    article = item->data(kArticleRole).toInt();
    return true;
}

}  // namespace qbx
