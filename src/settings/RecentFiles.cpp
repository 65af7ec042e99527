/*
 * Keeps five paths in fixed slots (entries_), with order_ mapping each list position to its slot,
 * so Add reorders five ints instead of moving strings. Add, and SetVisible, then call Rebuild,
 * which rewrites the captions and visibility of the first five actions of both menus through
 * ShowItems. SetVisible also hides the submenu and takes the drop-down arrow off the Open button.
 */
#include "RecentFiles.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace qbx {

QString CompactPath(const QString& path, int maxLength) {
    if (path.size() <= maxLength) return path;
    const QString ellipsis = QStringLiteral("...");
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    // Keep the longest run of leading folders that fits: "/home/.../name.qbx".
    for (qsizetype cut = path.lastIndexOf(u'/', slash - 1); slash > 0 && cut >= 0;
         cut = cut > 0 ? path.lastIndexOf(u'/', cut - 1) : -1) {
        // Example: "/home/user/docs/a.qbx" with maxLength 14 fails at cut 10 (20 characters) and
        // cut 5 (15), then fits at cut 0 as "/.../a.qbx".
        if (cut + 1 + ellipsis.size() + 1 + name.size() <= maxLength)
            return path.left(cut + 1) + ellipsis + u'/' + name;
    }
    if (ellipsis.size() + 1 + name.size() <= maxLength) return ellipsis + u'/' + name;
    if (name.size() <= maxLength) return name;
    // A name too long by itself loses its middle: its start and its end, with
    // the extension, stay.
    const qsizetype room = std::max<qsizetype>(maxLength - ellipsis.size(), 0);
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype extension = dot > 0 ? name.size() - dot : 0;
    const qsizetype tail = std::min(room, std::max(extension, room / 2));
    return name.left(room - tail) + ellipsis + name.right(tail);
}

QString RecentFiles::Caption(int position, const QString& path) {
    QString shown = CompactPath(path);
    shown.replace(u'&', QStringLiteral("&&"));  // a "&" in the path is no accelerator
    return QStringLiteral("&%1 %2").arg(position + 1).arg(shown);
}

void RecentFiles::Add(const QString& path) {
    // The path is already first, so nothing moves.
    if (entries_[order_[0]] == path) return;
    int found = -1;
    for (int i = 1; i < kCount && found < 0; ++i)
        if (entries_[order_[i]] == path) found = i;
    // Found at position 2 with order {0,1,2,3,4}: slot 2 goes to the front and positions 0..1
    // shift down, giving {2,0,1,3,4}.
    const int at = found >= 0 ? found : kCount - 1;
    const int slot = order_[at];
    if (found < 0) entries_[slot] = path;  // the oldest entry is overwritten
    for (int j = at; j > 0; --j) order_[j] = order_[j - 1];
    order_[0] = slot;
    if (visible_) Rebuild();
}

QString RecentFiles::Item(int position) const {
    return position >= 0 && position < kCount ? entries_[order_[position]] : QString();
}

void RecentFiles::ShowItems(QMenu* menu) {
    if (!menu) return;
    const QList<QAction*> actions = menu->actions();
    for (int p = 0; p < kCount && p < actions.size(); ++p) {
        const QString e = Item(p);
        // An empty position's action is hidden and keeps its old text.
        actions[p]->setVisible(visible_ && !e.isEmpty());
        if (!e.isEmpty()) actions[p]->setText(Caption(p, e));
    }
}

void RecentFiles::Rebuild() {
    ShowItems(ParentItem);
    ShowItems(PopupMenu);
}

void RecentFiles::SetVisible(bool visible) {
    visible_ = visible;
    if (ParentItem) ParentItem->menuAction()->setVisible(visible);
    if (DropDownButton) {
        DropDownButton->setMenu(visible ? PopupMenu : nullptr);
        // With no menu, DelayedPopup leaves a plain button without the arrow.
        DropDownButton->setPopupMode(visible ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    }
    Rebuild();
}

}  // namespace qbx
