// The web view on the browser engine: local pages and pictures of the node's
// folder only, in a profile of its own that keeps nothing on disk, with
// JavaScript off, every request outside the folder blocked (old pages must
// not call out or read other files), web links handed to the user's browser
// and no context menu of its own.
#pragma once

#include "widgets/PageView.h"

namespace qbx {

// Makes web views on the browser engine, for the main window.
PageViewFactory WebEnginePageFactory();

}  // namespace qbx
