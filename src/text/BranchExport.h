// Writing a branch of the tree out as files: folder nodes become folders,
// other nodes with a body become ".rtf" or ".txt" files holding the stored
// body bytes. Plain C++, shared by the window and qbxtool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentSession.h"

namespace qbx {

// A title as a file name, on its GB18030 bytes: the nine characters
// " * / : < > ? \ | become "_" (also as second bytes of double-byte characters).
std::string SafeFileName(std::string_view title);

// SafeFileName converted for the file system (UTF-8). Titles in other
// encodings are decoded first, so that Big5's second bytes (0x5C in many
// characters) stay whole. A name that would
// still mean "this folder" or "the folder above" ("", ".", "..") becomes "_",
// so nothing is written into or above the chosen folder. A name too long for
// the file system is cut (on a character) so that ".txt" still fits.
std::string ExportName(std::string_view title, TextEncoding encoding);

// Writes the children of `node` into `folder` (which exists), titles read
// in the session's encoding. Folder nodes are descended into without looking
// at their password; protected content nodes (as the session tells) and
// those without a body are skipped. A folder or file that cannot be made is
// skipped and the export goes on: the reasons are returned, one per item
// left out. Files are replaced without following links; read errors are raised.
std::vector<std::string> ExportBranch(const DocumentSession& session, int node, const std::string& folder);

}  // namespace qbx
