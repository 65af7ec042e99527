// The recycle bin's shown name where no language table is loaded (qbxtool).
// The window takes the name from its language table, whose first choice
// follows the locale the same way: simplified Chinese in China, English
// elsewhere.
#pragma once

#include <QLocale>
#include <QString>

namespace qbx {

// Whether the program starts in simplified Chinese in this locale.
bool StartsInChinese(const QLocale& locale);
// "回收站" or "Recycle Bin", by the locale.
QString RecycleBinName(const QLocale& locale = QLocale::system());

}  // namespace qbx
