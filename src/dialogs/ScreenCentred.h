// Dialogs that stand on their own open in the middle of the screen, not over
// the window that opened them.
#pragma once

class QWidget;

namespace qbx {

// Each time `dialog` is shown it is placed in the middle of its screen's free
// area (the screen of the window that opened it).
void CentreOnScreenWhenShown(QWidget* dialog);

}  // namespace qbx
