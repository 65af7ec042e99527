#include "RtfReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "CodePageText.h"
#include "RtfCellLimit.h"
#include "RtfControlWords.h"
#include "RtfLists.h"

namespace qbx {

std::optional<uint32_t> RtfTables::Color(int index) const {
    if (index <= 0 || static_cast<size_t>(index) >= colors.size()) return std::nullopt;
    return colors[static_cast<size_t>(index)];
}

QString RtfTables::FontName(int font) const {
    const auto it = fonts.find(font);
    return it == fonts.end() ? QString() : it->second.name;
}

QString RtfTables::ShownFamily(int font) const {
    const auto it = fonts.find(font);
    if (it == fonts.end() || it->second.symbol == SymbolFont::Symbol || it->second.symbol == SymbolFont::Wingdings)
        return {};
    return it->second.name;
}

namespace {

using rtf::Word;
using rtf::WordInfo;
using rtf::Words;

// Deeper groups than this are counted, not stored: 100,000 levels of nesting
// still read fine, and a file of nothing but "{" cannot exhaust memory.
constexpr size_t kMaxStoredDepth = 200000;
constexpr int kMaxTwips = 31680;  // 22 inches

enum class Dest : uint8_t {
    Text,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    ListTable,  // also the override table and a list's groups
    ListLevel,
    LevelText,
};

// A level's text holds bytes in the level's font, \uN characters and the
// byte-sized placeholders; bytes from 0x20 up wait here marked with this
// offset until the level's font (which Word writes after the text) is known.
constexpr char16_t kLevelByte = 0xF700;

struct Group {
    RtfCharFormat chr;
    RtfParaFormat para;
    Dest dest = Dest::Text;
    bool ownsDest = false;        // this group started its destination
    bool linkResult = false;      // this group is a HYPERLINK field's result
    bool textBox = false;         // this group is a shape's or drawing object's text
    bool nestedRowProps = false;  // inside \nesttableprops: not the outer row's cells
    int uc = 1;                   // characters to skip after \uN
};

int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Parser {
public:
    Parser(RtfSink& sink, int codePage) : cellLimit_(sink), documentCodePage_(codePage), runCodePage_(codePage) {}

    void Begin() { sink_.Begin(tables_); }

    // Reads `in`, all of it when `final`; otherwise it stops before a control
    // sequence that `in` cuts off, to be read again with what follows.
    // Returns how many bytes it consumed.
    size_t Parse(std::string_view in, bool final) {
        in_ = in;
        pos_ = 0;
        final_ = final;
        if (binLeft_ > 0 && !TakeBinary(binLeft_)) return pos_;
        while (pos_ < in_.size() && !rootClosed_) {
            const uint8_t c = static_cast<uint8_t>(in_[pos_]);
            if (c == '{') {
                ++pos_;
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                CloseGroup();
            } else if (c == '\\') {
                if (!final_ && !WholeControlSequenceAhead()) break;
                if (!TextRun()) {
                    ++pos_;
                    ControlSequence();
                }
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else if (!TextRun()) {
                AppendByte(static_cast<uint8_t>(in_[pos_++]));
            }
        }
        return rootClosed_ ? in_.size() : pos_;
    }

    void End() {
        while (!stack_.empty()) CloseGroup();
        FlushText();
        sink_.Finish(lastPara_);
    }

private:
    // Whether the control sequence at pos_ ends inside what has been read: its
    // letters, its number and the delimiter after them.
    bool WholeControlSequenceAhead() const {
        const size_t n = in_.size();
        size_t p = pos_ + 1;
        if (p >= n) return false;
        if (in_[p] == '\'') return p + 2 < n;
        if (!IsLetter(static_cast<uint8_t>(in_[p]))) return true;
        const size_t start = p;
        while (p < n && IsLetter(static_cast<uint8_t>(in_[p])) && p - start < 32) ++p;
        if (p < n && in_[p] == '-') {
            if (p + 1 >= n) return false;
            if (IsDigit(in_[p + 1])) ++p;
        }
        while (p < n && IsDigit(in_[p])) ++p;
        return p < n;
    }

    // --- groups -----------------------------------------------------------
    void OpenGroup() {
        skipCount_ = 0;
        if (stack_.size() >= kMaxStoredDepth) {
            ++overflowDepth_;
            return;
        }
        stack_.push_back(top_);
        top_.ownsDest = false;
        top_.linkResult = false;
        top_.textBox = false;
    }

    void CloseGroup() {
        skipCount_ = 0;
        if (overflowDepth_ > 0) {
            --overflowDepth_;
            return;
        }
        if (stack_.empty()) return;  // an unbalanced "}"
        FlushText();
        if (top_.ownsDest) EndDestination(top_.dest);
        if (top_.linkResult) sink_.LinkEnd();
        if (top_.textBox && paraOpen_) EndParagraph(top_.para);  // the box's last paragraph ends with it
        if (stack_.size() == 1) lastPara_ = top_.para;           // the last paragraph keeps the formats set last
        top_ = stack_.back();
        stack_.pop_back();
        rootClosed_ = stack_.empty();  // whatever follows the document's last brace is not shown
    }

    void StartDestination(Dest d) {
        FlushText();
        top_.dest = d;
        top_.ownsDest = true;
        if (d == Dest::FontTable || d == Dest::ColorTable) entryBytes_.clear(), entrySet_ = false;
        if (d == Dest::Picture) {
            picture_ = RtfPicture{};
            picW_ = picH_ = 0;
            scaleX_ = scaleY_ = 100;
            nibble_ = -1;
        }
        if (d == Dest::FieldInstruction) fieldInstruction_.clear();
        if (d == Dest::ListLevel) {
            listLevels_.emplace_back();
            levelUnits_.clear();
            levelFont_ = -1;
        }
    }

    void EndDestination(Dest d) {
        switch (d) {
        case Dest::FontTable:
            EndFontEntry();
            break;
        case Dest::Picture:
            EndPicture();
            break;
        case Dest::ListTable:
            EndList();
            break;
        case Dest::ListLevel:
            EndListLevel();
            break;
        default:
            break;
        }
    }

    // --- text -------------------------------------------------------------
    bool Shown() const { return top_.dest == Dest::Text && stack_.size() > 0; }

    const RtfFont* CurrentFont() const {
        const int font = top_.chr.font >= 0 ? top_.chr.font : tables_.defaultFont;
        const auto it = tables_.fonts.find(font);
        return it == tables_.fonts.end() ? nullptr : &it->second;
    }

    int CodePage() const {
        const RtfFont* font = CurrentFont();
        return font && font->codePage > 0 ? font->codePage : documentCodePage_;
    }

    SymbolFont CurrentSymbolFont() const {
        const RtfFont* font = CurrentFont();
        return font ? font->symbol : SymbolFont::None;
    }

    // A run remembers how its bytes decode when it starts: every font change flushes it.
    void StartRun() {
        runCodePage_ = CodePage();
        runSymbol_ = CurrentSymbolFont();
    }

    void AppendByte(uint8_t b) {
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
    bool TextRun() {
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

    void AppendChar(char16_t ch) {
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        if (!Shown()) return;
        DecodeRun();
        runText_.append(QChar(ch));
    }

    void DecodeRun() {
        if (runBytes_.empty()) return;
        runText_ += runSymbol_ != SymbolFont::None ? DecodeSymbolFont(runSymbol_, runBytes_)
                                                   : DecodeCodePage(runCodePage_, runBytes_);
        runBytes_.clear();
    }

    // Every format change and group end flushes first, so the run pending
    // here always has the formats of the current group.
    void FlushText() {
        DecodeRun();
        if (runText_.isEmpty()) return;
        BeginContent(top_.chr, top_.para);
        sink_.Text(runText_, top_.chr, top_.para);
        runText_.clear();
    }

    // --- paragraphs ---------------------------------------------------------
    // The first thing a paragraph shows. A list paragraph without its own
    // \listtext gets its number from the list table here.
    void BeginContent(const RtfCharFormat& chr, const RtfParaFormat& para) {
        if (paraOpen_) return;
        paraOpen_ = true;
        if (para.list <= 0 || listTextSeen_) return;
        const QString label = lists_.Next(para.list, para.listLevel);
        if (!label.isEmpty()) sink_.Text(label, chr, para);
    }

    void EndParagraph(const RtfParaFormat& para) {
        sink_.ParagraphEnd(para);
        ParagraphClosed();
    }

    void ParagraphClosed() {
        paraOpen_ = false;
        listTextSeen_ = false;
    }

    // --- control words ----------------------------------------------------
    void ControlSequence() {
        if (pos_ >= in_.size()) return;
        const uint8_t c = static_cast<uint8_t>(in_[pos_]);
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        const size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(static_cast<uint8_t>(in_[pos_])) && pos_ - start < 32) ++pos_;
        const std::string_view name = in_.substr(start, pos_ - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            if (param < INT_MAX) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        param = std::min<long long>(param, INT_MAX);
        if (negative) param = -param;
        ControlWord(name, hasParam, static_cast<int>(param));
    }

    static bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void ControlSymbol(uint8_t c) {
        switch (c) {
        case '\'': {
            int hi = pos_ < in_.size() ? HexValue(static_cast<uint8_t>(in_[pos_])) : -1;
            if (hi < 0) return;  // a broken escape shows nothing
            ++pos_;
            const int lo = pos_ < in_.size() ? HexValue(static_cast<uint8_t>(in_[pos_])) : -1;
            if (lo < 0) return;  // half an escape shows nothing either
            ++pos_;
            const uint8_t byte = static_cast<uint8_t>(hi << 4 | lo);
            if (top_.dest == Dest::Picture) return;  // escapes carry no picture data
            AppendByte(byte);
            return;
        }
        case '*':
            pendingIgnorable_ = true;
            return;
        case '\r':
        case '\n':
            ControlWord("par", false, 0);
            return;
        case '~':
            AppendTextChar(u'\u00A0');
            return;
        case '_':
            AppendTextChar(u'\u2011');
            return;
        case '-':  // an optional hyphen is not shown
        case ':':
        case '|':
            SkipOne();
            return;
        case '\\':
        case '{':
        case '}':
            AppendByte(c);
            return;
        default:
            SkipOne();
            return;
        }
    }

    void SkipOne() {
        if (skipCount_ > 0) --skipCount_;
    }

    void AppendTextChar(char16_t ch) { AppendChar(ch); }

    void ControlWord(std::string_view name, bool hasParam, int param) {
        const bool ignorable = pendingIgnorable_;
        pendingIgnorable_ = false;
        const auto& words = Words();
        const auto it = words.find(name);
        const WordInfo info = it == words.end() ? WordInfo{Word::Unknown} : it->second;
        if (skipCount_ > 0 && info.word != Word::Bin) {
            --skipCount_;
            return;
        }
        if (top_.dest == Dest::Skip && info.word != Word::Bin) return;
        if (info.word == Word::Unknown) {
            if (ignorable) StartDestination(Dest::Skip);
            return;
        }
        const int p = hasParam ? param : 1;  // toggles without a number mean "on"
        RtfCharFormat& chr = top_.chr;
        RtfParaFormat& para = top_.para;

        if (top_.dest == Dest::FontTable) return FontTableWord(info.word, param);
        if (top_.dest == Dest::ListTable || top_.dest == Dest::ListLevel || top_.dest == Dest::LevelText)
            return ListTableWord(info.word, hasParam, param);
        if (top_.dest == Dest::ColorTable) return ColorTableWord(info.word, param);
        if (top_.dest == Dest::Picture) return PictureWord(info.word, hasParam, param);

        switch (info.word) {
        case Word::Rtf:
            break;
        case Word::Ansicpg:
            if (IsKnownCodePage(param)) documentCodePage_ = param;
            break;
        // The older character-set declarations of the header.
        case Word::Pc:
            documentCodePage_ = 437;
            break;
        case Word::Pca:
            documentCodePage_ = 850;
            break;
        case Word::Mac:
            documentCodePage_ = 10000;
            break;
        case Word::Deff:
            tables_.defaultFont = param;
            break;
        case Word::FontTable:
            StartDestination(Dest::FontTable);
            break;
        case Word::ColorTable:
            StartDestination(Dest::ColorTable);
            break;
        case Word::SkipDest:
            StartDestination(Dest::Skip);
            break;
        case Word::TextDest:
            break;
        case Word::F:
            SetChar([&] { chr.font = param; });
            break;
        case Word::Fcharset:
            break;
        case Word::B:
            SetChar([&] { chr.bold = p != 0; });
            break;
        case Word::I:
            SetChar([&] { chr.italic = p != 0; });
            break;
        case Word::Ul:
            SetChar([&] { chr.underline = p != 0; });
            break;
        case Word::UlNone:
            SetChar([&] { chr.underline = false; });
            break;
        case Word::Strike:
            SetChar([&] { chr.strike = p != 0; });
            break;
        case Word::Super:
            SetChar([&] { chr.vertical = 1; });
            break;
        case Word::Sub:
            SetChar([&] { chr.vertical = 2; });
            break;
        case Word::NoSuperSub:
            SetChar([&] { chr.vertical = 0; });
            break;
        case Word::Up:
            SetChar([&] { chr.vertical = p > 0 ? 1 : 0; });
            break;
        case Word::Dn:
            SetChar([&] { chr.vertical = p > 0 ? 2 : 0; });
            break;
        case Word::Plain:
            SetChar([&] { chr = RtfCharFormat{}; });
            break;
        case Word::Fs:
            SetChar([&] { chr.fontSize = hasParam && param > 0 ? Clamp(param, 2, 3276) : -1; });
            break;
        case Word::Cf:
            SetChar([&] { chr.foreground = std::max(0, param); });
            break;
        case Word::Cb:
        case Word::Highlight:
            SetChar([&] { chr.background = std::max(0, param); });
            break;
        case Word::Pard:
            SetPara([&] { para = RtfParaFormat{}; });
            break;
        case Word::Ql:
            SetPara([&] { para.align = RtfParaFormat::Left; });
            break;
        case Word::Qc:
            SetPara([&] { para.align = RtfParaFormat::Center; });
            break;
        case Word::Qr:
            SetPara([&] { para.align = RtfParaFormat::Right; });
            break;
        case Word::Qj:
            SetPara([&] { para.align = RtfParaFormat::Justify; });
            break;
        case Word::Li:
            SetPara([&] { para.leftIndent = Clamp(param, -kMaxTwips, kMaxTwips); });
            break;
        case Word::Ri:
            SetPara([&] { para.rightIndent = Clamp(param, -kMaxTwips, kMaxTwips); });
            break;
        case Word::Fi:
            SetPara([&] { para.firstIndent = Clamp(param, -kMaxTwips, kMaxTwips); });
            break;
        case Word::Sb:
            SetPara([&] { para.spaceBefore = Clamp(param, 0, kMaxTwips); });
            break;
        case Word::Sa:
            SetPara([&] { para.spaceAfter = Clamp(param, 0, kMaxTwips); });
            break;
        case Word::Intbl:
            SetPara([&] { para.inTable = true; });
            break;
        case Word::Ls:
            SetPara([&] { para.list = std::max(0, param); });
            break;
        case Word::Ilvl:
            SetPara([&] { para.listLevel = Clamp(param, 0, 8); });
            break;
        case Word::ListText:
            if (Shown()) listTextSeen_ = true;
            break;
        case Word::ListTable:
            StartDestination(Dest::ListTable);
            break;
        case Word::ListOverrideTable:
            StartDestination(Dest::ListTable);
            break;
        case Word::Shape:
            shapeHadText_ = false;
            break;
        case Word::ShapeText:
            if (!Shown()) break;
            FlushText();
            if (paraOpen_) EndParagraph(para);  // the box's text is paragraphs of its own
            top_.textBox = true;
            shapeHadText_ = true;
            break;
        case Word::ShapeResult:
            // The picture that stands in for a shape; a text box we showed needs none.
            if (shapeHadText_) StartDestination(Dest::Skip);
            break;
        case Word::NestTableProps:
            top_.nestedRowProps = true;
            break;
        case Word::Trowd:
            if (!top_.nestedRowProps) cellCount_ = 0;
            break;
        case Word::Cellx:
            if (!top_.nestedRowProps) cellCount_ = std::min(cellCount_ + 1, 63);
            break;
        case Word::Par:
        case Word::Page:
            if (!Shown()) break;
            FlushText();
            EndParagraph(para);
            break;
        case Word::Line:
            if (!Shown()) break;
            FlushText();
            BeginContent(chr, para);
            sink_.LineBreak(chr, para);
            break;
        case Word::Tab:
            AppendTextChar(u'\t');
            break;
        case Word::Cell:
            if (!Shown()) break;
            FlushText();
            para.inTable = true;
            sink_.CellEnd(para);
            ParagraphClosed();
            break;
        case Word::Row:
            if (!Shown()) break;
            FlushText();
            sink_.RowEnd(std::max(cellCount_, 1));
            ParagraphClosed();
            break;
        case Word::NestCell:
            AppendTextChar(u'\t');
            break;
        case Word::NestRow:
            if (!Shown()) break;
            FlushText();
            BeginContent(chr, para);
            sink_.LineBreak(chr, para);
            break;
        case Word::Uc:
            top_.uc = Clamp(param, 0, 10);
            break;
        case Word::U: {
            const int v = param < 0 ? param + 65536 : param;
            const char16_t ch = v >= 0 && v <= 0xFFFF ? static_cast<char16_t>(v) : u'\uFFFD';
            AppendTextChar(SymbolFontUnicode(CurrentSymbolFont(), ch));
            skipCount_ = top_.uc;
            break;
        }
        case Word::Bin:
            SkipBinary(hasParam ? param : 0);
            break;
        case Word::Pict:
            StartDestination(Dest::Picture);
            break;
        case Word::Field:
            fieldInstruction_.clear();
            break;
        case Word::FldInst:
            StartDestination(Dest::FieldInstruction);
            break;
        case Word::FldRslt: {
            const QString url = HyperlinkTarget();
            if (!url.isEmpty() && Shown()) {
                FlushText();
                sink_.LinkStart(url);
                top_.linkResult = true;
            }
            fieldInstruction_.clear();
            break;
        }
        case Word::Char:
            AppendTextChar(info.ch);
            break;
        default:
            break;
        }
    }

    template <typename F>
    void SetChar(F change) {
        if (top_.dest != Dest::Text) return;
        FlushText();
        change();
    }
    template <typename F>
    void SetPara(F change) {
        if (top_.dest != Dest::Text) return;
        FlushText();
        change();
    }

    // \binN: N raw bytes follow; more than are left takes what is left.
    void SkipBinary(int count) {
        binToPicture_ = top_.dest == Dest::Picture && skipCount_ == 0;
        skipCount_ = 0;
        TakeBinary(static_cast<size_t>(std::max(count, 0)));
    }

    // Takes `count` raw bytes, or what there is; when more input follows, the
    // rest is taken from it. False when the bytes ran out first.
    bool TakeBinary(size_t count) {
        const size_t n = std::min(count, in_.size() - pos_);
        if (binToPicture_) picture_.data.append(in_.data() + pos_, qsizetype(n));
        pos_ += n;
        binLeft_ = final_ ? 0 : count - n;
        return binLeft_ == 0;
    }

    void FontTableWord(Word w, int param) {
        if (w == Word::F) {
            EndFontEntry();
            font_ = param;
            entrySet_ = true;
        } else if (w == Word::Fcharset) {
            tables_.fonts[font_].codePage = CodePageOfCharset(param);
            tables_.fonts[font_].symbolCharset = param == 2;
        } else if (w == Word::SkipDest) {
            StartDestination(Dest::Skip);
        }
    }

    void EndFontEntry() {
        if (!entrySet_) return;
        RtfFont& f = tables_.fonts[font_];
        std::string bytes = entryBytes_;
        while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == ';')) bytes.pop_back();
        f.name = DecodeCodePage(f.codePage > 0 ? f.codePage : documentCodePage_, bytes).trimmed();
        f.symbol = SymbolFontNamed(f.name, f.symbolCharset);
        entryBytes_.clear();
        entrySet_ = false;
    }

    void ColorTableWord(Word w, int param) {
        const uint32_t v = static_cast<uint32_t>(Clamp(param, 0, 255));
        if (w == Word::Red)
            color_ = (color_ & 0x00FFFF) | v << 16;
        else if (w == Word::Green)
            color_ = (color_ & 0xFF00FF) | v << 8;
        else if (w == Word::Blue)
            color_ = (color_ & 0xFFFF00) | v;
        else
            return;
        entrySet_ = true;
    }

    void PictureWord(Word w, bool hasParam, int param) {
        const int v = hasParam ? Clamp(param, 0, 1 << 20) : 0;
        switch (w) {
        case Word::PngBlip:
            picture_.kind = RtfPicture::Png;
            break;
        case Word::JpegBlip:
            picture_.kind = RtfPicture::Jpeg;
            break;
        case Word::OtherBlip:
            picture_.kind = RtfPicture::Other;
            break;
        case Word::WmfBlip:
            picture_.kind = RtfPicture::Wmf;
            break;
        case Word::PicW:
            picW_ = v;
            break;
        case Word::PicH:
            picH_ = v;
            break;
        case Word::PicWGoal:
            picture_.widthTwips = v;
            break;
        case Word::PicHGoal:
            picture_.heightTwips = v;
            break;
        case Word::PicScaleX:
            scaleX_ = Clamp(v, 1, 1000);
            break;
        case Word::PicScaleY:
            scaleY_ = Clamp(v, 1, 1000);
            break;
        case Word::Bin:
            SkipBinary(param);
            break;
        case Word::SkipDest:
            StartDestination(Dest::Skip);
            break;
        default:
            break;
        }
    }

    void EndPicture() {
        // Without goal sizes: pixels for PNG and JPEG, 0.01 mm for metafiles.
        auto size = [&](int goal, int natural, int scale) {
            long long twips = goal;
            const bool metafile = picture_.kind == RtfPicture::Other || picture_.kind == RtfPicture::Wmf;
            if (twips <= 0) twips = metafile ? natural * 1440LL / 2540 : natural * 15LL;
            return Clamp(twips * scale / 100, 0, kMaxTwips);
        };
        picture_.widthTwips = size(picture_.widthTwips, picW_, scaleX_);
        picture_.heightTwips = size(picture_.heightTwips, picH_, scaleY_);
        const Group& outer = stack_.empty() ? top_ : stack_.back();
        if (outer.dest == Dest::Text && stack_.size() > 1) {
            BeginContent(outer.chr, outer.para);
            sink_.Picture(picture_, outer.chr, outer.para);
        }
        picture_ = RtfPicture{};
    }

    // --- the list and list override tables -------------------------------
    void ListTableWord(Word w, bool hasParam, int param) {
        RtfListLevel* level = top_.dest == Dest::ListTable || listLevels_.empty() ? nullptr : &listLevels_.back();
        switch (w) {
        case Word::List:
            EndList();
            inList_ = true;
            break;
        case Word::ListId:
            if (inList_) listId_ = param;
            overrideListId_ = param;
            AddOverride();
            break;
        case Word::ListLevel:
            if (inList_) StartDestination(Dest::ListLevel);
            break;
        case Word::ListOverride:
            EndList();
            overrideListId_ = overrideLs_ = 0;
            break;
        case Word::Ls:
            overrideLs_ = param;
            AddOverride();
            break;
        case Word::LevelNfc:
            if (level) level->format = param;
            break;
        case Word::LevelStartAt:
            if (level) level->startAt = Clamp(param, 0, 1 << 20);
            break;
        case Word::LevelFollow:
            if (level) level->follow = param;
            break;
        case Word::LevelLegal:
            if (level) level->legal = !hasParam || param != 0;
            break;
        case Word::F:
            if (level) levelFont_ = param;
            break;
        case Word::LevelText:
            if (level) StartDestination(Dest::LevelText);
            break;
        case Word::U:
            if (top_.dest == Dest::LevelText) {
                const int v = param < 0 ? param + 65536 : param;
                levelUnits_.push_back(v >= 0x20 && v <= 0xFFFF ? static_cast<char16_t>(v) : u'\uFFFD');
                skipCount_ = top_.uc;
            }
            break;
        case Word::Uc:
            top_.uc = Clamp(param, 0, 10);
            break;
        case Word::SkipDest:
            StartDestination(Dest::Skip);
            break;
        default:
            break;
        }
    }

    void AddOverride() {
        if (overrideLs_ > 0 && overrideListId_ != 0) lists_.AddOverride(overrideLs_, overrideListId_);
    }

    void EndList() {
        if (inList_) lists_.AddList(listId_, std::move(listLevels_));
        inList_ = false;
        listLevels_.clear();
        listId_ = 0;
    }

    // The level's text decodes now that its font is known. Its first unit is
    // its length, and a ";" closes it.
    void EndListLevel() {
        if (listLevels_.empty() || levelUnits_.empty()) return;
        const auto font = tables_.fonts.find(levelFont_);
        const SymbolFont symbol = font == tables_.fonts.end() ? SymbolFont::None : font->second.symbol;
        const int codePage =
            font != tables_.fonts.end() && font->second.codePage > 0 ? font->second.codePage : documentCodePage_;
        const char16_t first = levelUnits_.front();
        const int length = first >= kLevelByte ? first - kLevelByte : first;
        QString text;
        std::string bytes;
        auto flush = [&] {
            if (bytes.empty()) return;
            text += symbol != SymbolFont::None ? DecodeSymbolFont(symbol, bytes) : DecodeCodePage(codePage, bytes);
            bytes.clear();
        };
        for (size_t i = 1; i < levelUnits_.size(); ++i) {
            const char16_t u = levelUnits_[i];
            if (u >= kLevelByte && u <= kLevelByte + 0xFF) {
                bytes.push_back(static_cast<char>(u - kLevelByte));
                continue;
            }
            flush();
            text += QChar(SymbolFontUnicode(symbol, u));
        }
        flush();
        listLevels_.back().text = text.left(length);
    }

    // The target of a HYPERLINK field: its first quoted or bare argument.
    QString HyperlinkTarget() const {
        const QString instr = DecodeCodePage(documentCodePage_, fieldInstruction_).trimmed();
        if (!instr.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
        QStringView rest = QStringView(instr).mid(9).trimmed();
        while (rest.startsWith(u'\\')) {  // switches such as \l "anchor" come first or last
            const qsizetype space = rest.indexOf(u' ');
            if (space < 0) return {};
            rest = rest.mid(space).trimmed();
            if (rest.startsWith(u'"')) {
                const qsizetype close = rest.indexOf(u'"', 1);
                if (close < 0) return {};
                rest = rest.mid(close + 1).trimmed();
            }
        }
        if (rest.startsWith(u'"')) {
            const qsizetype close = rest.indexOf(u'"', 1);
            return (close < 0 ? rest.mid(1) : rest.mid(1, close - 1)).toString();
        }
        const qsizetype space = rest.indexOf(u' ');
        return (space < 0 ? rest : rest.left(space)).toString();
    }

    std::string_view in_;
    size_t pos_ = 0;
    bool final_ = true;   // no more input follows in_
    size_t binLeft_ = 0;  // raw bytes of a \binN still to take from the next input
    bool binToPicture_ = false;
    RtfCellLimit cellLimit_;  // in front of the caller's sink
    RtfSink& sink_ = cellLimit_;
    RtfTables tables_;
    std::vector<Group> stack_;
    Group top_;
    size_t overflowDepth_ = 0;
    bool rootClosed_ = false;
    RtfParaFormat lastPara_;
    bool pendingIgnorable_ = false;
    int skipCount_ = 0;  // characters still to skip after \uN
    int documentCodePage_;
    int cellCount_ = 0;
    bool paraOpen_ = false;      // the current paragraph has shown something
    bool listTextSeen_ = false;  // ... and brought its own list label
    bool shapeHadText_ = false;  // the current shape had a text box

    RtfListNumbering lists_;
    bool inList_ = false;  // reading a \list of the list table
    int listId_ = 0;
    std::vector<RtfListLevel> listLevels_;
    std::u16string levelUnits_;
    int levelFont_ = -1;
    int overrideListId_ = 0, overrideLs_ = 0;

    std::string runBytes_;
    int runCodePage_;
    SymbolFont runSymbol_ = SymbolFont::None;
    QString runText_;

    std::string entryBytes_;  // font name being read
    bool entrySet_ = false;
    int font_ = 0;
    uint32_t color_ = 0;
    RtfPicture picture_;
    int picW_ = 0, picH_ = 0, scaleX_ = 100, scaleY_ = 100;
    int nibble_ = -1;
    std::string fieldInstruction_;
};

}  // namespace

void ReadRtf(std::string_view rtf, RtfSink& sink, int codePage) {
    Parser parser(sink, codePage);
    parser.Begin();
    parser.Parse(rtf, true);
    parser.End();
}

struct RtfStreamReader::State {
    State(RtfSink& sink, int codePage) : parser(sink, codePage) {}
    Parser parser;
    std::string pending;  // the start of a control sequence the last piece cut off
    bool finished = false;
};

RtfStreamReader::RtfStreamReader(RtfSink& sink, int codePage) : state_(std::make_unique<State>(sink, codePage)) {
    state_->parser.Begin();
}

RtfStreamReader::~RtfStreamReader() = default;

void RtfStreamReader::Feed(std::string_view piece) {
    if (state_->finished) return;
    std::string& pending = state_->pending;
    if (pending.empty()) {
        pending.assign(piece.substr(state_->parser.Parse(piece, false)));
        return;
    }
    pending.append(piece);
    pending.erase(0, state_->parser.Parse(pending, false));
}

// The parser stays: its tables are the sink's until the reader goes.
void RtfStreamReader::Finish() {
    if (state_->finished) return;
    state_->finished = true;
    state_->parser.Parse(state_->pending, true);
    state_->parser.End();
    state_->pending.clear();
}

}  // namespace qbx
