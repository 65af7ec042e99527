// A run of letters with nowhere to break goes into a document with an
// invisible break every thousand letters: Qt's line breaking takes time that
// grows with the square of such a run (a million letters froze the window).
#include "text/LongWords.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <memory>

#include "text/ContentLoader.h"
#include "text/ProgressiveLoader.h"

namespace qbx {
namespace {

constexpr QChar kBreak(0x200B);

// The longest run of characters between break opportunities in `text`.
qsizetype LongestRun(const QString& text) {
    qsizetype longest = 0, run = 0;
    for (QChar c : text) {
        run = c.isSpace() || c == kBreak ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(LongWordsTest, OnlyLongRunsOfLettersGetABreak) {
    const QString han(3000, QChar(0x4E2D));
    QString pairs;  // characters outside the basic plane, two code units each
    for (int i = 0; i < 1500; ++i) pairs += QString::fromUcs4(U"\U0001D400");
    const struct {
        const char* name;
        QString text;
        int breaks;
    } cases[] = {
        {"999 letters", QString(999, 'a'), 0},   {"1000 letters", QString(1000, 'a'), 1},
        {"2500 letters", QString(2500, 'a'), 2}, {"words with blanks", QString("word ").repeated(2000), 0},
        {"Chinese without blanks", han, 0},      {"letters outside the basic plane", pairs, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = LongWordBreaker().Apply(c.text);
        EXPECT_EQ(out.count(kBreak), c.breaks);
        QString without = out;
        without.remove(kBreak);
        EXPECT_EQ(without, c.text);  // nothing else changes
        for (qsizetype i = 0; i + 1 < out.size(); ++i)
            EXPECT_FALSE(out[i].isHighSurrogate() && out[i + 1] == kBreak) << "a pair split at " << i;
    }
    LongWordBreaker across;  // a run goes on from one piece to the next
    EXPECT_EQ(across.Apply(QString(600, 'a')).count(kBreak), 0);
    EXPECT_EQ(across.Apply(QString(600, 'a')).count(kBreak), 1);
}

TEST(LongWordsTest, ADocumentNeverHoldsALongRun) {
    const std::string word(200000, 'a');
    const std::string rtf = "{\\rtf1 " + word + "\\par}";
    for (const std::string& body : {word, rtf}) {
        SCOPED_TRACE(body.substr(0, 7));
        QTextDocument whole;
        LoadBody(whole, body, TextEncoding::Gb18030);
        EXPECT_LE(LongestRun(whole.toPlainText()), LongWordBreaker::kLongWord);
        QTextDocument pieces;
        ProgressiveLoader loader;
        loader.Start(&pieces, body, TextEncoding::Gb18030);
        loader.Finish();
        EXPECT_LE(LongestRun(pieces.toPlainText()), LongWordBreaker::kLongWord);
        EXPECT_EQ(pieces.toPlainText().count(u'a'), qsizetype(word.size()));
    }
}

}  // namespace
}  // namespace qbx
