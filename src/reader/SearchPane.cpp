#include "SearchPane.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "dialogs/ErrorReportDialog.h"
#include "dialogs/SearchProgressDialog.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/TextSearch.h"
#include "widgets/EngravedLabel.h"

namespace qbx {

SearchPane::SearchPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchTabSheet"));
    auto* sv = new QVBoxLayout(this);
    sv->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    edit_ = new QComboBox(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    edit_->setEditable(true);
    edit_->setCompleter(nullptr);  // no automatic completion
    edit_->setInsertPolicy(QComboBox::NoInsert);
    edit_->setDuplicatesEnabled(false);
    go_ = new QToolButton(this);
    go_->setObjectName(QStringLiteral("GoSpeedBtn"));
    go_->setIcon(ThemeIcon("edit-find"));
    go_->setAutoRaise(true);
    row->addWidget(edit_, 1);
    row->addWidget(go_);
    sv->addLayout(row);

    auto* kind = new QHBoxLayout;
    kindLabel_ = new EngravedLabel(QStringLiteral("标题检索："), this);
    kindLabel_->setObjectName(QStringLiteral("SearchLabel"));
    kindLabel_->Transparent = true;
    kindLabel_->setAlignment(Qt::AlignHCenter);
    kindLabel_->SetVCenter(true);
    kindLabel_->setMinimumWidth(70);
    kind_ = new QSlider(Qt::Horizontal, this);
    kind_->setObjectName(QStringLiteral("SearchTrackBar"));
    kind_->setRange(0, 3);
    kind_->setPageStep(1);
    kind_->setTickPosition(QSlider::TicksBelow);
    kind_->setTickInterval(1);
    kind->addWidget(kindLabel_);
    kind->addWidget(kind_, 1);
    sv->addLayout(kind);
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("SearchListBox"));
    sv->addWidget(results_, 1);

    connect(go_, &QToolButton::clicked, this, &SearchPane::SearchRequested);
    connect(edit_->lineEdit(), &QLineEdit::returnPressed, this, &SearchPane::SearchRequested);
    connect(kind_, &QSlider::valueChanged, this, &SearchPane::KindMoved);
    // The list reports every change of its entry, and a click on the entry it already has.
    results_->viewport()->installEventFilter(this);
    connect(results_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (pressingResult_) resultChangedByPress_ = true;
        if (row >= 0) emit ResultChosen();
    });
    connect(results_, &QListWidget::itemClicked, this, [this] {
        if (!std::exchange(resultChangedByPress_, false)) emit ResultChosen();
        pressingResult_ = false;
    });
}

QStringList SearchPane::History() const {
    QStringList items;
    for (int i = 0; i < edit_->count(); ++i) items << edit_->itemText(i);
    return items;
}

void SearchPane::AppendHistory(const QString& text) { edit_->addItem(text); }

void SearchPane::Run(std::shared_ptr<const QbxDocument> document, std::shared_ptr<const QbxCatalog> catalog,
                     const SearchRequest& request, std::function<QString(int)> nodeText) {
    auto run = std::make_shared<RunState>();
    run_ = run;
    nodeText_ = std::move(nodeText);
    if (request.kind == SearchKind::Title) {  // over the catalog in memory: at once
        try {
            for (int node : RunSearch(*document, *catalog, request)) AddHit(node, nodeText_(node));
        } catch (const std::exception& e) {
            run->error = ErrorText(e.what());
        }
        End(*run);
        return;
    }
    progress_ = new SearchProgressDialog(window());
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    connect(progress_, &QDialog::rejected, this, [run] { run->stop = true; });
    connect(progress_->CancelButton, &QPushButton::clicked, this, [run] { run->stop = true; });
    progress_->show();
    auto* ticker = new QTimer(progress_);
    connect(ticker, &QTimer::timeout, this, [this, run] {
        const int node = run->node;
        if (progress_ && node >= 0 && !run->abandoned)
            progress_->StatusLabel->setText(Message(Msg::SearchingNode).arg(nodeText_(node)));
    });
    ticker->start(50);

    QThread* worker = QThread::create([this, run, document, catalog, request] {
        try {
            RunSearch(
                *document, *catalog, request,
                [run](int node) {
                    run->node = node;
                    return !run->stop;
                },
                [this, run](int node) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, run, node] {
                            if (!run->stop && run_ == run) AddHit(node, nodeText_(node));
                        },
                        Qt::QueuedConnection);
                });
        } catch (const std::exception& e) {
            run->error = ErrorText(e.what());
        }
    });
    thread_ = worker;
    connect(worker, &QThread::finished, this, [this, run, worker] {
        worker->deleteLater();
        if (thread_ == worker) thread_ = nullptr;
        End(*run);
    });
    worker->start();
}

void SearchPane::Abandon() {
    if (!run_) return;
    run_->stop = true;
    run_->abandoned = true;
}

void SearchPane::Stop() {
    if (run_) run_->stop = true;
    if (thread_) thread_->wait();
}

void SearchPane::AddHit(int node, const QString& text) {
    auto* item = new QListWidgetItem(text, results_);
    item->setData(Qt::UserRole, node);
}

void SearchPane::End(const RunState& run) {
    if (progress_) progress_->close();
    progress_ = nullptr;
    run_.reset();
    emit Finished(run.abandoned, run.error);
}

bool SearchPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == results_->viewport() && event->type() == QEvent::MouseButtonPress) {
        pressingResult_ = true;
        resultChangedByPress_ = false;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qbx
