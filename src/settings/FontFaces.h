// The face names Windows documents and settings carry (宋体, 黑体, MS Sans
// Serif, Arial, ...) shown in the installed fonts that look like them: one
// substitution table for the whole program, so stored names stay as they are.
#pragma once

namespace qbx {

// Installs the table into Qt's font matching; call once at start.
void InstallFontSubstitutions();

}  // namespace qbx
