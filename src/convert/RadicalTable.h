// CJK radicals (the Kangxi and Supplement blocks) and strokes that look the
// same as a unified ideograph, with that ideograph: fonts draw both with one
// glyph, so text taken back from a glyph may name the radical.
#pragma once

namespace qbx {

// The ideograph `code` is equivalent to, or 0 when it is none of these.
char32_t UnifiedIdeograph(char32_t code);

}  // namespace qbx
