// The search tab: title, keyword, local and full-text searches, the history
// and the result list.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTextEdit>
#include <QTreeView>

#include "ContentsModel.h"
#include "MainFun.h"
#include "MainUnit.h"
#include "controls/Interaction.h"
#include "dialogs/Nowrun.h"
#include "document/QbxText.h"
#include "settings/QbxConst.h"
#include "text/CodePageText.h"
#include "text/TextSearch.h"

namespace qbx {

void TQbxForm::SearchTrackBarChange(int position) {
    searchIndex_ = std::clamp(position, 0, 3);
    RelabelSearchMode();  // the label only; no search starts
}

void TQbxForm::GoSpeedBtnClick() {
    if (searching_ || !document_) return;  // one search at a time
    const QString text = Edit1->currentText();
    if (text.isEmpty()) return;
    if (Edit1->findText(text, Qt::MatchFixedString) < 0) Edit1->insertItem(0, text);  // no case, no duplicates
    Edit1->setEditText(text);
    LastSearchText = text;
    LastSearchKind = SearchTrackBar->value();
    SearchListBox->clear();

    const int count = Contents->Count();
    int first = 0, end = count;
    if (static_cast<SearchKind>(LastSearchKind) == SearchKind::Local) {
        const int selected = SelectedNode();
        if (selected < 0) {
            Interaction().Message(this, Message(24), Message(22), QMessageBox::Warning);
            return;
        }
        if (Contents->Catalog().Nodes[static_cast<size_t>(selected)].FirstChild < 0) {
            Interaction().Message(this, Message(23), Message(22), QMessageBox::Warning);
            return;
        }
        first = selected + 1;  // the selected node itself is not searched
        end = Contents->Catalog().SubtreeEnd(selected);
    }

    auto addHit = [this](int node) {
        auto* item = new QListWidgetItem(Contents->NodeText(node), SearchListBox);
        item->setData(Qt::UserRole, node);
    };
    SearchRequest request{static_cast<SearchKind>(LastSearchKind), text, first, end,
                          UnicodeToCp936(Message(25)).toStdString()};
    // Held here: the document stays readable whatever a command does meanwhile.
    const std::shared_ptr<const QbxDocument> doc = document_->Document();
    if (static_cast<SearchKind>(LastSearchKind) == SearchKind::Title) {
        RunSearch(*doc, Contents->Catalog(), request, {}, addHit);
    } else {
        // The walk keeps the window responsive and stops when the progress window is hidden.
        searching_ = true;
        TNowRuningForm progress(this);
        progress_ = &progress;
        progress.show();
        // Also when a read error ends the walk: the progress window goes, the view is reset.
        struct End {
            TQbxForm* form;
            TNowRuningForm& progress;
            ~End() {
                progress.hide();
                form->progress_ = nullptr;
                form->searching_ = false;
                if (std::uncaught_exceptions() > 0) {
                    form->TreeView->selectionModel()->clear();
                    form->RichEdit->clear();
                }
            }
        } endSearch{this, progress};
        const TQbxObject* open = document_.get();
        auto goOn = [&](int node) {  // a command run meanwhile may close the document or cancel
            if (!progress.isVisible() || document_.get() != open) return false;
            QCoreApplication::processEvents();
            if (!progress.isVisible() || document_.get() != open) return false;
            progress.nowsearchlabel->setText(Message(17) + Contents->NodeText(node));
            return true;
        };
        RunSearch(*doc, Contents->Catalog(), request, goOn, addHit);
    }

    // The display is reset: no node selected, the views empty.
    if (TreeView->selectionModel()->currentIndex().isValid())
        TreeView->selectionModel()->clear();
    else
        TreeViewChange(QModelIndex());
    TreeView->selectionModel()->clearCurrentIndex();
}

void TQbxForm::SearchListBoxClick() {
    QListWidgetItem* item = SearchListBox->currentItem();
    if (!item || !document_) return;
    PendingHighlight = true;
    TreeView->selectionModel()->clear();  // the node is displayed afresh even when it was selected
    TreeView->selectionModel()->clearCurrentIndex();
    SelectNode(item->data(Qt::UserRole).toInt());
}

}  // namespace qbx
