// The document's ten bookmark slots: setting or clearing a slot on the
// current node, going to a slot's node, and the tree's marks on the nodes
// the slots hold. The items of the Bookmarks menus are a range of the
// command table (Ctrl+1 … Ctrl+0 set, Alt+1 … Alt+0 go).
#pragma once

#include <QObject>

class QMenu;

namespace qbx {

class ContentsController;
class DocumentController;

class BookmarkSlots : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 10;

    // `setMenu` and `goMenu` hold the slots' items.
    BookmarkSlots(QMenu* setMenu, QMenu* goMenu, QObject* parent, DocumentController& documents,
                  ContentsController& contents);

    // Slots 1 … 10.
    void Toggle(int slot);
    void Go(int slot);
    // Bit n set: slot n + 1 holds a node.
    unsigned HeldSlots() const;
    // Setting a slot needs one current node.
    void SetSettable(bool settable);
    // The items' captions with the language's word for a bookmark.
    void Relabel(const QString& word);

private:
    void ApplyMarks();

    QMenu* setMenu_;
    QMenu* goMenu_;
    DocumentController& documents_;
    ContentsController& contents_;
};

}  // namespace qbx
