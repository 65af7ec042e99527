// A view's colours and font from its stored look: the tree and the content
// view take theirs the same way.
#pragma once

#include <QWidget>

#include <optional>

#include "settings/Theme.h"
#include "settings/ViewLook.h"

namespace qbx {

inline void ApplyViewLook(QWidget* view, const ViewLook& look) {
    QPalette p = view->palette();
    p.setColor(QPalette::Base, QColorFromStored(look.Color));
    p.setColor(QPalette::Text, QColorFromStored(look.Font.Color));
    // The style draws a tree's branch arrows in the window text colour: on a
    // dark page they would vanish.
    p.setColor(QPalette::WindowText, QColorFromStored(look.Font.Color));
    view->setPalette(p);
    view->setFont(FontFromRecord(look.Font));
}

// The lists beside the tree (search hits, library hits and folders,
// bookmarks) in a reading theme's colours; the platform's under Light.
inline void ApplyListColors(QWidget* list, const std::optional<ThemeColors>& colors) {
    if (!colors) {
        list->setPalette(QPalette());  // nothing set of ours: the application's palette, followed as it changes
        return;
    }
    QPalette p = list->palette();
    const QColor paper = QColorFromStored(colors->tree), ink = QColorFromStored(colors->treeText);
    p.setColor(QPalette::Base, paper);
    p.setColor(QPalette::AlternateBase, paper);
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::WindowText, ink);
    list->setPalette(p);
}

}  // namespace qbx
