// Searching the open document from the search page: the request built from
// the box and the kind slider (title, keyword, local, full text), one search
// at a time on the search pane's worker, and a result shown with its hit
// selected in the article.
#pragma once

#include <QObject>
#include <QString>

#include "text/TextSearch.h"

class QWidget;

namespace qbx {

class ArticleFinder;
class ArticlePresenter;
class ContentsController;
class DocumentController;
class SearchPane;

class SearchController : public QObject {
    Q_OBJECT
public:
    SearchController(SearchPane& pane, DocumentController& documents, ContentsController& contents,
                     ArticlePresenter& article, ArticleFinder& finder, QWidget* window);

    void Start();
    bool Searching() const;
    // Stops a running search and waits for its worker (closing, quitting).
    void Stop();
    // The kind the slider is at; an absurd stored value falls back into range.
    SearchKind Kind() const { return kind_; }
    void SetKind(SearchKind kind);
    // The search label follows the kind, in the current language.
    void Relabel();
    // The result chosen in the list, shown afresh with the searched text selected.
    void ShowChosenResult();
    void ShowHit(int node);
    // A hit of a full-text search made elsewhere (the library), shown as one of ours.
    void ShowTextHit(int node, const QString& text);

private:
    void Finished(bool abandoned, const QString& error);

    SearchPane& pane_;
    DocumentController& documents_;
    ContentsController& contents_;
    ArticlePresenter& article_;
    ArticleFinder& finder_;
    QWidget* window_;
    SearchKind kind_ = SearchKind::Title;
    SearchKind lastKind_ = SearchKind::Title;
    QString lastText_;
};

}  // namespace qbx
