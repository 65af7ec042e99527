// Text from documents and file names on its way to a terminal: a control
// character there could move the cursor, recolour the screen or retitle the
// window, so each is shown as an escape instead.
#pragma once

#include <string>
#include <string_view>

namespace qbx {

// `utf8` with every control character written out: C0 and DEL as "\x1b",
// C1 and the bidirectional overrides as "\u009b", bytes that are no UTF-8 as
// "\xff". Line breaks and tabs stay when `lines` is set (a body's text).
std::string TerminalText(std::string_view utf8, bool lines = false);

// The length of the well-formed UTF-8 sequence at `at` and its code point in
// `c`; 0 when the bytes there are no UTF-8 (overlong, surrogates, cut short).
size_t Utf8Sequence(std::string_view s, size_t at, char32_t& c);
// Whether `c` acts on a terminal: C0, DEL, C1 and the bidirectional overrides.
bool ActsOnTerminal(char32_t c);

}  // namespace qbx
