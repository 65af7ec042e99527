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
#include "ContentsPane.h"
#include "DocumentCommands.h"
#include "MainWindow.h"
#include "SearchPane.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/ProgressWindow.h"
#include "document/QbxText.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "text/TextSearch.h"
#include "widgets/Interaction.h"

namespace qbx {

void MainWindow::SetSearchKind(int position) {
    searchIndex_ = std::clamp(position, 0, 3);
    RelabelSearchMode();  // the label only; no search starts
}

void MainWindow::StartSearch() {
    if (Searching() || !session_) return;  // one search at a time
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

    const TextEncoding encoding = session_->Encoding();
    const SearchRequest request{static_cast<SearchKind>(LastSearchKind),
                                text,
                                first,
                                end,
                                EncodeDocumentText(encoding, Message(Msg::RecycleBin)).toStdString(),
                                encoding,
                                OtherScriptNeedle(chineseScript_, text).value_or(QString())};
    // The model is cleared when the document closes; the search may still name a node then.
    contents_->Search()->Run(session_->SharedDocument(), session_->SharedCatalog(), request,
                             [this](int node) { return node < model_->Count() ? model_->NodeText(node) : QString(); });
}

void MainWindow::SearchFinished(bool abandoned, const QString& error) {
    if (abandoned) return;  // its document was closed meanwhile
    ResetAfterSearch();
    if (!error.isEmpty()) ShowErrorReport(error);  // a damaged body ends the search
}

// The display is reset after a search: no node selected, the views empty.
void MainWindow::ResetAfterSearch() {
    if (TreeView->selectionModel()->currentIndex().isValid())
        TreeView->selectionModel()->clear();
    else
        ShowNode(QModelIndex());
    TreeView->selectionModel()->clearCurrentIndex();
}

void MainWindow::ShowSearchResult() {
    QListWidgetItem* item = SearchListBox->currentItem();
    if (!item || !session_) return;
    ShowHit(item->data(Qt::UserRole).toInt());
}

// The node shown afresh, even when it was selected, with the last search's
// text selected in it.
void MainWindow::ShowHit(int node) {
    PendingHighlight = true;
    TreeView->selectionModel()->clear();
    TreeView->selectionModel()->clearCurrentIndex();
    SelectNode(node);
}

}  // namespace qbx
