// Matching across the two Chinese scripts, one character at a time through
// OpenCC's character table. A typed character matches itself, its simplified
// form, and, when it is simplified, every traditional character it stands
// for: 图书馆 finds 圖書館 and the reverse; 发 finds 发, 發 and 髮; 髮 finds
// 髮 and 发 but not 發. Folding keeps the text's length: the characters of
// the first plane are folded, and one whose other form lies in another plane
// (a few rare ones of extension A) is left as it is.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace qbx {

// Starts reading OpenCC's table on a worker (some 40 ms), so the
// first search or filter does not wait for it.
void WarmScriptFold();

// The simplified form of one character (itself when it has none).
char32_t FoldScript(char32_t c);
// `text` with every character folded; same length, same positions.
QString FoldScript(QStringView text);
// The characters a typed `c` matches, `c` first: 发 gives 发 發 髮, 髮 gives 髮 发.
std::vector<char32_t> ScriptVariants(char32_t c);
// Whether some character of `text` has a form in the other script, that is
// whether folding can make a difference to matching it.
bool HasScriptVariants(QStringView text);

// Where `needle` occurs in `text` from `from` on, in either script and, unless
// `options` asks otherwise (FindOption), in any letter case; or -1. A match
// in the other script has the same position and length as the text shown.
qsizetype FindInEitherScript(QStringView text, QStringView needle, qsizetype from = 0, int options = 0);
// The same for many searches in one text, given `folded` = FoldScript(text).
qsizetype FindInEitherScript(QStringView text, QStringView folded, QStringView needle, qsizetype from, int options = 0);

}  // namespace qbx
