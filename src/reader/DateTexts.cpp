/*
 * Formats stored OLE date values in the program's locale; OleDateToParts splits them, and a value
 * it cannot split gives an empty string.
 */
#include "DateTexts.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "document/QbxText.h"

namespace qbx {

QString DateText(double oleDate) {
    const auto p = OleDateToParts(oleDate);
    if (!p) return {};
    return QLocale().toString(QDate(p->year, p->month, p->day), QLocale::ShortFormat);
}

// The locale's long time format without its time-zone name: stored times
// have no zone.
QString LongTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        // A quote toggles literal text, so a quoted 't' is kept and only unquoted 't' zone fields
        // go.
        if (!quoted && c == u't') continue;
        out += c;
    }
    // Collapses the blank the dropped zone leaves: "HH:mm:ss t" gives "HH:mm:ss".
    return out.simplified();
}

QString DateTimeText(double oleDate) {
    const auto p = OleDateToParts(oleDate);
    if (!p) return {};
    QString text = DateText(oleDate);
    if (p->hour || p->minute || p->second)
        text += u' ' + QLocale().toString(QTime(p->hour, p->minute, p->second), LongTimeFormatWithoutZone(QLocale()));
    return text;
}

}  // namespace qbx
