// Numbers for list paragraphs that carry only \ls and \ilvl, as Word shows
// them: the list table says how each level looks ("1.", "a)", "1.1", a
// bullet), the override table which list an \ls means.
#pragma once

#include <QString>
#include <map>
#include <vector>

namespace qbx {

struct RtfListLevel {
    enum Format {
        Decimal = 0,
        UpperRoman = 1,
        LowerRoman = 2,
        UpperLetter = 3,
        LowerLetter = 4,
        Ordinal = 5,
        DecimalZero = 22,
        Bullet = 23,
        NoNumber = 255
    };
    int format = Decimal;
    int startAt = 1;
    int follow = 0;      // after the number: 0 a tab, 1 a space, 2 nothing
    bool legal = false;  // every number of the label in decimal
    // What the level shows; U+0000..U+0008 stand for the numbers of levels 1..9.
    QString text;
};

class RtfListNumbering {
public:
    void AddList(int listId, std::vector<RtfListLevel> levels);
    void AddOverride(int ls, int listId);

    // The label of the next paragraph of list `ls` at `level`, with what
    // follows it; empty when the tables do not define it.
    QString Next(int ls, int level);

    // `n` written in a level's format.
    static QString FormatNumber(int n, int format);
    static constexpr qsizetype kMaxLabel = 100;  // characters

private:
    struct ListState {
        std::vector<RtfListLevel> levels;
        std::vector<int> counters;  // 0: the level has not started
    };
    std::map<int, ListState> lists_;  // by \listid
    std::map<int, int> overrides_;    // \ls -> \listid
};

}  // namespace qbx
