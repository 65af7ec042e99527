// Pages on a dark reading theme. A page with a dark variant of its own (a
// style sheet or rules for a dark colour scheme) is shown in that. A page
// that sets no colours anywhere (no
// background colour or picture, no text colour but the defaults of text and
// links) was written for whatever the reader's paper is: it is shown in the
// theme's colours, with a dark colour scheme for its form controls and
// scroll bars. A page that sets any colour was written for white paper: it
// keeps all its own colours, on white where it paints no background of its
// own. The page's own scripts stay off and
// untouched: the check runs in a world of its own.
#pragma once

#include <QColor>
#include <QString>

namespace qbx {

// The script that decides and styles a page (and each of its frames) once
// it and its style sheets have loaded.
QString DarkPageScript(const QColor& background, const QColor& text);

}  // namespace qbx
