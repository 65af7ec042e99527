// The shown text: bytes decoded in their font's code page, characters,
// runs handed to the sink and the paragraphs they make.
#include "RtfParser.h"

#include "CodePageText.h"

namespace qbx::rtf {

const RtfFont* Parser::CurrentFont() const {
    const int font = top_.chr.font >= 0 ? top_.chr.font : tables_.defaultFont;
    const auto it = tables_.fonts.find(font);
    return it == tables_.fonts.end() ? nullptr : &it->second;
}

int Parser::CodePage() const {
    const RtfFont* font = CurrentFont();
    return font && font->codePage > 0 ? font->codePage : documentCodePage_;
}

SymbolFont Parser::CurrentSymbolFont() const {
    const RtfFont* font = CurrentFont();
    return font ? font->symbol : SymbolFont::None;
}

// A run remembers how its bytes decode when it starts: every font change flushes it.
void Parser::StartRun() {
    runCodePage_ = CodePage();
    runSymbol_ = CurrentSymbolFont();
}

void Parser::AppendByte(uint8_t b) {
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    switch (top_.dest) {
    case Dest::Text:
        if (stack_.empty() || b == 0) return;
        if (runBytes_.empty()) StartRun();
        runBytes_.push_back(static_cast<char>(b));
        break;
    case Dest::FontTable:
        if (b == ';') {
            EndFontEntry();
        } else {
            entryBytes_.push_back(static_cast<char>(b));
        }
        break;
    case Dest::ColorTable:
        if (b == ';') {
            tables_.colors.push_back(entrySet_ ? std::optional<uint32_t>(color_) : std::nullopt);
            color_ = 0;
            entrySet_ = false;
        }
        break;
    case Dest::Picture: {
        const int v = HexValue(b);
        if (v < 0) break;
        if (nibble_ < 0) {
            nibble_ = v;
        } else {
            picture_.data.append(static_cast<char>(nibble_ << 4 | v));
            nibble_ = -1;
        }
        break;
    }
    case Dest::FieldInstruction:
        fieldInstruction_.push_back(static_cast<char>(b));
        break;
    case Dest::LevelText:
        levelUnits_.push_back(b < 0x20 ? char16_t(b) : char16_t(kLevelByte + b));
        break;
    case Dest::Skip:
    case Dest::ListTable:
    case Dest::ListLevel:
        break;
    }
}

// A run of ordinary bytes and \'hh escapes of shown text, taken in one
// go: most of a Chinese body is escapes. False when it took nothing.
bool Parser::TextRun() {
    if (top_.dest != Dest::Text || skipCount_ != 0 || stack_.empty()) return false;
    const size_t start = pos_;
    {
        if (runBytes_.empty()) StartRun();
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '\\') {
                if (pos_ + 3 >= in_.size() || in_[pos_ + 1] != '\'') break;
                const int hi = HexValue(static_cast<uint8_t>(in_[pos_ + 2]));
                const int lo = HexValue(static_cast<uint8_t>(in_[pos_ + 3]));
                if (hi < 0 || lo < 0) break;
                runBytes_.push_back(static_cast<char>(hi << 4 | lo));
                pos_ += 4;
                continue;
            }
            if (c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0') break;
            runBytes_.push_back(c);
            ++pos_;
        }
    }
    return pos_ > start;
}

void Parser::AppendChar(char16_t ch) {
    if (skipCount_ > 0) {
        --skipCount_;
        return;
    }
    if (!Shown()) return;
    DecodeRun();
    runText_.append(QChar(ch));
}

void Parser::DecodeRun() {
    if (runBytes_.empty()) return;
    runText_ += runSymbol_ != SymbolFont::None ? DecodeSymbolFont(runSymbol_, runBytes_)
                                               : DecodeCodePage(runCodePage_, runBytes_);
    runBytes_.clear();
}

// Every format change and group end flushes first, so the run pending
// here always has the formats of the current group.
void Parser::FlushText() {
    DecodeRun();
    if (runText_.isEmpty()) return;
    BeginContent(top_.chr, top_.para);
    sink_.Text(runText_, top_.chr, top_.para);
    runText_.clear();
}

// The first thing a paragraph shows. A list paragraph without its own
// \listtext gets its number from the list table here.
void Parser::BeginContent(const RtfCharFormat& chr, const RtfParaFormat& para) {
    if (paraOpen_) return;
    paraOpen_ = true;
    if (para.list <= 0 || listTextSeen_) return;
    const QString label = lists_.Next(para.list, para.listLevel);
    if (!label.isEmpty()) sink_.Text(label, chr, para);
}

void Parser::EndParagraph(const RtfParaFormat& para) {
    sink_.ParagraphEnd(para);
    ParagraphClosed();
}

void Parser::ParagraphClosed() {
    paraOpen_ = false;
    listTextSeen_ = false;
}

}  // namespace qbx::rtf
