// How the program's text is shaped and which face draws the rarest hanzi.
#pragma once

#include <QString>

namespace qbx {

// Qt leaves the language of the text it shapes to HarfBuzz, which takes the
// start-up locale's: under zh_CN a CJK face then draws traditional hanzi in
// simplified forms, under ja_JP in Japanese ones, by glyphs no character maps
// to (a PDF loses their text). Call before the application object sets the
// locale, so that every face draws its own forms; the interface's language
// is chosen from the program's settings and is not touched.
void KeepShapingLanguageNeutral();

// The face that draws the hanzi beyond the CJK faces (Extension B and the
// later ones): the last of the families Han text asks for.
inline QString HanFallbackFace() { return QStringLiteral("HanaMinB"); }

}  // namespace qbx
