#include "ScriptFold.h"

#include <opencc/opencc.h>

#include <QHash>
#include <QList>
#include <algorithm>
#include <future>

#include "FindText.h"

namespace qbx {
namespace {

struct FoldTables {
    QHash<char32_t, char32_t> fold;                   // only characters that change
    QHash<char32_t, std::vector<char32_t>> variants;  // folded form -> every character folding to it
};

void AppendUtf8(std::string& out, char32_t c) {
    QString s = QString::fromUcs4(&c, 1);
    out += s.toStdString();
}

// The blocks of the first plane that hold Han characters and radicals. The
// extensions beyond it would cost seven times as long to read (a quarter of
// a second in every qbxtool run) for a few hundred rare pairs.
constexpr std::pair<char32_t, char32_t> kHanBlocks[] = {
    {0x2E80, 0x2FDF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}};

// Every Han character converted alone in one call (a line each, so no phrase
// spans two of them): about 28,000 characters in some 40 ms, once.
FoldTables Build() {
    FoldTables t;
    opencc_t handle = opencc_open("t2s.json");
    if (handle == reinterpret_cast<opencc_t>(-1)) return t;
    std::string in;
    std::vector<char32_t> chars;
    for (auto [first, last] : kHanBlocks)
        for (char32_t c = first; c <= last; ++c) {
            chars.push_back(c);
            AppendUtf8(in, c);
            in += '\n';
        }
    char* out = opencc_convert_utf8(handle, in.data(), in.size());
    if (out) {
        const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
        opencc_convert_utf8_free(out);
        for (size_t i = 0; i < chars.size() && i < static_cast<size_t>(lines.size()); ++i) {
            const QList<uint> converted = lines[static_cast<qsizetype>(i)].toUcs4();
            if (converted.size() != 1 || converted[0] == chars[i]) continue;
            const char32_t to = converted[0];
            if ((chars[i] > 0xFFFF) != (to > 0xFFFF)) continue;  // keeps lengths and positions
            t.fold.insert(chars[i], to);
        }
    }
    opencc_close(handle);
    // A chain (A to B, B to C) ends at its last form.
    for (auto it = t.fold.begin(); it != t.fold.end(); ++it)
        for (int hops = 0; hops < 4 && t.fold.contains(it.value()); ++hops) it.value() = t.fold.value(it.value());
    for (auto it = t.fold.cbegin(); it != t.fold.cend(); ++it) {
        std::vector<char32_t>& all = t.variants[it.value()];
        if (all.empty()) all.push_back(it.value());
        all.push_back(it.key());
    }
    for (auto& all : t.variants) std::sort(all.begin() + 1, all.end());
    return t;
}

// Built once, on a worker from WarmScriptFold or on first use.
const std::shared_future<FoldTables>& Future() {
    static const std::shared_future<FoldTables> future = std::async(std::launch::async, Build).share();
    return future;
}

const FoldTables& Tables() { return Future().get(); }

}  // namespace

void WarmScriptFold() { Future(); }

char32_t FoldScript(char32_t c) {
    if (c < 0x2E80) return c;
    return Tables().fold.value(c, c);
}

QString FoldScript(QStringView text) {
    QString out = text.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar ch = out[i];
        if (ch.unicode() < 0x2E80) continue;
        if (ch.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(ch, out[i + 1]);
            const char32_t f = FoldScript(c);
            if (f != c) {
                out[i] = QChar::highSurrogate(f);
                out[i + 1] = QChar::lowSurrogate(f);
            }
            ++i;
            continue;
        }
        const char32_t f = FoldScript(ch.unicode());
        if (f != ch.unicode()) out[i] = QChar(static_cast<char16_t>(f));
    }
    return out;
}

std::vector<char32_t> ScriptVariants(char32_t c) {
    const FoldTables& t = Tables();
    if (const char32_t simplified = FoldScript(c); simplified != c) return {c, simplified};
    const auto all = t.variants.constFind(c);
    if (all == t.variants.cend()) return {c};
    std::vector<char32_t> out{c};
    for (char32_t v : *all)
        if (v != c) out.push_back(v);
    return out;
}

bool HasScriptVariants(QStringView text) {
    for (char32_t c : text.toUcs4())
        if (c >= 0x2E80 && ScriptVariants(c).size() > 1) return true;
    return false;
}

namespace {

// Whether the typed `c` matches the shown `t`, given that both fold alike.
bool Matches(char32_t c, char32_t t) {
    const char32_t fc = FoldScript(c), ft = FoldScript(t);
    if (fc == c && ft == t) return true;  // no script involved: equal, or equal but for letter case
    return t == c || ft == c || fc == t;
}

// `shown` and `typed` fold to the same text: check each character pair.
bool SameInEitherScript(QStringView shown, QStringView typed) {
    const QList<uint> s = shown.toUcs4(), t = typed.toUcs4();
    if (s.size() != t.size()) return false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!Matches(t[i], s[i])) return false;
    return true;
}

}  // namespace

// Folded text finds the candidates (folding both sides is necessary for a
// match), and each is checked character by character.
qsizetype FindInEitherScript(QStringView text, QStringView needle, qsizetype from, int options) {
    if (needle.isEmpty() || from < 0 || from >= text.size()) return -1;
    return FindInEitherScript(text, FoldScript(text), needle, from, options);
}

qsizetype FindInEitherScript(QStringView text, QStringView shown, QStringView needle, qsizetype from, int options) {
    if (needle.isEmpty() || from < 0 || from >= text.size()) return -1;
    const QString typed = FoldScript(needle);
    for (qsizetype at = from; at < text.size(); ++at) {
        at = FindText(shown, typed, at, shown.size() - at, options);
        if (at < 0) return -1;
        if (SameInEitherScript(text.mid(at, needle.size()), needle)) return at;
    }
    return -1;
}

}  // namespace qbx
