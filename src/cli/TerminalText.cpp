/*
 * Makes UTF-8 text safe to print on a terminal. TerminalText walks the bytes with Utf8Sequence,
 * writes any byte that starts no well-formed sequence or any code point ActsOnTerminal flags as a
 * hex escape through PutEscape, and copies everything else unchanged.
 */
#include "TerminalText.h"

#include <cstdio>

namespace qbx {

namespace {

void PutEscape(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

bool IsBidiControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

}  // namespace

size_t Utf8Sequence(std::string_view s, size_t at, char32_t& c) {
    const auto b = static_cast<unsigned char>(s[at]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    // The mask keeps the lead byte's payload bits: for n = 2 it is 0x7F >> 2 = 0x1F.
    c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(s[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = c << 6 | (next & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, below kLeast[2] = 0x80, so it returns 0.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

bool ActsOnTerminal(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c); }

std::string TerminalText(std::string_view utf8, bool lines) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t n = Utf8Sequence(utf8, i, c);
        // Only the one bad byte is escaped and decoding resumes at the next byte, so a valid
        // character right after it still prints.
        if (n == 0) {
            PutEscape(out, "\\x%02x", static_cast<unsigned char>(utf8[i]));
            ++i;
            continue;
        }
        if (lines && (c == '\n' || c == '\t')) {
            out += static_cast<char>(c);
        } else if (ActsOnTerminal(c)) {
            PutEscape(out, c <= 0x7F ? "\\x%02x" : "\\u%04x", unsigned(c));
        } else {
            out.append(utf8.substr(i, n));
        }
        i += n;
    }
    return out;
}

}  // namespace qbx
