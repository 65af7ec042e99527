/*
 * Turns bytes written in the Symbol and Wingdings fonts into Unicode characters. Symbol bytes are
 * looked up in a 224-entry table that starts at 0x20. Wingdings bytes go through offset ranges and
 * a switch. Bytes of any other font are decoded as code page 1252. SymbolFontNamed picks the kind
 * from a font's name and charset. DecodeSymbolFont decodes a whole run of bytes. SymbolFontUnicode
 * brings characters from the U+F020..U+F0FF block back to a byte and decodes that byte the same
 * way.
 */
#include "SymbolFonts.h"

#include <array>

#include "CodePageText.h"

namespace qbx {

namespace {

// The result for every byte that has no character. It is one UTF-16 unit, as every mapped result
// is, so a decoded run has as many units as it had bytes.
constexpr char16_t kNone = u'\uFFFD';

// The Symbol font, 0x20..0xFF (0x7F..0x9F and 0xF0 draw nothing).
constexpr std::array<char16_t, 224> kSymbol = {
    // 0x20
    u' ',
    u'!',
    u'\u2200',
    u'#',
    u'\u2203',
    u'%',
    u'&',
    u'\u220B',
    u'(',
    u')',
    u'\u2217',
    u'+',
    u',',
    u'\u2212',
    u'.',
    u'/',
    // 0x30
    u'0',
    u'1',
    u'2',
    u'3',
    u'4',
    u'5',
    u'6',
    u'7',
    u'8',
    u'9',
    u':',
    u';',
    u'<',
    u'=',
    u'>',
    u'?',
    // 0x40
    u'\u2245',
    u'\u0391',
    u'\u0392',
    u'\u03A7',
    u'\u0394',
    u'\u0395',
    u'\u03A6',
    u'\u0393',
    u'\u0397',
    u'\u0399',
    u'\u03D1',
    u'\u039A',
    u'\u039B',
    u'\u039C',
    u'\u039D',
    u'\u039F',
    // 0x50
    u'\u03A0',
    u'\u0398',
    u'\u03A1',
    u'\u03A3',
    u'\u03A4',
    u'\u03A5',
    u'\u03C2',
    u'\u03A9',
    u'\u039E',
    u'\u03A8',
    u'\u0396',
    u'[',
    u'\u2234',
    u']',
    u'\u22A5',
    u'_',
    // 0x60
    u'\u203E',
    u'\u03B1',
    u'\u03B2',
    u'\u03C7',
    u'\u03B4',
    u'\u03B5',
    u'\u03C6',
    u'\u03B3',
    u'\u03B7',
    u'\u03B9',
    u'\u03D5',
    u'\u03BA',
    u'\u03BB',
    u'\u03BC',
    u'\u03BD',
    u'\u03BF',
    // 0x70
    u'\u03C0',
    u'\u03B8',
    u'\u03C1',
    u'\u03C3',
    u'\u03C4',
    u'\u03C5',
    u'\u03D6',
    u'\u03C9',
    u'\u03BE',
    u'\u03C8',
    u'\u03B6',
    u'{',
    u'|',
    u'}',
    u'\u223C',
    kNone,
    // 0x80
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    // 0x90
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    // 0xA0
    u'\u20AC',
    u'\u03D2',
    u'\u2032',
    u'\u2264',
    u'\u2044',
    u'\u221E',
    u'\u0192',
    u'\u2663',
    u'\u2666',
    u'\u2665',
    u'\u2660',
    u'\u2194',
    u'\u2190',
    u'\u2191',
    u'\u2192',
    u'\u2193',
    // 0xB0
    u'\u00B0',
    u'\u00B1',
    u'\u2033',
    u'\u2265',
    u'\u00D7',
    u'\u221D',
    u'\u2202',
    u'\u2022',
    u'\u00F7',
    u'\u2260',
    u'\u2261',
    u'\u2248',
    u'\u2026',
    u'\u23D0',
    u'\u23AF',
    u'\u21B5',
    // 0xC0
    u'\u2135',
    u'\u2111',
    u'\u211C',
    u'\u2118',
    u'\u2297',
    u'\u2295',
    u'\u2205',
    u'\u2229',
    u'\u222A',
    u'\u2283',
    u'\u2287',
    u'\u2284',
    u'\u2282',
    u'\u2286',
    u'\u2208',
    u'\u2209',
    // 0xD0
    u'\u2220',
    u'\u2207',
    u'\u00AE',
    u'\u00A9',
    u'\u2122',
    u'\u220F',
    u'\u221A',
    u'\u22C5',
    u'\u00AC',
    u'\u2227',
    u'\u2228',
    u'\u21D4',
    u'\u21D0',
    u'\u21D1',
    u'\u21D2',
    u'\u21D3',
    // 0xE0
    u'\u25CA',
    u'\u2329',
    u'\u00AE',
    u'\u00A9',
    u'\u2122',
    u'\u2211',
    u'\u239B',
    u'\u239C',
    u'\u239D',
    u'\u23A1',
    u'\u23A2',
    u'\u23A3',
    u'\u23A7',
    u'\u23A8',
    u'\u23A9',
    u'\u23AA',
    // 0xF0
    kNone,
    u'\u232A',
    u'\u222B',
    u'\u2320',
    u'\u23AE',
    u'\u2321',
    u'\u239E',
    u'\u239F',
    u'\u23A0',
    u'\u23A4',
    u'\u23A5',
    u'\u23A6',
    u'\u23AB',
    u'\u23AC',
    u'\u23AD',
    kNone,
};

// Wingdings: the pictures that have a Unicode character in the Basic
// Multilingual Plane, above all the bullets, boxes, arrows and ticks that
// lists use.
char16_t WingdingsChar(uint8_t b) {
    // Each range maps by offset from its first byte. For example, 0x83 gives 0x2460 + (0x83 -
    // 0x81) = 0x2462. The ranges are tested before the switch, so the switch needs no cases for
    // those bytes.
    if (b >= 0x5E && b <= 0x69) return static_cast<char16_t>(0x2648 + (b - 0x5E));  // the zodiac signs
    if (b >= 0x81 && b <= 0x8A) return static_cast<char16_t>(0x2460 + (b - 0x81));  // circled 1..10
    if (b >= 0x8C && b <= 0x95) return static_cast<char16_t>(0x2776 + (b - 0x8C));  // black circled 1..10
    // Bytes between the ranges that are not listed here, such as 0x24 or 0xC0, fall to the default
    // and give kNone.
    switch (b) {
    case 0x20:
        return u' ';
    case 0x21:
        return u'\u270F';
    case 0x22:
        return u'\u2702';
    case 0x23:
        return u'\u2701';
    case 0x28:
        return u'\u260E';
    case 0x29:
        return u'\u2706';
    case 0x2A:
        return u'\u2709';
    case 0x36:
        return u'\u231B';
    case 0x37:
        return u'\u2328';
    case 0x3E:
        return u'\u2707';
    case 0x3F:
        return u'\u270D';
    case 0x41:
        return u'\u270C';
    case 0x45:
        return u'\u261C';
    case 0x46:
        return u'\u261E';
    case 0x47:
        return u'\u261D';
    case 0x48:
        return u'\u261F';
    case 0x4A:
        return u'\u263A';
    case 0x4C:
        return u'\u2639';
    case 0x4E:
        return u'\u2620';
    case 0x4F:
        return u'\u2690';
    case 0x51:
        return u'\u2708';
    case 0x52:
        return u'\u263C';
    case 0x54:
        return u'\u2744';
    case 0x56:
        return u'\u271E';
    case 0x58:
        return u'\u2720';
    case 0x59:
        return u'\u2721';
    case 0x5A:
        return u'\u262A';
    case 0x5B:
        return u'\u262F';
    case 0x5C:
        return u'\u0950';
    case 0x5D:
        return u'\u2638';
    case 0x6C:
        return u'\u25CF';
    case 0x6D:
        return u'\u274D';
    case 0x6E:
        return u'\u25A0';
    case 0x6F:
        return u'\u25A1';
    case 0x70:
        return u'\u25FB';
    case 0x71:
        return u'\u2751';
    case 0x72:
        return u'\u2752';
    case 0x73:
        return u'\u2B27';
    case 0x74:
        return u'\u29EB';
    case 0x75:
        return u'\u25C6';
    case 0x76:
        return u'\u2756';
    case 0x77:
        return u'\u2B25';
    case 0x78:
        return u'\u2327';
    case 0x79:
        return u'\u2353';
    case 0x7A:
        return u'\u2318';
    case 0x7B:
        return u'\u2740';
    case 0x7C:
        return u'\u273F';
    case 0x7D:
        return u'\u275D';
    case 0x7E:
        return u'\u275E';
    case 0x80:
        return u'\u24EA';
    case 0x8B:
        return u'\u24FF';
    case 0x9E:
        return u'\u00B7';
    case 0x9F:
        return u'\u2022';
    case 0xA0:
        return u'\u25AA';
    case 0xA1:
        return u'\u25CB';
    case 0xA4:
        return u'\u25C9';
    case 0xA5:
        return u'\u25CE';
    case 0xA7:
        return u'\u25AA';
    case 0xA8:
        return u'\u25FB';
    case 0xAA:
        return u'\u2726';
    case 0xAB:
        return u'\u2605';
    case 0xAC:
        return u'\u2736';
    case 0xAD:
        return u'\u2734';
    case 0xAE:
        return u'\u2739';
    case 0xAF:
        return u'\u2735';
    case 0xB1:
        return u'\u2316';
    case 0xB2:
        return u'\u27E1';
    case 0xB3:
        return u'\u2311';
    case 0xB5:
        return u'\u272A';
    case 0xB6:
        return u'\u2730';
    case 0xD5:
        return u'\u232B';
    case 0xD6:
        return u'\u2326';
    case 0xD8:
        return u'\u27A2';
    case 0xE8:
        return u'\u2794';
    case 0xEF:
        return u'\u21E6';
    case 0xF0:
        return u'\u21E8';
    case 0xF1:
        return u'\u21E7';
    case 0xF2:
        return u'\u21E9';
    case 0xFB:
        return u'\u2717';
    case 0xFC:
        return u'\u2713';
    case 0xFD:
        return u'\u2612';
    case 0xFE:
        return u'\u2611';
    default:
        return kNone;
    }
}

}  // namespace

// Names are compared after trimming and without regard to case, so " symbol " counts as Symbol.
// Only the exact names Symbol and Wingdings get a table. Any other font with the symbol charset
// becomes OtherSymbol, and its bytes are later decoded as code page 1252.
SymbolFont SymbolFontNamed(QStringView name, bool symbolCharset) {
    const QString n = name.trimmed().toString();
    if (n.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) return SymbolFont::Symbol;
    if (n.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0) return SymbolFont::Wingdings;
    return symbolCharset ? SymbolFont::OtherSymbol : SymbolFont::None;
}

char16_t SymbolFontChar(SymbolFont font, uint8_t byte) {
    switch (font) {
    case SymbolFont::Symbol:
        // Bytes below 0x20 have no table entry. The rest index from 0, so 0x41 reads entry 0x21,
        // and 0xFF reads entry 0xDF, the last of the 224.
        return byte < 0x20 ? kNone : kSymbol[byte - 0x20];
    case SymbolFont::Wingdings:
        return WingdingsChar(byte);
    case SymbolFont::OtherSymbol:
    case SymbolFont::None:
        break;
    }
    // OtherSymbol and None share this path. If decoding the single byte as code page 1252 yields
    // nothing, the result is kNone.
    const char c = static_cast<char>(byte);
    const QString s = DecodeCodePage(1252, std::string_view(&c, 1));
    return s.isEmpty() ? kNone : s.front().unicode();
}

QString DecodeSymbolFont(SymbolFont font, std::string_view bytes) {
    // Fonts without a table decode the whole run at once, as code page 1252, never in the
    // document's code page.
    if (font == SymbolFont::None || font == SymbolFont::OtherSymbol) return DecodeCodePage(1252, bytes);
    QString out;
    // One unit is reserved per byte, because each byte yields exactly one char16_t.
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) out.append(QChar(SymbolFontChar(font, static_cast<uint8_t>(c))));
    return out;
}

char16_t SymbolFontUnicode(SymbolFont font, char16_t ch) {
    // Only characters from U+F020 to U+F0FF, in a font with a symbol kind, are mapped back to a
    // byte. For example, U+F06C in Wingdings becomes byte 0x6C and goes through WingdingsChar.
    // With font None, or any character outside that block, the character comes back unchanged.
    if (font == SymbolFont::None || ch < 0xF020 || ch > 0xF0FF) return ch;
    return SymbolFontChar(font, static_cast<uint8_t>(ch - 0xF000));
}

}  // namespace qbx
