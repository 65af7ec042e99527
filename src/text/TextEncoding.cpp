#include "TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "Cp936.h"
#include "Iconv.h"

namespace qbx {

namespace {

struct Named {
    EncodingChoice choice;
    std::string_view name;
};
constexpr Named kNames[] = {{EncodingChoice::Auto, "auto"},
                            {EncodingChoice::Gb18030, "gb18030"},
                            {EncodingChoice::Big5, "big5"},
                            {EncodingChoice::Utf8, "utf-8"},
                            {EncodingChoice::ShiftJis, "shift_jis"}};

// How much of a text's double-byte characters are common ones when read in
// one encoding: punctuation and the frequent characters of GB2312's first
// level (leads 0xB0..0xD7) or of Big5's frequent table (0xA440..0xC67E).
struct Reading {
    int pairs = 0, common = 0;
    double Share() const { return pairs == 0 ? 0 : double(common) / pairs; }
};

bool CommonInGb(uint8_t lead, uint8_t trail) {
    return ((lead >= 0xA1 && lead <= 0xA3) || (lead >= 0xB0 && lead <= 0xD7)) && trail >= 0xA1 && trail <= 0xFE;
}

bool CommonInBig5(uint8_t lead, uint8_t trail) {
    const int code = lead << 8 | trail;
    const bool validTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE);
    return validTrail && ((code >= 0xA140 && code <= 0xA3BF) || (code >= 0xA440 && code <= 0xC67E));
}

// Walks the text's double-byte characters (and, for GB18030, its four-byte
// ones, which are rare by nature) and counts the common ones.
Reading Read(std::string_view text, bool (*common)(uint8_t, uint8_t), bool fourByteForms) {
    Reading r;
    for (size_t i = 0; i + 1 < text.size();) {
        const uint8_t lead = static_cast<uint8_t>(text[i]), trail = static_cast<uint8_t>(text[i + 1]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        ++r.pairs;
        if (fourByteForms && trail >= 0x30 && trail <= 0x39) {
            i += 4;
            continue;
        }
        if (common(lead, trail)) ++r.common;
        i += 2;
    }
    return r;
}

// Strict UTF-8 that reads as Chinese (most characters beyond ASCII are CJK)
// or is long enough that GB18030 bytes would not pass by chance: a pair of
// GB bytes is a valid two-byte UTF-8 character about one time in ten.
bool IsUtf8Text(std::string_view text) {
    int beyondAscii = 0, cjk = 0;
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        uint32_t code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        ++beyondAscii;
        if ((code >= 0x3000 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFF00 && code <= 0xFFEF) || code >= 0x20000)
            ++cjk;
        i += length;
    }
    return beyondAscii > 0 && (cjk * 2 >= beyondAscii || beyondAscii >= 8);
}

}  // namespace

const char* IconvNameOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Big5:
        return "CP950";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::ShiftJis:
        return "CP932";
    case TextEncoding::Gb18030:
        break;
    }
    return "GB18030";
}

std::optional<EncodingChoice> EncodingChoiceNamed(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Named& n : kNames)
        if (n.name == lower) return n.choice;
    return std::nullopt;
}

std::string_view EncodingChoiceName(EncodingChoice choice) {
    for (const Named& n : kNames)
        if (n.choice == choice) return n.name;
    return "auto";
}

std::string_view TextEncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Big5:
        return EncodingChoiceName(EncodingChoice::Big5);
    case TextEncoding::Utf8:
        return EncodingChoiceName(EncodingChoice::Utf8);
    case TextEncoding::ShiftJis:
        return EncodingChoiceName(EncodingChoice::ShiftJis);
    case TextEncoding::Gb18030:
        break;
    }
    return EncodingChoiceName(EncodingChoice::Gb18030);
}

int CodePageOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Big5:
        return 950;
    case TextEncoding::Utf8:
        return 65001;
    case TextEncoding::ShiftJis:
        return 932;
    case TextEncoding::Gb18030:
        break;
    }
    return 936;
}

TextEncoding DetectEncoding(std::string_view catalogText) {
    if (IsUtf8Text(catalogText)) return TextEncoding::Utf8;
    const Reading gb = Read(catalogText, CommonInGb, true), big5 = Read(catalogText, CommonInBig5, false);
    // Common text read in its own encoding scores near 1; read in the other
    // it scores about a half or less. Two characters are too few to tell.
    if (big5.pairs >= 2 && big5.Share() > gb.Share() + 0.2) return TextEncoding::Big5;
    return TextEncoding::Gb18030;
}

TextEncoding ResolveEncoding(EncodingChoice choice, std::string_view catalogText) {
    switch (choice) {
    case EncodingChoice::Gb18030:
        return TextEncoding::Gb18030;
    case EncodingChoice::Big5:
        return TextEncoding::Big5;
    case EncodingChoice::Utf8:
        return TextEncoding::Utf8;
    case EncodingChoice::ShiftJis:
        return TextEncoding::ShiftJis;
    case EncodingChoice::Auto:
        break;
    }
    return DetectEncoding(catalogText);
}

namespace {

IconvConverter& Converter(TextEncoding encoding, bool toUtf8) {
    thread_local std::unique_ptr<IconvConverter> slots[4][2];
    auto& slot = slots[static_cast<int>(encoding)][toUtf8 ? 1 : 0];
    if (!slot)
        slot = toUtf8 ? std::make_unique<IconvConverter>("UTF-8", IconvNameOf(encoding))
                      : std::make_unique<IconvConverter>(IconvNameOf(encoding), "UTF-8");
    return *slot;
}

}  // namespace

std::string DocumentTextToUtf8(TextEncoding encoding, std::string_view bytes) {
    if (encoding == TextEncoding::Gb18030) return Cp936ToUtf8(bytes);  // with code page 936's euro sign
    return Converter(encoding, true).Convert(bytes, "\xEF\xBF\xBD", IconvConverter::Input::Bytes);
}

std::string Utf8ToDocumentText(TextEncoding encoding, std::string_view utf8, bool* lossy) {
    if (encoding == TextEncoding::Gb18030) return Utf8ToCp936(utf8, lossy);
    if (lossy) *lossy = false;
    return Converter(encoding, false).Convert(utf8, "?", IconvConverter::Input::Utf8, lossy);
}

}  // namespace qbx
