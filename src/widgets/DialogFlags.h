// The window flags of the program's fixed-size dialogs: a title and a close
// box only. Without CustomizeWindowHint the window manager adds minimise and
// maximise buttons that make no sense on them.
#pragma once

#include <Qt>

namespace qbx {

inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

}  // namespace qbx
