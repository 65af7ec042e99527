// The left pane: the contents tree (index page), the search page, the
// library page, the document's properties page, and the home-page link below them. The tree
// asks the window before a node is expanded or becomes current, since either
// may need a password.
#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QModelIndex;
class QTabWidget;
class QTreeView;

namespace qbx {

class ContentsModel;
class EngravedLabel;
class LibraryPane;
class SearchPane;

class ContentsPane : public QWidget {
    Q_OBJECT
public:
    explicit ContentsPane(QWidget* parent = nullptr);

    // Both are asked with the node about to expand or become current; false refuses.
    std::function<bool(const QModelIndex&)> AllowExpand;
    std::function<bool(const QModelIndex&)> AllowChange;
    // True when `node` may be opened without asking (no password, or given).
    std::function<bool(const QModelIndex&)> OpensFreely;

    ContentsModel* Model() const { return model_; }
    QTreeView* Tree() const { return tree_; }
    QTabWidget* Pages() const { return pages_; }
    SearchPane* Search() const { return search_; }
    LibraryPane* Library() const { return library_; }
    EngravedLabel* HomeLink() const { return homeLink_; }

    // The current node's absolute index, or -1.
    int CurrentNode() const;
    // Makes `node` current through AllowChange and shows it. Its ancestors
    // open as far as they open freely: a node chosen directly asks no
    // ancestor's password, and a protected ancestor stays closed.
    void Select(int node);
    // Previous (-1) or next (1): on the index page the node before or after in
    // catalog order; on the search page the result before or after, shown
    // without its hit selected.
    void Step(int step);
    // How many rows are selected (the current one among them).
    int SelectedRows() const;

    // The tree and the search box and button work with a document only.
    void SetDocumentOpen(bool open);

    // The document's properties page.
    void ShowDocumentProperties(const QString& author, const QString& buildDate, const QString& editDate);
    void ClearDocumentProperties();

signals:
    void CurrentChanged(const QModelIndex& current);
    void Expanded(const QModelIndex& node);
    void TreeMenuRequested(const QPoint& globalPosition);

private:
    QTabWidget* pages_;
    QTreeView* tree_;
    ContentsModel* model_;
    SearchPane* search_;
    LibraryPane* library_;
    EngravedLabel* homeLink_;
    QLineEdit* author_;
    QLineEdit* buildDate_;
    QLineEdit* editDate_;
    bool selecting_ = false;  // Select opens ancestors: no Expanded for them
};

}  // namespace qbx
