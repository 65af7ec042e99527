// `qbxtool thumbnail DOC OUT.png SIZE`: a picture of a document's first page
// for file managers, drawn off screen from an untrusted file.
#pragma once

#include <ostream>

#include "QbxToolCommands.h"

namespace qbx {

// Caps the process before any work: processor time, memory, a wall-clock
// alarm, and the memory a picture may take to decode.
void BoundThumbnailWork();

// Draws the page into a PNG of at most SIZE pixels a side, written to a
// temporary name and renamed to OUT; nothing is written on failure.
void Thumbnail(const ToolOptions& options, std::ostream& out);

}  // namespace qbx
