/*
 * Guesses a short title for a node record from the start of its content. GuessTitle reads at most
 * the first kHeadBytes of the record's body through BodyStream and takes RtfFirstLine when it
 * begins with "{\rtf", TextFirstLine otherwise; when that yields nothing it tries each .htm or
 * .html attachment with HtmlTitle. Every result passes through Tidy, so it is trimmed and capped
 * at kMaxTitle bytes. A QbxError on any source just moves on to the next, and an empty string
 * means no title was found.
 */
#include "RescueTitle.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "BodyStream.h"
#include "QbxError.h"

namespace qbx {
namespace {

// RtfFirstLine also stops gathering once its raw line reaches four times this.
constexpr size_t kMaxTitle = 80;
constexpr size_t kHeadBytes = 8 * 1024;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Trimmed and cut to kMaxTitle bytes without splitting a double-byte character.
std::string Tidy(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    s = s.substr(b, e - b);
    size_t cut = 0;
    while (cut < s.size()) {
        // A byte at 0x80 or above is taken as the lead of a two-byte character, so the pair is
        // kept or dropped together: after 79 single bytes, a lead byte gives 79 + 2 > 80 and the
        // title ends at 79 bytes.
        const size_t step = static_cast<uint8_t>(s[cut]) >= 0x80 ? 2 : 1;
        if (cut + step > kMaxTitle) break;
        cut += step;
    }
    // A lone lead byte as the last byte can push `cut` one past the end, hence the min.
    s.resize(std::min(cut, s.size()));
    return s;
}

// Groups whose text is not part of the body's text.
bool SkippedDestination(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kSkipped = {
        "fonttbl", "colortbl", "stylesheet", "info",      "pict",      "header",
        "footer",  "object",   "listtable",  "themedata", "generator", "listoverridetable"};
    return std::find(kSkipped.begin(), kSkipped.end(), word) != kSkipped.end();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

Bytes Head(BodyStream& stream) { return stream.AtEnd() ? Bytes{} : stream.Next(kHeadBytes); }

std::string_view View(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

}  // namespace

std::string RtfFirstLine(std::string_view rtf) {
    std::string line;
    int depth = 0;
    // -1 means no group is being skipped.
    int skipBelow = -1;  // inside a skipped group while depth > skipBelow
    size_t i = 0;
    auto done = [&] { return !Tidy(line).empty(); };
    while (i < rtf.size() && line.size() < 4 * kMaxTitle) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            ++i;
            // A group opening with "\*" is skipped whole, from the depth outside it.
            if (skipBelow < 0 && rtf.substr(i, 2) == "\\*") skipBelow = depth - 1;
            continue;
        }
        if (c == '}') {
            --depth;
            ++i;
            // Closing back to the depth recorded in skipBelow ends the skip.
            if (skipBelow >= 0 && depth <= skipBelow) skipBelow = -1;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (skipBelow < 0) line += c;
            ++i;
            continue;
        }
        // A control word, symbol or escaped byte.
        ++i;
        if (i >= rtf.size()) break;
        const char d = rtf[i];
        // "\'hh" adds the byte the two hex digits give; without two valid digits it falls through
        // as a control symbol.
        if (d == '\'' && i + 2 < rtf.size() + 0 && HexValue(rtf[i + 1]) >= 0 && HexValue(rtf[i + 2]) >= 0) {
            if (skipBelow < 0) line += static_cast<char>(HexValue(rtf[i + 1]) * 16 + HexValue(rtf[i + 2]));
            i += 3;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(d))) {
            // Other control symbols add nothing, except escaped backslashes and braces, which stay
            // as literal characters.
            if (skipBelow < 0 && (d == '\\' || d == '{' || d == '}')) line += d;
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
        const std::string_view word = rtf.substr(start, i - start);
        // A numeric parameter with an optional minus sign is passed over, then one delimiting
        // space.
        if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
            ++i;
            while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) ++i;
        }
        if (i < rtf.size() && rtf[i] == ' ') ++i;
        // A destination word skips the rest of the group it stands in, since skipBelow is the
        // depth outside that group.
        if (skipBelow < 0 && SkippedDestination(word)) skipBelow = depth - 1;
        if (skipBelow >= 0) continue;
        // A break ends the title only when the line already holds visible text; otherwise the line
        // starts over, so leading empty paragraphs are passed by.
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            if (done()) break;
            line.clear();
        } else if (word == "tab") {
            line += ' ';
        }
    }
    return Tidy(line);
}

std::string TextFirstLine(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::string line = Tidy(std::string(text.substr(at, end - at)));
        if (!line.empty()) return line;
        // Skipping one character of a "\r\n" pair leaves an empty line next round, which is
        // trimmed away and passed by.
        at = end + 1;
    }
    return {};
}

std::string HtmlTitle(std::string_view html) {
    std::string lower(html);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    const size_t open = lower.find("<title");
    if (open == std::string::npos) return {};
    const size_t start = lower.find('>', open);
    if (start == std::string::npos) return {};
    const size_t end = lower.find("</title", start);
    // With no closing tag the title runs to the end of the given text; whitespace becomes spaces
    // so it stays on one line.
    std::string title(html.substr(start + 1, (end == std::string::npos ? html.size() : end) - start - 1));
    std::replace_if(title.begin(), title.end(), IsSpace, ' ');
    return Tidy(title);
}

std::string GuessTitle(const QbxDocument& document, const NodeRecord& record) {
    try {
        // Only records flagged as holding body content are read for a body title.
        if (record.ContentFlag == kContentBody) {
            BodyStream stream(document, record);
            const Bytes head = Head(stream);
            const std::string_view text = View(head);
            std::string title = text.starts_with("{\\rtf") ? RtfFirstLine(text) : TextFirstLine(text);
            if (!title.empty()) return title;
        }
    } catch (const QbxError&) {  // what is left of the body gives no title
    }
    // An AttachPos of 0 means the record has no attachment table.
    if (record.AttachPos == 0) return {};
    try {
        for (const AttachmentEntry& item : document.ReadAttachments(record.AttachPos)) {
            std::string ext = item.Extension;
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
            // The extension is compared lowercased and with its dot.
            if (ext != ".htm" && ext != ".html") continue;
            try {
                BodyStream stream(document, item);
                std::string title = HtmlTitle(View(Head(stream)));
                if (!title.empty()) return title;
            } catch (const QbxError&) {
            }
        }
    } catch (const QbxError&) {
    }
    return {};
}

}  // namespace qbx
