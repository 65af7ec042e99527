// Code page 936 text <-> UTF-8 through iconv, whole buffers at a time. The
// documents' code page 936 is read as GB18030, its superset (so four-byte
// characters such as rare names come out right), with code page 936's lone
// 0x80 kept as the euro sign. Plain C++ so that qbxtool and the fuzzers need no Qt.
#pragma once

#include <string>
#include <string_view>

namespace qbx {

// Bytes that do not decode become U+FFFD, one per undecodable byte; nothing is dropped.
std::string Cp936ToUtf8(std::string_view bytes);

// Text as the documents store it: GB18030, with the euro sign as 0x80.
// Invalid UTF-8 input bytes become "?"; `lossy` (when given) tells whether
// that happened.
std::string Utf8ToCp936(std::string_view utf8, bool* lossy = nullptr);

}  // namespace qbx
