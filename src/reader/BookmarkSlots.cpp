#include "BookmarkSlots.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "ContentsController.h"
#include "ContentsModel.h"
#include "DocumentController.h"
#include "settings/Localization.h"

namespace qbx {

BookmarkSlots::BookmarkSlots(QMenu* setMenu, QMenu* goMenu, QWidget* window, DocumentController& documents,
                             ContentsController& contents, const CommandRunner& run)
    : QObject(window), setMenu_(setMenu), goMenu_(goMenu), documents_(documents), contents_(contents) {
    // In the menus the number's last digit is the access key.
    for (int slot = 1; slot <= kCount; ++slot) {
        const QString key = QString::number(slot % 10);
        const QString caption = BookmarkCaption(QStringLiteral("书签"), slot);
        QAction* set = setMenu_->addAction(caption);
        set->setObjectName(QStringLiteral("bookmark%1").arg(slot));
        set->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + key));
        QAction* go = goMenu_->addAction(caption);
        go->setObjectName(QStringLiteral("gobookmark%1").arg(slot));
        go->setShortcut(QKeySequence(QStringLiteral("Alt+") + key));
        for (QAction* a : {set, go}) {
            a->setProperty("tag", slot - 1);
            a->setCheckable(true);
            a->setEnabled(false);  // bookmarks come with documents
            window->addAction(a);
        }
        connect(set, &QAction::triggered, this, [this, slot, run] { run([&] { Toggle(slot); }); });
        connect(go, &QAction::triggered, this, [this, slot, run] { run([&] { Go(slot); }); });
    }
    const auto follow = [this] {
        ApplyMarks();
        for (QAction* a : setMenu_->actions() + goMenu_->actions()) a->setEnabled(documents_.IsOpen());
    };
    connect(&documents_, &DocumentController::Opened, this, follow);
    connect(&documents_, &DocumentController::Closed, this, follow);
}

void BookmarkSlots::ApplyMarks() {
    for (int slot = 1; slot <= kCount; ++slot) {
        const DocumentSession* session = documents_.Session();
        const int node = session ? session->Bookmark(slot) : -1;
        if (node >= 0) contents_.Model().SetBookmarkMark(node, true);
        ShowSlot(slot);
    }
}

// A click toggles the item's tick before the command runs, so the tick is set again here.
void BookmarkSlots::ShowSlot(int slot) {
    const bool held = documents_.Session() && documents_.Session()->Bookmark(slot) >= 0;
    setMenu_->actions()[slot - 1]->setChecked(held);
    goMenu_->actions()[slot - 1]->setChecked(held);
}

void BookmarkSlots::Toggle(int slot) {
    DocumentSession* session = documents_.Session();
    const int node = contents_.CurrentNode();
    if (session && node >= 0) {
        const int stored = session->Bookmark(slot);
        if (stored >= 0) {
            contents_.Model().SetBookmarkMark(stored, false);  // also when another slot still points there
            session->SetBookmark(slot, -1);
        } else {
            session->SetBookmark(slot, node);
            contents_.Model().SetBookmarkMark(node, true);
        }
    }
    ShowSlot(slot);
}

void BookmarkSlots::Go(int slot) {
    ShowSlot(slot);
    if (const DocumentSession* session = documents_.Session())
        if (const int stored = session->Bookmark(slot); stored >= 0) contents_.Select(stored);
}

void BookmarkSlots::Relabel(const QString& word) {
    for (int slot = 1; slot <= kCount; ++slot) {
        setMenu_->actions()[slot - 1]->setText(BookmarkCaption(word, slot));
        goMenu_->actions()[slot - 1]->setText(BookmarkCaption(word, slot));
    }
}

void BookmarkSlots::SetSettable(bool settable) { setMenu_->setEnabled(settable); }

}  // namespace qbx
