// Reading and writing a document's text in its encoding, telling the
// encoding from the catalog's titles, and the encodings' names. Plain C++ so
// that qbxtool and the fuzzers need no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/DocumentEncoding.h"

namespace qbx {

// "auto", "gb18030", "big5", "utf-8", "shift_jis" (any case); nothing for another name.
std::optional<EncodingChoice> EncodingChoiceNamed(std::string_view name);
std::string_view EncodingChoiceName(EncodingChoice choice);
std::string_view TextEncodingName(TextEncoding encoding);

// The Windows code page RTF and iconv know the encoding by: 936 (read as
// GB18030), 950, 65001, 932.
int CodePageOf(TextEncoding encoding);
// The name iconv (and libraries built on it) knows it by.
const char* IconvNameOf(TextEncoding encoding);

// Big5 when the titles read far more like common Big5 than like common
// GB2312 text, UTF-8 when they are valid UTF-8 with characters beyond ASCII,
// otherwise GB18030.
TextEncoding DetectEncoding(std::string_view catalogText);
TextEncoding ResolveEncoding(EncodingChoice choice, std::string_view catalogText);

// Bytes that do not decode become U+FFFD; characters the encoding lacks become "?".
std::string DocumentTextToUtf8(TextEncoding encoding, std::string_view bytes);
std::string Utf8ToDocumentText(TextEncoding encoding, std::string_view utf8, bool* lossy = nullptr);

}  // namespace qbx
