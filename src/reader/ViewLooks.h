// A view's colours and font from its stored look: the tree and the content
// view take theirs the same way.
#pragma once

#include <QWidget>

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

}  // namespace qbx
