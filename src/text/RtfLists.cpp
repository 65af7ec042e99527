/*
 * Turns list table entries into paragraph labels. AddList stores each list's levels with one
 * counter per level, and AddOverride maps an \ls number to a list id. Next resolves \ls through
 * that map, advances the level's counter and resets the deeper ones, then builds the label from
 * the level's text, writing each placeholder with FormatNumber. An unknown \ls, list or level
 * gives an empty label.
 */
#include "RtfLists.h"

namespace qbx {

void RtfListNumbering::AddList(int listId, std::vector<RtfListLevel> levels) {
    ListState& list = lists_[listId];
    list.counters.assign(levels.size(), 0);
    list.levels = std::move(levels);
}

void RtfListNumbering::AddOverride(int ls, int listId) { overrides_[ls] = listId; }

namespace {

QString Roman(int n) {
    static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
    // Outside 1..3999 the number stays in digits; 1994 goes m, cm, xc, iv to "mcmxciv".
    if (n <= 0 || n >= 4000) return QString::number(n);
    QString out;
    for (const auto& [value, letters] : parts)
        while (n >= value) {
            out += QLatin1String(letters);
            n -= value;
        }
    return out;
}

// a..z, then aa..zz, then aaa..: Word repeats the letter. Past thirty
// letters (a list may start at a million) the number shows in digits.
QString Letters(int n) {
    if (n <= 0 || n > 26 * 30) return QString::number(n);
    // 28 gives (27)/26+1 = 2 copies of letter 27%26 = 1, so "bb".
    return QString((n - 1) / 26 + 1, QChar(u'a' + (n - 1) % 26));
}

QString OrdinalSuffix(int n) {
    const int lastTwo = n % 100, last = n % 10;
    // 11 to 13 take "th" whatever their last digit: 112 gives "112th", 22 gives "22nd".
    if (lastTwo >= 11 && lastTwo <= 13) return QStringLiteral("th");
    return last == 1   ? QStringLiteral("st")
           : last == 2 ? QStringLiteral("nd")
           : last == 3 ? QStringLiteral("rd")
                       : QStringLiteral("th");
}

}  // namespace

QString RtfListNumbering::FormatNumber(int n, int format) {
    switch (format) {
    case RtfListLevel::UpperRoman:
        return Roman(n).toUpper();
    case RtfListLevel::LowerRoman:
        return Roman(n);
    case RtfListLevel::UpperLetter:
        return Letters(n).toUpper();
    case RtfListLevel::LowerLetter:
        return Letters(n);
    case RtfListLevel::Ordinal:
        return QString::number(n) + OrdinalSuffix(n);
    case RtfListLevel::DecimalZero:
        return n < 10 && n >= 0 ? QLatin1Char('0') + QString::number(n) : QString::number(n);
    case RtfListLevel::Bullet:
    case RtfListLevel::NoNumber:
        return {};
    default:
        return QString::number(n);
    }
}

QString RtfListNumbering::Next(int ls, int level) {
    const auto override = overrides_.find(ls);
    if (override == overrides_.end()) return {};
    const auto found = lists_.find(override->second);
    if (found == lists_.end()) return {};
    ListState& list = found->second;
    if (level < 0 || static_cast<size_t>(level) >= list.levels.size()) return {};

    const size_t here = static_cast<size_t>(level);
    // The first paragraph at a level takes startAt and later ones add 1. Deeper levels go back to
    // 0, so after 3, 3.1, 3.2 the next item shows 4 and its first sublevel shows 1 again.
    list.counters[here] = list.counters[here] == 0 ? list.levels[here].startAt : list.counters[here] + 1;
    for (size_t deeper = here + 1; deeper < list.counters.size(); ++deeper) list.counters[deeper] = 0;

    const RtfListLevel& shown = list.levels[here];
    QString label;
    for (QChar c : shown.text) {
        const size_t ref = c.unicode();
        // Units above 8 are literal text; 0..8 name the level whose number goes here, and a unit
        // naming a level the list lacks is dropped.
        if (ref > 8) {
            label += c;
            continue;
        }
        if (ref >= list.levels.size()) continue;
        // A level above that has not started shows its first number.
        const int n = list.counters[ref] == 0 ? list.levels[ref].startAt : list.counters[ref];
        // A legal level writes every number, its own and those above, in decimal, so an upper
        // roman parent shows "3", not "III".
        const int format = shown.legal ? int(RtfListLevel::Decimal) : list.levels[ref].format;
        label += FormatNumber(n, format);
    }
    if (label.isEmpty()) return {};
    // A level's text may repeat the numbers of all levels many times over;
    // a label is shown with every paragraph, so it stays short.
    label.truncate(kMaxLabel);
    // The follow character is added after truncation, so a cut label keeps it; follow 2 adds
    // nothing.
    if (shown.follow == 0) label += u'\t';
    if (shown.follow == 1) label += u' ';
    return label;
}

}  // namespace qbx
