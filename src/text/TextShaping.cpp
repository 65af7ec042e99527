#include "TextShaping.h"

#include <harfbuzz/hb.h>

#include <clocale>
#include <string>

namespace qbx {

void KeepShapingLanguageNeutral() {
    // HarfBuzz reads the C library's character-type locale once, on its
    // first call, and keeps it: answer that call from the "C" locale.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    std::setlocale(LC_CTYPE, "C");
    hb_language_get_default();
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace qbx
