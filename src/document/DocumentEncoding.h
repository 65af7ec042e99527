// The encodings a document's text may be in. The format says code page 936,
// but documents made on Traditional Chinese systems hold Big5, and a few
// UTF-8 or Shift-JIS. The user chooses one, or Auto: a test on the titles.
// The document layer only tells characters apart by them; converting lives
// in text/TextEncoding.h.
#pragma once

#include <cstdint>

namespace qbx {

enum class TextEncoding : uint8_t { Gb18030, Big5, Utf8, ShiftJis };
enum class EncodingChoice : uint8_t { Auto, Gb18030, Big5, Utf8, ShiftJis };

}  // namespace qbx
