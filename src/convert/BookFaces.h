// The faces a book's Chinese text is drawn in: the forms of the book's
// language (simplified or traditional), whatever locale the program runs in.
#pragma once

#include <QString>

#include "text/ChineseScript.h"
#include "text/TextEncoding.h"

class QTextDocument;

namespace qbx {

// "zh-TW" for a book shown in traditional characters (converted, or a Big5
// document shown as stored), "ja" for a Shift-JIS document shown as stored,
// else "zh-CN".
QString BookLanguage(ChineseScript script, TextEncoding encoding);

// Each run of CJK text in `doc` names the Noto CJK face of `language` first,
// then the Chinese ones, then the face for the hanzi none draws.
void PreferBookFaces(QTextDocument& doc, const QString& language);

}  // namespace qbx
