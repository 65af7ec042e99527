/*
 * Picks the bin's shown name from the locale: the Chinese name only for Chinese in China.
 */
#include "RecycleBinName.h"

namespace qbx {

bool StartsInChinese(const QLocale& locale) {
    return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China;
}

QString RecycleBinName(const QLocale& locale) {
    return StartsInChinese(locale) ? QStringLiteral("回收站") : QStringLiteral("Recycle Bin");
}

}  // namespace qbx
