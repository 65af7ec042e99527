/*
 * Loads a body into a QTextDocument by the RTF-or-plain rule and then marks its links. It also
 * turns a document's shown text into code page 936 with CR LF line ends for saving.
 */
#include "ContentLoader.h"

#include "BodyText.h"
#include "CodePageText.h"
#include "LinkDetection.h"
#include "LongWords.h"
#include "RtfDocument.h"

namespace qbx {

BodyKind LoadBody(QTextDocument& doc, std::string_view body, TextEncoding encoding) {
    BodyKind kind = BodyKind::Plain;
    if (LooksLikeRtf(body)) {
        LoadRtf(doc, body, CodePageOf(encoding));
        kind = BodyKind::Rtf;
    } else {
        doc.clear();
        // Long unbroken runs get zero-width spaces before layout. A fresh breaker starts each body
        // with a run of zero.
        doc.setPlainText(LongWordBreaker().Apply(PlainBodyText(body, encoding)));
    }
    DetectLinks(doc);
    return kind;
}

QString DisplayedText(const QTextDocument& doc) { return doc.toPlainText(); }

QByteArray PlainTextForSaving(const QTextDocument& doc, bool* lossy) {
    QString text = DisplayedText(doc);
    // Embedded objects are dropped from saved plain text.
    text.replace(QChar::ObjectReplacementCharacter, QString());
    text.replace(u'\n', QStringLiteral("\r\n"));
    return UnicodeToCp936(text, lossy);
}

}  // namespace qbx
