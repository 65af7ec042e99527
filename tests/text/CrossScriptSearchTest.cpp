// One search across both Chinese scripts: every kind finds the text typed in
// either script in a document stored in either, and says which hits only the
// other script found; checked against a scan character by character.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "document/DocumentSession.h"
#include "support/QbxWriter.h"
#include "text/ChineseScript.h"
#include "text/ScriptFold.h"
#include "text/TextSearch.h"

namespace qbx {
namespace {

using namespace testing;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The same four articles, stored traditional in Big5 or simplified in GBK.
std::string Articles(const QTemporaryDir& dir, bool traditional) {
    auto t = [&](const char* big5Text, const char* gbkText) { return traditional ? Big5(big5Text) : Gbk(gbkText); };
    WDocument doc;
    doc.nodes = {
        {.title = t("圖書館", "图书馆"), .body = t("歡迎來到圖書館", "欢迎来到图书馆"), .keyword = t("圖書", "图书")},
        {.title = t("頭髮", "头发"), .body = t("洗頭髮", "洗头发"), .keyword = t("理髮", "理发")},
        {.title = t("發展", "发展"),
         .contentFormat = 3,
         .body = t("經濟發展", "经济发展"),
         .keyword = t("發展", "发展")},
        {.title = "Library 2024", .body = "The MOON library", .keyword = "Moon"},
    };
    const std::string path = dir.filePath(traditional ? "big5.qbx" : "gbk.qbx").toStdString();
    WriteFile(path, BuildDocument(doc));
    return path;
}

struct Hit {
    int node;
    bool other;
    bool operator==(const Hit&) const = default;
};

std::vector<Hit> Search(const DocumentSession& s, SearchKind kind, const QString& text) {
    std::vector<Hit> out;
    for (const SearchHit& h :
         RunSearch(s.Document(), s.Catalog(), {.kind = kind, .text = text, .encoding = s.Encoding()}))
        out.push_back({h.node, h.otherForm});
    return out;
}

TEST(CrossScriptSearchTest, EveryKindFindsBothScripts) {
    QTemporaryDir dir;
    const TextEncoding big5 = TextEncoding::Big5, gbk = TextEncoding::Gb18030;
    const struct {
        TextEncoding encoding;
        SearchKind kind;
        const char* text;
        std::vector<Hit> hits;
    } cases[] = {
        // A simplified query in a traditional document shown as stored, and the reverse.
        {big5, SearchKind::Title, "图书馆", {{0, true}}},
        {big5, SearchKind::Title, "圖書館", {{0, false}}},
        {gbk, SearchKind::Title, "圖書館", {{0, true}}},
        {gbk, SearchKind::Title, "图书馆", {{0, false}}},
        {big5, SearchKind::FullText, "图书馆", {{0, true}}},
        {gbk, SearchKind::FullText, "圖書館", {{0, true}}},
        {big5, SearchKind::Keyword, "图书", {{0, true}}},
        {gbk, SearchKind::Keyword, "圖書", {{0, true}}},
        // Mixed: one character as stored, one in the other script.
        {big5, SearchKind::Title, "图書", {{0, true}}},
        {big5, SearchKind::FullText, "经濟", {{2, true}}},
        // One simplified character for two traditional ones: 发 is 發 and 髮.
        {big5, SearchKind::Title, "发", {{1, true}, {2, true}}},
        {big5, SearchKind::FullText, "发", {{1, true}, {2, true}}},
        {big5, SearchKind::Keyword, "发", {{1, true}, {2, true}}},
        {big5, SearchKind::Title, "髮", {{1, false}}},  // hair is not development
        {big5, SearchKind::Title, "發", {{2, false}}},
        {gbk, SearchKind::Title, "髮", {{1, true}, {2, true}}},  // 发 stands for both
        {gbk, SearchKind::FullText, "頭髮", {{1, true}}},
        // ASCII as before: letter case folded, no script involved.
        {big5, SearchKind::Title, "LIBRARY", {{3, false}}},
        {gbk, SearchKind::FullText, "moon", {{3, false}}},
        {big5, SearchKind::Keyword, "MOON", {{3, false}}},
        {big5, SearchKind::Title, "2025", {}},
        {gbk, SearchKind::FullText, "馆 2024", {}},
    };
    const std::string big5Path = Articles(dir, true), gbkPath = Articles(dir, false);
    for (const auto& c : cases) {
        auto opening = DocumentSession::Open(c.encoding == big5 ? big5Path : gbkPath, 0);
        ASSERT_TRUE(opening.session);
        opening.session->SetEncoding(c.encoding);
        EXPECT_EQ(Search(*opening.session, c.kind, U(c.text)), c.hits)
            << c.text << " kind " << static_cast<int>(c.kind) << (c.encoding == big5 ? " big5" : " gbk");
    }
}

// The rule a scan applies: a typed character matches itself, its simplified
// form, or a character whose simplified form it is; each found by OpenCC
// converting that character alone.
bool ScanMatches(const QString& text, const QString& typed) {
    auto simplified = [](QChar c) { return ConvertScript(ChineseScript::Simplified, QString(c)); };
    for (qsizetype at = 0; at + typed.size() <= text.size(); ++at) {
        bool all = true;
        for (qsizetype i = 0; i < typed.size() && all; ++i) {
            const QChar t = text[at + i], c = typed[i];
            all = t.toCaseFolded() == c.toCaseFolded() || simplified(t) == QString(c) || simplified(c) == QString(t);
        }
        if (all) return true;
    }
    return false;
}

// Titles drawn at random from characters of both scripts, searched in both
// encodings, against the scan.
TEST(CrossScriptSearchTest, HitSetsMatchAScan) {
    QTemporaryDir dir;
    const char* pieces[] = {"图", "圖", "书", "書", "馆", "館", "发", "發", "髮", "头", "頭", "a", "B", " "};
    const char* bigPieces[] = {"圖", "書", "館", "發", "髮", "頭", "a", "B", " "};  // what Big5 holds
    std::mt19937 random(7);
    for (bool traditional : {false, true}) {
        WDocument doc;
        QStringList titles;
        for (int i = 0; i < 300; ++i) {
            std::string title;
            const int n = 1 + static_cast<int>(random() % 5);
            for (int k = 0; k < n; ++k)
                title +=
                    traditional ? bigPieces[random() % std::size(bigPieces)] : pieces[random() % std::size(pieces)];
            titles << U(title.c_str());
            doc.nodes.push_back(
                {.title = traditional ? Big5(title) : Gbk(title), .body = traditional ? Big5(title) : Gbk(title)});
        }
        const std::string path = dir.filePath(QString::number(traditional)).toStdString();
        WriteFile(path, BuildDocument(doc));
        auto opening = DocumentSession::Open(path, 0);
        ASSERT_TRUE(opening.session);
        opening.session->SetEncoding(traditional ? TextEncoding::Big5 : TextEncoding::Gb18030);
        for (const char* query : {"图书", "圖書", "发", "髮", "發", "头发", "頭髮", "书馆", "b", "A 图", "館a"}) {
            std::vector<Hit> expected;
            for (int i = 0; i < titles.size(); ++i)
                if (ScanMatches(titles[i], U(query)))
                    expected.push_back({i, !titles[i].contains(U(query), Qt::CaseInsensitive)});
            EXPECT_EQ(Search(*opening.session, SearchKind::Title, U(query)), expected) << query << " " << traditional;
            EXPECT_EQ(Search(*opening.session, SearchKind::FullText, U(query)), expected)
                << query << " " << traditional;
        }
    }
}

TEST(CrossScriptSearchTest, TheMatchShownIsWhereTheOtherScriptStands) {
    const struct {
        const char* text;
        const char* typed;
        qsizetype at;
    } cases[] = {
        {"欢迎来到圖書館", "图书馆", 4}, {"洗頭髮 發展", "发展", 4}, {"洗頭髮 發展", "髮展", -1},
        {"𠀀 圖書", "图书", 3},          {"Moon 图书", "MOON", 0},   {"頭髮", "", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindInEitherScript(U(c.text), U(c.typed)), c.at) << c.text << " " << c.typed;
}

}  // namespace
}  // namespace qbx
