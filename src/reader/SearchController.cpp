#include "SearchController.h"

#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QSlider>

#include "ArticleFinder.h"
#include "ArticlePresenter.h"
#include "ContentsController.h"
#include "ContentsModel.h"
#include "DocumentController.h"
#include "SearchPane.h"
#include "dialogs/ErrorReportDialog.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {

SearchController::SearchController(SearchPane& pane, DocumentController& documents, ContentsController& contents,
                                   ArticlePresenter& article, ArticleFinder& finder, QWidget* window)
    : QObject(window),
      pane_(pane),
      documents_(documents),
      contents_(contents),
      article_(article),
      finder_(finder),
      window_(window) {
    connect(&pane_, &SearchPane::Finished, this, &SearchController::Finished);
    connect(&pane_, &SearchPane::KindMoved, this,
            [this](int position) { RunGuarded([&] { SetKind(static_cast<SearchKind>(position)); }); });
    connect(&documents_, &DocumentController::Closing, this, [this] {
        pane_.Abandon();  // it finishes on its own copy; what it still finds is dropped
        pane_.Results()->clear();
    });
}

bool SearchController::Searching() const { return pane_.Searching(); }

void SearchController::Stop() { pane_.Stop(); }

void SearchController::SetKind(SearchKind kind) {
    kind_ = static_cast<SearchKind>(std::clamp(static_cast<int>(kind), 0, 3));
    pane_.KindSlider()->setValue(static_cast<int>(kind_));
    Relabel();  // the label only; no search starts
}

void SearchController::Relabel() {
    static const Msg labels[] = {Msg::TitleSearchLabel, Msg::KeywordSearchLabel, Msg::LocalSearchLabel,
                                 Msg::FullTextSearchLabel};
    pane_.KindLabel()->setText(Message(labels[static_cast<int>(kind_)]));
    // Assistive tools announce the box by the label, without its colon.
    QString caption = pane_.KindLabel()->text();
    caption.remove(QRegularExpression(QStringLiteral("[:：]\\s*$")));
    pane_.SearchBox()->setAccessibleName(caption);
}

void SearchController::Start() {
    DocumentSession* session = documents_.Session();
    if (Searching() || !session) return;  // one search at a time
    QComboBox* box = pane_.SearchBox();
    const QString text = box->currentText();
    if (text.isEmpty()) return;
    if (box->findText(text, Qt::MatchFixedString) < 0) box->insertItem(0, text);  // no case, no duplicates
    box->setEditText(text);
    lastText_ = text;
    lastKind_ = static_cast<SearchKind>(pane_.KindSlider()->value());
    finder_.SearchRan(lastKind_ == SearchKind::Local || lastKind_ == SearchKind::FullText, text);
    pane_.Results()->clear();

    const ContentsModel& model = contents_.Model();
    int first = 0, end = model.Count();
    if (lastKind_ == SearchKind::Local) {
        const int selected = contents_.CurrentNode();
        if (selected < 0) {
            Interaction().Message(window_, Message(Msg::MustSelectNode), Message(Msg::SearchError),
                                  QMessageBox::Warning);
            return;
        }
        if (model.Catalog().Nodes[static_cast<size_t>(selected)].FirstChild < 0) {
            Interaction().Message(window_, Message(Msg::NodeNeedsChildren), Message(Msg::SearchError),
                                  QMessageBox::Warning);
            return;
        }
        first = selected + 1;  // the selected node itself is not searched
        end = model.Catalog().SubtreeEnd(selected);
    }

    const TextEncoding encoding = session->Encoding();
    const SearchRequest request{
        lastKind_, text, first, end, EncodeDocumentText(encoding, Message(Msg::RecycleBin)).toStdString(), encoding};
    // The model is cleared when the document closes; the search may still name a node then.
    pane_.Run(session->SharedDocument(), session->SharedCatalog(), request, [this](int node) {
        const ContentsModel& m = contents_.Model();
        return node < m.Count() ? m.NodeText(node) : QString();
    });
}

// The display is reset after a search: no node selected, the views empty.
void SearchController::Finished(bool abandoned, const QString& error) {
    if (abandoned) return;  // its document was closed meanwhile
    contents_.ClearSelection();
    if (!error.isEmpty()) ShowErrorReport(error);  // a damaged body ends the search
}

void SearchController::ShowChosenResult() {
    QListWidgetItem* item = pane_.Results()->currentItem();
    if (!item || !documents_.IsOpen()) return;
    ShowHit(item->data(Qt::UserRole).toInt());
}

// The node shown afresh, even when it was selected, with the last text
// search's text selected in it.
void SearchController::ShowHit(int node) {
    const bool textSearch = lastKind_ == SearchKind::Local || lastKind_ == SearchKind::FullText;
    article_.HighlightOnNextShow(textSearch ? lastText_ : QString());
    contents_.Reselect(node);
}

void SearchController::ShowTextHit(int node, const QString& text) {
    lastKind_ = SearchKind::FullText;
    lastText_ = text;
    finder_.SearchRan(true, text);
    ShowHit(node);
}

}  // namespace qbx
