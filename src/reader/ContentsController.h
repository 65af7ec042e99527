// The left pane's contents tree for the open document: the tree built when a
// document opens, the password asked before a protected node opens or
// expands, selecting and stepping through nodes, the document's properties
// page and the tree's look.
#pragma once

#include <QModelIndex>
#include <QObject>
#include <cstdint>
#include <vector>

#include "settings/Theme.h"
#include "settings/ViewLook.h"

class QWidget;

namespace qbx {

class ContentsModel;
class ContentsPane;
class DocumentController;

class ContentsController : public QObject {
    Q_OBJECT
public:
    // Password dialogs and messages belong to `window`.
    ContentsController(ContentsPane& pane, DocumentController& documents, QWidget* window);

    ContentsPane& Pane() const { return pane_; }
    ContentsModel& Model() const;

    // The current node's absolute index, or -1; and how many rows are selected.
    int CurrentNode() const;
    int SelectedRows() const;
    // Selects the node at an absolute index through its password, opening its
    // ancestors without asking for theirs.
    void Select(int absolute);
    // Selects `absolute` afresh, so it is shown again even when it was current.
    void Reselect(int absolute);
    // Previous (-1) or next (1) in the page shown: the tree or the search results.
    void Step(int step);
    // No node selected and the views empty, as after a search.
    void ClearSelection();

    // Asks for a node's password once per opening; true when it may open.
    bool PasswordGiven(int absolute);

    // Filters the tree by `text` in the titles (either script, any letter
    // case); empty shows the whole tree.
    void ApplyFilter(const QString& text);

    ViewLook Look() const { return look_; }
    void SetLook(const ViewLook& look);
    // Colours the user left at their defaults follow `theme`.
    void SetTheme(ReadingTheme theme);

signals:
    // The node to show: the new current one, or an invalid index for none.
    void NodeChosen(const QModelIndex& node);

private:
    bool NodeOpensFreely(const QModelIndex& node) const;
    void DocumentOpened();
    void DocumentClosing();
    void ShowDocumentProperties();
    void TextsChanged();

    ContentsPane& pane_;
    DocumentController& documents_;
    QWidget* window_;
    bool ClosedToFilter(int absolute);

    ViewLook look_;
    ReadingTheme theme_ = ReadingTheme::Light;
    std::vector<int8_t> protected_;  // per node: -1 not read yet, else whether it has a password
};

}  // namespace qbx
