// The RTF reader's parser, shared by its source files (reading, shown text,
// control words, tables): not for use outside the RTF reader.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RtfCellLimit.h"
#include "RtfControlWords.h"
#include "RtfLists.h"
#include "RtfReader.h"

namespace qbx::rtf {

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

inline int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

inline int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads RTF into a sink; ReadRtf and RtfStreamReader drive it.
class Parser {
public:
    Parser(RtfSink& sink, int codePage) : cellLimit_(sink), documentCodePage_(codePage), runCodePage_(codePage) {}

    void Begin() { sink_.Begin(tables_); }

    // Reads `in`, all of it when `final`; otherwise it stops before a control
    // sequence that `in` cuts off, to be read again with what follows.
    // Returns how many bytes it consumed.
    size_t Parse(std::string_view in, bool final);
    void End();

private:
    // --- groups and control sequences ------------------------------
    // Whether the control sequence at pos_ ends inside what has been read: its
    // letters, its number and the delimiter after them.
    bool WholeControlSequenceAhead() const;
    void OpenGroup();
    void CloseGroup();
    void StartDestination(Dest d);
    void EndDestination(Dest d);
    void ControlSequence();
    static bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    void ControlSymbol(uint8_t c);
    void SkipOne() {
        if (skipCount_ > 0) --skipCount_;
    }
    // \binN: N raw bytes follow; more than are left takes what is left.
    void SkipBinary(int count);
    // Takes `count` raw bytes, or what there is; when more input follows, the
    // rest is taken from it. False when the bytes ran out first.
    bool TakeBinary(size_t count);

    // --- shown text and paragraphs ---------------------------------
    bool Shown() const { return top_.dest == Dest::Text && stack_.size() > 0; }
    const RtfFont* CurrentFont() const;
    int CodePage() const;
    SymbolFont CurrentSymbolFont() const;
    // A run remembers how its bytes decode when it starts: every font change flushes it.
    void StartRun();
    void AppendByte(uint8_t b);
    // A run of ordinary bytes and \'hh escapes of shown text, taken in one
    // go: most of a Chinese body is escapes. False when it took nothing.
    bool TextRun();
    void AppendChar(char16_t ch);
    void DecodeRun();
    // Every format change and group end flushes first, so the run pending
    // here always has the formats of the current group.
    void FlushText();
    // The first thing a paragraph shows. A list paragraph without its own
    // \listtext gets its number from the list table here.
    void BeginContent(const RtfCharFormat& chr, const RtfParaFormat& para);
    void EndParagraph(const RtfParaFormat& para);
    void ParagraphClosed();

    // --- control words of shown text -------------------------------
    void ControlWord(std::string_view name, bool hasParam, int param);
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

    // --- tables, pictures and fields -------------------------------
    void FontTableWord(Word w, int param);
    void EndFontEntry();
    void ColorTableWord(Word w, int param);
    void PictureWord(Word w, bool hasParam, int param);
    void EndPicture();
    void ListTableWord(Word w, bool hasParam, int param);
    void AddOverride();
    void EndList();
    // The level's text decodes now that its font is known. Its first unit is
    // its length, and a ";" closes it.
    void EndListLevel();
    // The target of a HYPERLINK field: its first quoted or bare argument.
    QString HyperlinkTarget() const;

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

}  // namespace qbx::rtf
