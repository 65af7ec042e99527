#include "LongWords.h"

namespace qbx {
namespace {

// Lines may break at a blank and around Chinese and Japanese characters and
// full-width forms (from U+2E80 to the surrogates, and from U+F900 on).
bool BreaksARun(QChar c) {
    const char16_t u = c.unicode();
    return c.isSpace() || (u >= 0x2E80 && u < 0xD800) || (u >= 0xF900 && u < 0xFFF0);
}

}  // namespace

QString LongWordBreaker::Apply(QStringView text) {
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (BreaksARun(text[i])) {
            run_ = 0;
            continue;
        }
        if (!text[i].isLowSurrogate()) ++run_;                        // a character counts once
        if (run_ < kLongWord || text[i].isHighSurrogate()) continue;  // never between a pair's halves
        out += text.mid(copied, i + 1 - copied);
        out += QChar(0x200B);
        copied = i + 1;
        run_ = 0;
    }
    if (copied == 0) return text.toString();
    out += text.mid(copied);
    return out;
}

}  // namespace qbx
