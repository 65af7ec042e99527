/*
 * Converts between the documents' code page 936 bytes and UTF-8 with per-thread iconv converters
 * that read and write GB18030. The lone byte 0x80 stays the euro sign in both directions.
 */
#include "Cp936.h"

#include "Iconv.h"

namespace qbx {

std::string Cp936ToUtf8(std::string_view bytes) {
    struct Decoder : IconvConverter {
        Decoder() : IconvConverter("UTF-8", "GB18030") { MapLoneByte(0x80, "\xE2\x82\xAC"); }
    };
    thread_local Decoder decoder;
    // Each byte iconv cannot read becomes one UTF-8 U+FFFD; 0x80 becomes the euro sign instead.
    return decoder.Convert(bytes, "\xEF\xBF\xBD", IconvConverter::Input::Bytes);
}

std::string Utf8ToCp936(std::string_view utf8, bool* lossy) {
    thread_local IconvConverter encoder("GB18030", "UTF-8");
    if (lossy) *lossy = false;
    // The euro sign is 0x80, as code page 936 wrote it (GB18030 has it elsewhere).
    constexpr std::string_view kEuro = "\xE2\x82\xAC";
    std::string out;
    // Each stretch between euro signs goes through iconv, and 0x80 is written for each sign: "a€b"
    // becomes "a", 0x80, "b".
    for (size_t start = 0;;) {
        const size_t euro = utf8.find(kEuro, start);
        bool lost = false;
        out +=
            encoder.Convert(utf8.substr(start, euro == std::string_view::npos ? std::string_view::npos : euro - start),
                            "?", IconvConverter::Input::Utf8, &lost);
        if (lossy && lost) *lossy = true;
        if (euro == std::string_view::npos) return out;
        out += '\x80';
        start = euro + kEuro.size();
    }
}

}  // namespace qbx
