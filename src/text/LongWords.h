// A "word" of thousands of letters with nowhere to break it (a pasted blob of
// base64, or a hostile body of one letter repeated) costs Qt's line breaking
// time that grows with its square: a million letters took 18 s to lay out
// and froze the window. Text that goes into a laid-out document gets an
// invisible break opportunity, a zero-width space, after every kLongWord
// letters of such a run. Blanks and Chinese characters break a run, so real
// text never gets one.
#pragma once

#include <QString>
#include <QStringView>

namespace qbx {

class LongWordBreaker {
public:
    static constexpr int kLongWord = 1000;
    // `text` with a zero-width space wherever a run reaches kLongWord; a run
    // goes on across calls until a blank or Reset().
    QString Apply(QStringView text);
    void Reset() { run_ = 0; }

private:
    int run_ = 0;
};

}  // namespace qbx
