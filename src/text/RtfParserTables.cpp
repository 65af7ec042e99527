// The destinations that are no shown text: the font, colour and list
// tables, pictures and a field's instruction.
#include "RtfParser.h"

#include <algorithm>

#include "CodePageText.h"

namespace qbx::rtf {

void Parser::FontTableWord(Word w, int param) {
    // Each \f first finishes the entry before it, so the name bytes read so far go to the previous
    // font; later bytes and \fcharset apply to the new one.
    if (w == Word::F) {
        EndFontEntry();
        font_ = param;
        entrySet_ = true;
    } else if (w == Word::Fcharset) {
        tables_.fonts[font_].codePage = CodePageOfCharset(param);
        // Charset 2, the symbol charset, is kept for SymbolFontNamed when the entry ends.
        tables_.fonts[font_].symbolCharset = param == 2;
    } else if (w == Word::SkipDest) {
        StartDestination(Dest::Skip);
    }
}

void Parser::EndFontEntry() {
    // Without a pending \f there is no entry to finish, and clearing entrySet_ keeps a second call
    // from decoding again. Trailing ";" and spaces are cut, so "Arial ;" becomes "Arial".
    if (!entrySet_) return;
    RtfFont& f = tables_.fonts[font_];
    std::string bytes = entryBytes_;
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == ';')) bytes.pop_back();
    // A font's own charset decides how its name decodes; without one, the document's code page
    // does.
    f.name = DecodeCodePage(f.codePage > 0 ? f.codePage : documentCodePage_, bytes).trimmed();
    f.symbol = SymbolFontNamed(f.name, f.symbolCharset);
    entryBytes_.clear();
    entrySet_ = false;
}

void Parser::ColorTableWord(Word w, int param) {
    // Channels clamp to 0..255 and pack as 0xRRGGBB: \red255 then \blue16 give 0xFF0010.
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

void Parser::PictureWord(Word w, bool hasParam, int param) {
    // Size words clamp to 0..2^20 and a missing number reads as 0; \bin gets its raw number
    // instead.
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

void Parser::EndPicture() {
    // Without goal sizes: pixels for PNG and JPEG, 0.01 mm for metafiles.
    auto size = [&](int goal, int natural, int scale) {
        long long twips = goal;
        const bool metafile = picture_.kind == RtfPicture::Other || picture_.kind == RtfPicture::Wmf;
        if (twips <= 0) twips = metafile ? natural * 1440LL / 2540 : natural * 15LL;
        return Clamp(twips * scale / 100, 0, kMaxTwips);
    };
    picture_.widthTwips = size(picture_.widthTwips, picW_, scaleX_);
    picture_.heightTwips = size(picture_.heightTwips, picH_, scaleY_);
    // This runs while the picture's group is still on top, so stack_.back() holds the enclosing
    // group's formats. The picture is shown only if that group would itself count as shown text.
    const Group& outer = stack_.empty() ? top_ : stack_.back();
    if (outer.dest == Dest::Text && stack_.size() > 1) {
        // BeginContent runs first, so the paragraph's start and any list label come before the
        // picture.
        BeginContent(outer.chr, outer.para);
        sink_.Picture(picture_, outer.chr, outer.para);
    }
    picture_ = RtfPicture{};
}

void Parser::ListTableWord(Word w, bool hasParam, int param) {
    // Level words count only inside a \listlevel group with a level started; elsewhere level is
    // null and they are dropped.
    RtfListLevel* level = top_.dest == Dest::ListTable || listLevels_.empty() ? nullptr : &listLevels_.back();
    switch (w) {
    case Word::List:
        EndList();
        inList_ = true;
        break;
    case Word::ListId:
        // \listid names the list being read and also the override's list. AddOverride registers
        // the pair once both \listid and \ls are set, in either order.
        if (inList_) listId_ = param;
        overrideListId_ = param;
        AddOverride();
        break;
    case Word::ListLevel:
        if (inList_) StartDestination(Dest::ListLevel);
        break;
    case Word::ListOverride:
        EndList();
        // Each override starts with neither number, so one override's values do not carry into the
        // next.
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

void Parser::AddOverride() {
    if (overrideLs_ > 0 && overrideListId_ != 0) lists_.AddOverride(overrideLs_, overrideListId_);
}

void Parser::EndList() {
    // Only a list started by \list is stored; the levels are cleared after the move, so the next
    // list starts empty.
    if (inList_) lists_.AddList(listId_, std::move(listLevels_));
    inList_ = false;
    listLevels_.clear();
    listId_ = 0;
}

// The level's text decodes now that its font is known. Its first unit is
// its length, and a ";" closes it.
void Parser::EndListLevel() {
    if (listLevels_.empty() || levelUnits_.empty()) return;
    const auto font = tables_.fonts.find(levelFont_);
    const SymbolFont symbol = font == tables_.fonts.end() ? SymbolFont::None : font->second.symbol;
    const int codePage =
        font != tables_.fonts.end() && font->second.codePage > 0 ? font->second.codePage : documentCodePage_;
    const char16_t first = levelUnits_.front();
    // The length unit may carry the byte mark or not; either way the mark is removed.
    const int length = first >= kLevelByte ? first - kLevelByte : first;
    QString text;
    std::string bytes;
    // Marked bytes are collected and decoded together, so a multi-byte character spread over
    // several units still decodes. Each other unit flushes them first to keep the order.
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
    // Cutting to the length drops the closing ";" and anything after it.
    listLevels_.back().text = text.left(length);
}

// The target of a HYPERLINK field: its first quoted or bare argument.
QString Parser::HyperlinkTarget() const {
    // The instruction decodes in the document's code page and must start with HYPERLINK, in any
    // case.
    const QString instr = DecodeCodePage(documentCodePage_, fieldInstruction_).trimmed();
    if (!instr.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
    QStringView rest = QStringView(instr).mid(9).trimmed();
    // Switches are skipped with their quoted argument: in HYPERLINK \o "tip" page the target is
    // "page".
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
        // An unclosed quote takes the rest of the text; a bare target ends at the first space.
        return (close < 0 ? rest.mid(1) : rest.mid(1, close - 1)).toString();
    }
    const qsizetype space = rest.indexOf(u' ');
    return (space < 0 ? rest : rest.left(space)).toString();
}

}  // namespace qbx::rtf
