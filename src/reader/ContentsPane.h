// The left pane: the contents tree (index page), the search page, the
// library page, the document's properties page, and the home-page link below them. The tree
// asks the window before a node is expanded or becomes current, since either
// may need a password.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QLineEdit;
class QModelIndex;
class QTabWidget;
class QTimer;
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
    // The filter box above the tree (Ctrl+Shift+F; Escape empties it).
    QLineEdit* Filter() const { return filter_; }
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

    // Shows only the nodes marked in `shown` (all when empty), with `text`
    // marked in their titles, keeping the current node where it stays shown;
    // without a filter the current node's branch is opened again.
    void ShowFiltered(std::vector<uint8_t> shown, const QString& text);
    // Empties the filter box and shows the whole tree at once.
    void ClearFilter();

    // The tree and the search box and button work with a document only.
    void SetDocumentOpen(bool open);

    // The document's properties page.
    void ShowDocumentProperties(const QString& author, const QString& buildDate, const QString& editDate);
    void ClearDocumentProperties();

signals:
    void CurrentChanged(const QModelIndex& current);
    // The filter text after typing settled (empty: no filter).
    void FilterRequested(const QString& text);
    void Expanded(const QModelIndex& node);
    void TreeMenuRequested(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusFilter();

    QTabWidget* pages_;
    QLineEdit* filter_;
    QTimer* filterDelay_;
    bool refiltering_ = false;
    int keptCurrent_ = -1;  // the model is rebuilt: the current node stays as it was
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
