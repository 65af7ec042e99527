// The document's ten bookmark slots in the Bookmarks menus: Ctrl+1 … Ctrl+0
// set or clear a slot on the current node, Alt+1 … Alt+0 go to it; an item is
// ticked while its slot holds a node, which the tree marks.
#pragma once

#include <QObject>

#include "Commands.h"

class QAction;
class QMenu;
class QWidget;

namespace qbx {

class ContentsController;
class DocumentController;

class BookmarkSlots : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 10;

    // Fills `setMenu` and `goMenu` with the slots' items, whose shortcuts work
    // anywhere in `window`; `run` runs what an item starts.
    BookmarkSlots(QMenu* setMenu, QMenu* goMenu, QWidget* window, DocumentController& documents,
                  ContentsController& contents, const CommandRunner& run);

    // Slots 1 … 10.
    void Toggle(int slot);
    void Go(int slot);
    // Setting a slot needs one current node.
    void SetSettable(bool settable);
    // The items' captions with the language's word for a bookmark.
    void Relabel(const QString& word);

private:
    void ShowSlot(int slot);
    void ApplyMarks();

    QMenu* setMenu_;
    QMenu* goMenu_;
    DocumentController& documents_;
    ContentsController& contents_;
};

}  // namespace qbx
