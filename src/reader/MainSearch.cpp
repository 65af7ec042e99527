// The search tab: title, keyword, local and full-text searches, the history
// and the result list.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "ContentsModel.h"
#include "DocumentCommands.h"
#include "MainWindow.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/SearchProgressDialog.h"
#include "document/QbxText.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "text/TextSearch.h"
#include "widgets/Interaction.h"

namespace qbx {

void MainWindow::SearchTrackBarChange(int position) {
    searchIndex_ = std::clamp(position, 0, 3);
    RelabelSearchMode();  // the label only; no search starts
}

void MainWindow::GoSpeedBtnClick() {
    if (searching_ || !session_) return;  // one search at a time
    const QString text = Edit1->currentText();
    if (text.isEmpty()) return;
    if (Edit1->findText(text, Qt::MatchFixedString) < 0) Edit1->insertItem(0, text);  // no case, no duplicates
    Edit1->setEditText(text);
    LastSearchText = text;
    LastSearchKind = SearchTrackBar->value();
    SearchListBox->clear();

    const int count = model_->Count();
    int first = 0, end = count;
    if (static_cast<SearchKind>(LastSearchKind) == SearchKind::Local) {
        const int selected = SelectedNode();
        if (selected < 0) {
            Interaction().Message(this, Message(Msg::MustSelectNode), Message(Msg::SearchError), QMessageBox::Warning);
            return;
        }
        if (model_->Catalog().Nodes[static_cast<size_t>(selected)].FirstChild < 0) {
            Interaction().Message(this, Message(Msg::NodeNeedsChildren), Message(Msg::SearchError),
                                  QMessageBox::Warning);
            return;
        }
        first = selected + 1;  // the selected node itself is not searched
        end = model_->Catalog().SubtreeEnd(selected);
    }

    SearchRequest request{static_cast<SearchKind>(LastSearchKind), text, first, end,
                          UnicodeToCp936(Message(Msg::RecycleBin)).toStdString()};
    if (request.kind == SearchKind::Title) {  // over the catalog in memory: at once
        for (int node : RunSearch(session_->Document(), model_->Catalog(), request)) AddSearchHit(node);
        ResetAfterSearch();
        return;
    }
    StartSearch(request);
}

// The other kinds read every node in the range: a worker thread reads them
// through the shared document and catalog, which stay alive whatever a command
// does meanwhile; the progress window shows where it is and its Cancel stops it.
void MainWindow::StartSearch(const SearchRequest& request) {
    auto run = std::make_shared<SearchRun>();
    search_ = run;
    searching_ = true;
    progress_ = new SearchProgressDialog(this);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    connect(progress_, &QDialog::rejected, this, [run] { run->stop = true; });
    connect(progress_->CancelButton, &QPushButton::clicked, this, [run] { run->stop = true; });
    progress_->show();
    auto* ticker = new QTimer(progress_);
    connect(ticker, &QTimer::timeout, this, [this, run] {
        const int node = run->node;
        if (progress_ && node >= 0 && node < model_->Count())
            progress_->nowsearchlabel->setText(Message(Msg::SearchingNow) + model_->NodeText(node));
    });
    ticker->start(50);

    const std::shared_ptr<const QbxDocument> doc = session_->SharedDocument();
    const std::shared_ptr<const QbxCatalog> catalog = model_->SharedCatalog();
    QThread* worker = QThread::create([this, run, doc, catalog, request] {
        try {
            RunSearch(
                *doc, *catalog, request,
                [run](int node) {
                    run->node = node;
                    return !run->stop;
                },
                [this, run](int node) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, run, node] {
                            if (!run->stop && search_ == run) AddSearchHit(node);
                        },
                        Qt::QueuedConnection);
                });
        } catch (const std::exception& e) {
            run->error = ErrorText(e.what());
        }
    });
    searchThread_ = worker;
    connect(worker, &QThread::finished, this, [this, run, worker] {
        worker->deleteLater();
        if (searchThread_ == worker) searchThread_ = nullptr;
        EndSearch(*run);
    });
    worker->start();
}

void MainWindow::StopSearch() {
    if (search_) search_->stop = true;
    if (searchThread_) searchThread_->wait();
}

void MainWindow::AddSearchHit(int node) {
    auto* item = new QListWidgetItem(model_->NodeText(node), SearchListBox);
    item->setData(Qt::UserRole, node);
}

void MainWindow::EndSearch(const SearchRun& run) {
    if (progress_) progress_->close();
    progress_ = nullptr;
    searching_ = false;
    search_.reset();
    if (run.abandoned) return;  // its document was closed meanwhile
    ResetAfterSearch();
    if (!run.error.isEmpty()) ShowErrorReport(run.error);  // a damaged body ends the search
}

// The display is reset after a search: no node selected, the views empty.
void MainWindow::ResetAfterSearch() {
    if (TreeView->selectionModel()->currentIndex().isValid())
        TreeView->selectionModel()->clear();
    else
        TreeViewChange(QModelIndex());
    TreeView->selectionModel()->clearCurrentIndex();
}

void MainWindow::SearchListBoxClick() {
    QListWidgetItem* item = SearchListBox->currentItem();
    if (!item || !session_) return;
    PendingHighlight = true;
    TreeView->selectionModel()->clear();  // the node is displayed afresh even when it was selected
    TreeView->selectionModel()->clearCurrentIndex();
    SelectNode(item->data(Qt::UserRole).toInt());
}

}  // namespace qbx
