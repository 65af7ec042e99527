#include "BookFaces.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

#include "FormatRuns.h"
#include "text/TextShaping.h"

namespace qbx {

QString BookLanguage(ChineseScript script, TextEncoding encoding) {
    if (script == ChineseScript::Traditional) return QStringLiteral("zh-TW");
    if (script == ChineseScript::Simplified) return QStringLiteral("zh-CN");
    switch (encoding) {
    case TextEncoding::Big5:
        return QStringLiteral("zh-TW");
    case TextEncoding::ShiftJis:
        return QStringLiteral("ja");
    default:
        return QStringLiteral("zh-CN");
    }
}

// Han characters take the forms of the book's language, not the fallback of
// the locale (under LANG=C a Japanese face, with other forms of 门 直 骨 令
// 写 and a centred "："): its Noto CJK face, then the other Chinese one, then
// a face for the hanzi neither draws (most of Extension B). Each run of CJK
// text names them itself (after its own face, if it has one): Qt keeps one
// fallback list per first family, and a Latin face keeps Latin text, whose
// digits a CJK face shapes into glyphs no character maps to.
void PreferBookFaces(QTextDocument& doc, const QString& language) {
    const QString simplified = QStringLiteral("Noto Sans CJK SC"), traditional = QStringLiteral("Noto Sans CJK TC");
    QStringList faces = language == QLatin1String("zh-TW") ? QStringList{traditional, simplified}
                                                           : QStringList{simplified, traditional};
    if (language == QLatin1String("ja")) faces.prepend(QStringLiteral("Noto Sans CJK JP"));
    faces << HanFallbackFace();
    QFont font = doc.defaultFont();
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans")} + faces);
    doc.setDefaultFont(font);
    std::vector<FormatRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) continue;
            QStringList families = f.charFormat().fontFamilies().toStringList();
            for (const QString& face : faces)
                if (!families.contains(face)) families << face;
            const QString text = f.text();
            for (qsizetype i = 0; i < text.size();) {
                // CJK text: the radicals' block and all above it (surrogates too).
                auto cjk = [&](qsizetype at) { return text[at].unicode() >= 0x2E80; };
                if (!cjk(i)) {
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < text.size() && cjk(end)) ++end;
                QTextCharFormat format;
                format.setFontFamilies(families);
                runs.push_back({f.position() + int(i), int(end - i), format});
                i = end;
            }
        }
    MergeFormats(doc, runs);  // one edit: the layout hears of the change once, not once a run
}

}  // namespace qbx
