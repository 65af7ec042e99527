/*
 * Builds the search page's widgets and runs one search at a time into its results list. A title
 * search runs at once over the in-memory catalog. Every other kind runs on a BackgroundJob: its
 * hits are handed back through control.Post and listed as they arrive, and a progress window names
 * the node being read. Both paths end in End, which clears searching_ and emits Finished with the
 * abandoned flag and any error text. A viewport event filter and two list signals work together so
 * that a click which also moves the current row reports ResultChosen once, not twice.
 */
#include "SearchPane.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <QLabel>

#include "BackgroundJob.h"
#include "WorkProgress.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/ProgressWindow.h"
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
    // With NoInsert, text typed and confirmed in the box is not added to its list, so history
    // grows only through AppendHistory.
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
    // Positions 0 to 3 stand for the four kinds, and a page step of 1 makes a click on the groove
    // move one kind at a time.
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
    // A row change that happens during a press is marked so that the itemClicked that follows does
    // not report the same choice again. Row -1, as when the list is cleared, is not a choice.
    connect(results_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (pressingResult_) resultChangedByPress_ = true;
        if (row >= 0) emit ResultChosen();
    });
    connect(results_, &QListWidget::itemClicked, this, [this] {
        // std::exchange reads the mark and clears it in one step. Clearing pressingResult_ stops a
        // later keyboard row change from being counted as part of this click.
        if (!std::exchange(resultChangedByPress_, false)) emit ResultChosen();
        pressingResult_ = false;
    });
}

// Items come in box order, and AppendHistory adds at the end, so the newest entry is last.
QStringList SearchPane::History() const {
    QStringList items;
    for (int i = 0; i < edit_->count(); ++i) items << edit_->itemText(i);
    return items;
}

// setDuplicatesEnabled governs only what the user enters, so a repeat passed here is added again.
void SearchPane::AppendHistory(const QString& text) { edit_->addItem(text); }

void SearchPane::Run(std::shared_ptr<const QbxDocument> document, std::shared_ptr<const QbxCatalog> catalog,
                     const SearchRequest& request, std::function<QString(int)> nodeText) {
    searching_ = true;
    // Kept as a member because posted hits and the progress callback still call it after Run has
    // returned.
    nodeText_ = std::move(nodeText);
    if (request.kind == SearchKind::Title) {  // over the catalog in memory: at once
        QString error;
        try {
            // An exception stops the listing, and the hits already added stay. Its message becomes
            // the error that Finished carries.
            for (const SearchHit& hit : RunSearch(*document, *catalog, request)) AddHit(hit, nodeText_(hit.node));
        } catch (const std::exception& e) {
            error = ErrorText(e.what());
        }
        // There is no job on this path, so abandoned is always false.
        End(false, error);
        return;
    }
    // Each hit is listed as it is found; the end is told also when the
    // document was closed meanwhile (abandoned), with the error that ended it.
    auto error = std::make_shared<QString>();  // written by the worker before it ends
    BackgroundJob* job = BackgroundJob::Start(
        this,
        [this, document, catalog, request, error](JobControl& control) {
            try {
                RunSearch(
                    *document, *catalog, request,
                    [&control, total = request.end](int node) { return control.Report(node, total); },
                    [this, &control](const SearchHit& hit) {
                        // Hits are not added from the worker thread; each one goes through
                        // control.Post, and the posted call does the listing.
                        control.Post([this, hit] { AddHit(hit, nodeText_(hit.node)); });
                    });
            } catch (const std::exception& e) {
                *error = ErrorText(e.what());
            }
            return 0;
        },
        [](int, const std::string&) {});
    // job_ is a QPointer, so it becomes null once the job object is deleted, and Abandon and Stop
    // then do nothing.
    job_ = job;
    // Abandoned() is read when the job finishes, together with the error the worker wrote before
    // it ended.
    connect(job, &BackgroundJob::Finished, this, [this, job, error] { End(job->Abandoned(), *error); });
    // The progress window names the node being read (a total once the worker has begun).
    ShowJobProgress(*job, window(), QStringLiteral("NowRuningForm"), Message(Msg::SearchingNow),
                    [this, job](ProgressWindow& progress, int node, int total) {
                        // Nothing is written until the worker has reported a total, nor once the
                        // job is abandoned.
                        if (total > 0 && !job->Abandoned())
                            progress.Label()->setText(Message(Msg::SearchingNode).arg(nodeText_(node)));
                    });
}

void SearchPane::Abandon() {
    // This only marks the job; unlike Stop, it does not wait for the worker.
    if (job_) job_->Abandon();
}

void SearchPane::Stop() {
    if (!job_) return;
    // Wait blocks after Cancel, so the worker has ended by the time Stop returns.
    job_->Cancel();
    job_->Wait();
}

void SearchPane::AddHit(const SearchHit& hit, const QString& text) {
    auto* item = new QListWidgetItem(hit.otherForm ? Message(Msg::OtherScriptHit).arg(text) : text, results_);
    // The node is stored in Qt::UserRole, where it is read back when the result is chosen.
    item->setData(Qt::UserRole, hit.node);
    item->setData(OtherFormRole, hit.otherForm);
    if (hit.otherForm) item->setToolTip(Message(Msg::OtherScriptHitHint));
}

void SearchPane::End(bool abandoned, const QString& error) {
    // The flag is cleared before emitting, so a handler of Finished already sees Searching() as
    // false.
    searching_ = false;
    emit Finished(abandoned, error);
}

bool SearchPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == results_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Each press on the viewport resets the mark, so only a row change inside this press
        // counts.
        pressingResult_ = true;
        resultChangedByPress_ = false;
    }
    // The event is not consumed, so the list still receives the press.
    return QWidget::eventFilter(watched, event);
}

}  // namespace qbx
