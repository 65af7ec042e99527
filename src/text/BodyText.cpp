/*
 * Decides from a body's first five bytes whether it is RTF and turns it into the text the view
 * shows. RTF goes to the RTF reader with the encoding's code page; anything else is decoded and
 * its line ends made "\n".
 */
#include "BodyText.h"

#include "CodePageText.h"
#include "RtfReader.h"

namespace qbx {

bool LooksLikeRtf(std::string_view body) { return body.substr(0, 5) == "{\\rtf"; }

QString PlainBodyText(std::string_view body, TextEncoding encoding) {
    QString text = DecodeDocumentText(encoding, body);
    if (body.find('\r') == std::string_view::npos) return text;
    // CR LF and lone CR become LF, in place.
    qsizetype out = 0;
    const qsizetype n = text.size();
    QChar* d = text.data();
    // The loop compacts in place because out never passes i: the six characters "a\r\nb\rc" become
    // the five "a\nb\nc".
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == u'\r') {
            d[out++] = u'\n';
            if (i + 1 < n && d[i + 1] == u'\n') ++i;
        } else {
            d[out++] = d[i];
        }
    }
    text.truncate(out);
    return text;
}

QString BodyDisplayedText(std::string_view body, TextEncoding encoding) {
    return LooksLikeRtf(body) ? RtfDisplayedText(body, CodePageOf(encoding)) : PlainBodyText(body, encoding);
}

}  // namespace qbx
