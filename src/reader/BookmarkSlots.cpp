/*
 * Keeps the session's numbered bookmark slots and the contents tree's marks in step. ApplyMarks
 * marks each held node when a document opens, Toggle sets or clears a slot on the current node and
 * updates its mark, and Go selects a slot's node. Slots count from 1, and a stored node below 0
 * means the slot is empty.
 */
#include "BookmarkSlots.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "ContentsController.h"
#include "ContentsModel.h"
#include "DocumentController.h"
#include "settings/Localization.h"

namespace qbx {

BookmarkSlots::BookmarkSlots(QMenu* setMenu, QMenu* goMenu, QObject* parent, DocumentController& documents,
                             ContentsController& contents)
    : QObject(parent), setMenu_(setMenu), goMenu_(goMenu), documents_(documents), contents_(contents) {
    connect(&documents_, &DocumentController::Opened, this, &BookmarkSlots::ApplyMarks);
}

void BookmarkSlots::ApplyMarks() {
    for (int slot = 1; slot <= kCount; ++slot) {
        const DocumentSession* session = documents_.Session();
        const int node = session ? session->Bookmark(slot) : -1;
        if (node >= 0) contents_.Model().SetBookmarkMark(node, true);
    }
}

unsigned BookmarkSlots::HeldSlots() const {
    unsigned held = 0;
    if (const DocumentSession* session = documents_.Session())
        for (int slot = 1; slot <= kCount; ++slot)
            if (session->Bookmark(slot) >= 0) held |= 1u << (slot - 1);
    return held;
}

void BookmarkSlots::Toggle(int slot) {
    DocumentSession* session = documents_.Session();
    const int node = contents_.CurrentNode();
    if (session && node >= 0) {
        const int stored = session->Bookmark(slot);
        // A held slot is cleared whatever the current node is; only an empty slot takes the
        // current node.
        if (stored >= 0) {
            contents_.Model().SetBookmarkMark(stored, false);  // also when another slot still points there
            session->SetBookmark(slot, -1);
        } else {
            session->SetBookmark(slot, node);
            contents_.Model().SetBookmarkMark(node, true);
        }
    }
}

void BookmarkSlots::Go(int slot) {
    if (const DocumentSession* session = documents_.Session())
        if (const int stored = session->Bookmark(slot); stored >= 0) contents_.Select(stored);
}

void BookmarkSlots::Relabel(const QString& word) {
    for (int slot = 1; slot <= kCount; ++slot) {
        // Action slot − 1 of each menu belongs to slot `slot`, so each menu must hold at least
        // kCount actions.
        setMenu_->actions()[slot - 1]->setText(BookmarkCaption(word, slot));
        goMenu_->actions()[slot - 1]->setText(BookmarkCaption(word, slot));
    }
}

void BookmarkSlots::SetSettable(bool settable) { setMenu_->setEnabled(settable); }

}  // namespace qbx
