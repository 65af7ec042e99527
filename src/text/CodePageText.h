// Code pages <-> QString through iconv, whole buffers at a time. Bytes that do
// not decode become U+FFFD; characters a code page lacks become "?".
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

#include "TextEncoding.h"

namespace qbx {

constexpr int kDefaultCodePage = 936;

// Code page 936 is read as GB18030, its superset, with its lone 0x80 as the
// euro sign: documents' four-byte characters (rare names) come out right.
QString DecodeCodePage(int codePage, std::string_view bytes);
inline QString Cp936ToUnicode(std::string_view bytes) { return DecodeCodePage(936, bytes); }
inline QString Cp936ToUnicode(const QByteArray& bytes) {
    return DecodeCodePage(936, {bytes.data(), size_t(bytes.size())});
}

// Strict code page 936, as RTF written with \ansicpg936 needs it; `lossy`
// (when given) tells whether some character became "?".
QByteArray UnicodeToCp936(QStringView text, bool* lossy = nullptr);
// A document's text (titles, properties, plain bodies, attachment names) in
// its encoding.
QString DecodeDocumentText(TextEncoding encoding, std::string_view bytes);
// Text as a document stores it, to compare with its bytes (a title search,
// a password); GB18030 keeps the euro sign as code page 936's 0x80.
QByteArray EncodeDocumentText(TextEncoding encoding, QStringView text);

// Whether iconv is asked for this code page by its own name.
bool IsKnownCodePage(int codePage);

// The code page of an RTF \fcharset; -1 for a charset we do not know.
int CodePageOfCharset(int charset);

}  // namespace qbx
