/*
 * Decodes and encodes document text through iconv. It maps Windows and Mac code page numbers to
 * iconv names and RTF charset numbers to code pages. Decoders are cached per thread and code page,
 * so each opens once. Strict code page 936 output uses one thread-local encoder. Document
 * encodings reach the same decoders through CodePageOf.
 */
#include "CodePageText.h"

#include <map>
#include <memory>

#include "Cp936.h"
#include "Iconv.h"

namespace qbx {

namespace {

// The code pages documents and RTF name, and iconv's name for each. The Mac
// Asian code pages read as their Windows counterparts, and 936 as GB18030,
// its superset.
const std::map<int, const char*>& IconvNames() {
    // A function-local static, built once on the first call; its initialisation is thread-safe.
    static const std::map<int, const char*> names = {
        {437, "CP437"},     {850, "CP850"},
        {852, "CP852"},     {866, "CP866"},
        {874, "CP874"},     {932, "CP932"},
        {936, "GB18030"},   {949, "CP949"},
        {950, "CP950"},     {1250, "CP1250"},
        {1251, "CP1251"},   {1252, "CP1252"},
        {1253, "CP1253"},   {1254, "CP1254"},
        {1255, "CP1255"},   {1256, "CP1256"},
        {1257, "CP1257"},   {1258, "CP1258"},
        {1361, "JOHAB"},    {10000, "MACINTOSH"},
        {10001, "CP932"},   {10002, "CP950"},
        {10003, "CP949"},   {10007, "MAC-CYRILLIC"},
        {10008, "GB18030"}, {10029, "MAC-CENTRALEUROPE"},
        {65001, "UTF-8"},
    };
    return names;
}

}  // namespace

bool IsKnownCodePage(int codePage) { return IconvNames().count(codePage) > 0; }

namespace {

// 1252 stands in for anything unknown.
std::string IconvName(int codePage) {
    const auto it = IconvNames().find(codePage);
    // An unlisted number such as 1200 decodes as CP1252 instead of failing; IsKnownCodePage lets
    // callers tell the two apart.
    return it == IconvNames().end() ? "CP1252" : it->second;
}

IconvConverter& Decoder(int codePage) {
    thread_local std::map<int, std::unique_ptr<IconvConverter>> decoders;
    // operator[] inserts an empty slot the first time, so a converter is made only for the code
    // pages this thread actually decodes.
    auto& slot = decoders[codePage];
    if (!slot) {
        slot = std::make_unique<IconvConverter>("UTF-16LE", IconvName(codePage).c_str());
        // Both 936 and 10008 map to GB18030 and so get the lone-byte mapping. The mapped character
        // is given in the target encoding, UTF-16LE.
        if (IconvName(codePage) == "GB18030") slot->MapLoneByte(0x80, std::string("\xAC\x20", 2));  // 936's euro sign
    }
    return *slot;
}

}  // namespace

QString DecodeCodePage(int codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    // ASCII needs no conversion, and most RTF text runs are ASCII.
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // Latin-1 equals ASCII below 0x80, so an all-ASCII run such as "abc" never reaches iconv.
    if (ascii) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string utf16 =
        Decoder(codePage).Convert(bytes, std::string_view("\xFD\xFF", 2), IconvConverter::Input::Bytes);
    // utf16.size() / 2 counts 16-bit units: six bytes give three characters.
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size() / 2));
}

QByteArray UnicodeToCp936(QStringView text, bool* lossy) {
    thread_local IconvConverter encoder("CP936", "UTF-16LE");
    if (lossy) *lossy = false;
    // The view's UTF-16 units are handed over as raw bytes, two per unit, and read as UTF-16, so a
    // broken surrogate becomes a single "?".
    const std::string_view in(reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2);
    const std::string out = encoder.Convert(in, "?", IconvConverter::Input::Utf16, lossy);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString DecodeDocumentText(TextEncoding encoding, std::string_view bytes) {
    return DecodeCodePage(CodePageOf(encoding), bytes);
}

QByteArray EncodeDocumentText(TextEncoding encoding, QStringView text) {
    // The text is converted through UTF-8, so the result follows Utf8ToDocumentText's rules for
    // the encoding.
    return QByteArray::fromStdString(Utf8ToDocumentText(encoding, text.toUtf8().toStdString()));
}

// Charset 1 maps to kDefaultCodePage (936), as does 134; 136 gives 950, and the Mac charsets 77 to
// 89 give the 100xx code pages.
int CodePageOfCharset(int charset) {
    static const std::map<int, int> table = {
        {0, 1252},   {1, kDefaultCodePage},
        {2, 1252},   {77, 10000},
        {78, 10001}, {79, 10003},
        {80, 10008}, {81, 10002},
        {88, 10029}, {89, 10007},
        {128, 932},  {129, 949},
        {130, 1361}, {134, 936},
        {136, 950},  {161, 1253},
        {162, 1254}, {163, 1258},
        {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251},
        {222, 874},  {238, 1250},
        {255, 437},
    };
    const auto it = table.find(charset);
    // A charset not in the table, such as 3, gives -1 rather than a guessed code page.
    return it == table.end() ? -1 : it->second;
}

}  // namespace qbx
