// Symbol fonts draw their own pictures at byte positions that mean letters in
// every code page; Word's bullets are "\'b7" in Symbol or "\'a7" in Wingdings.
// Here those positions become the Unicode characters the fonts draw.
#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

namespace qbx {

enum class SymbolFont : uint8_t { None, Symbol, Wingdings, OtherSymbol };

// Which symbol font a font table entry names. `symbolCharset` is true for
// \fcharset2; Symbol and Wingdings are known by name whatever their charset.
SymbolFont SymbolFontNamed(QStringView name, bool symbolCharset);

// The character `font` draws for `byte`; U+FFFD where it draws nothing we can
// name. OtherSymbol fonts read as code page 1252.
char16_t SymbolFontChar(SymbolFont font, uint8_t byte);
QString DecodeSymbolFont(SymbolFont font, std::string_view bytes);

// Word also writes symbol-font characters as \uN in the private use area,
// U+F020..U+F0FF standing for bytes 0x20..0xFF; other characters pass as they are.
char16_t SymbolFontUnicode(SymbolFont font, char16_t ch);

}  // namespace qbx
