// The control words of shown text: character and paragraph formats,
// table rows and cells, breaks, Unicode characters and fields.
#include "RtfParser.h"

#include <algorithm>

#include "CodePageText.h"

namespace qbx::rtf {

void Parser::ControlWord(std::string_view name, bool hasParam, int param) {
    // The ignorable flag is read and cleared at once, so it applies only to the word right after
    // it.
    const bool ignorable = pendingIgnorable_;
    pendingIgnorable_ = false;
    const auto& words = Words();
    const auto it = words.find(name);
    const WordInfo info = it == words.end() ? WordInfo{Word::Unknown} : it->second;
    if (skipCount_ > 0 && info.word != Word::Bin) {
        --skipCount_;
        return;
    }
    // Inside a skipped destination, \bin is the only word that is still handled.
    if (top_.dest == Dest::Skip && info.word != Word::Bin) return;
    if (info.word == Word::Unknown) {
        // An unknown word after the ignorable mark turns its group into a skipped destination. An
        // unknown word without the mark is dropped, and the text of its group is kept.
        if (ignorable) StartDestination(Dest::Skip);
        return;
    }
    // With no number, p is 1, so \b turns bold on and \b0 turns it off.
    const int p = hasParam ? param : 1;  // toggles without a number mean "on"
    RtfCharFormat& chr = top_.chr;
    RtfParaFormat& para = top_.para;

    // Each table destination goes to its own handler, so none of the formats below ever apply
    // inside a font, list, colour or picture group.
    if (top_.dest == Dest::FontTable) return FontTableWord(info.word, param);
    if (top_.dest == Dest::ListTable || top_.dest == Dest::ListLevel || top_.dest == Dest::LevelText)
        return ListTableWord(info.word, hasParam, param);
    if (top_.dest == Dest::ColorTable) return ColorTableWord(info.word, param);
    if (top_.dest == Dest::Picture) return PictureWord(info.word, hasParam, param);

    switch (info.word) {
    case Word::Rtf:
        break;
    case Word::Ansicpg:
        // A code page that IsKnownCodePage rejects leaves the one already set, which is the
        // reader's default unless the header changed it.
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
        // CurrentFont uses this font whenever the text has set no \f.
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
        // SetChar and SetPara take the change as a lambda so that text still pending can be
        // flushed with its old format first.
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
        // The reset also sets font and size back to -1, so the text falls back to the default
        // font.
        SetChar([&] { chr = RtfCharFormat{}; });
        break;
    case Word::Fs:
        // \fs24 gives 24 half-points. \fs0, or \fs with no number, gives -1, meaning unset.
        // \fs99999 is clamped to 3276.
        SetChar([&] { chr.fontSize = hasParam && param > 0 ? Clamp(param, 2, 3276) : -1; });
        break;
    case Word::Cf:
        // Negative indexes become 0, the automatic colour.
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
        // Indents may be negative, down to -kMaxTwips. Spacing before and after is clamped to 0
        // and up.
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
        // Once a shown \listtext is seen, BeginContent skips the number from the list table, so
        // the paragraph is not numbered twice.
        if (Shown()) listTextSeen_ = true;
        break;
    case Word::ListTable:
        StartDestination(Dest::ListTable);
        break;
    case Word::ListOverrideTable:
        // The override table is read as a list table.
        StartDestination(Dest::ListTable);
        break;
    case Word::Shape:
        // Reset per shape, so a text box shown for an earlier shape does not drop this shape's
        // result.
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
        // Row properties of a nested table leave the outer row's cell count alone. Each \cellx
        // adds one, up to 63.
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
        // Opening the paragraph first puts any list label in front of the break.
        BeginContent(chr, para);
        sink_.LineBreak(chr, para);
        break;
    case Word::Tab:
        AppendChar(u'\t');
        break;
    case Word::Cell:
        if (!Shown()) break;
        FlushText();
        // This changes the group's own paragraph format, so later paragraphs in the group stay in
        // the table. The paragraph is closed without a ParagraphEnd, because the cell end takes
        // its place.
        para.inTable = true;
        sink_.CellEnd(para);
        ParagraphClosed();
        break;
    case Word::Row:
        if (!Shown()) break;
        FlushText();
        // A row read without any \cellx still reports one cell.
        sink_.RowEnd(std::max(cellCount_, 1));
        ParagraphClosed();
        break;
    case Word::NestCell:
        // Nested cells become tabs, and nested rows become line breaks, so an inner table is
        // flattened into its outer cell.
        AppendChar(u'\t');
        break;
    case Word::NestRow:
        if (!Shown()) break;
        FlushText();
        BeginContent(chr, para);
        sink_.LineBreak(chr, para);
        break;
    case Word::Uc:
        // The count is kept per group and clamped to 0..10.
        top_.uc = Clamp(param, 0, 10);
        break;
    case Word::U: {
        const int v = param < 0 ? param + 65536 : param;
        const char16_t ch = v >= 0 && v <= 0xFFFF ? static_cast<char16_t>(v) : u'\uFFFD';
        AppendChar(SymbolFontUnicode(CurrentSymbolFont(), ch));
        // This many following bytes, characters or control words are fallback text and are
        // dropped.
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
        // Cleared so that an earlier field's instruction does not end up in this one.
        fieldInstruction_.clear();
        break;
    case Word::FldInst:
        StartDestination(Dest::FieldInstruction);
        break;
    case Word::FldRslt: {
        const QString url = HyperlinkTarget();
        if (!url.isEmpty() && Shown()) {
            // The flush comes before LinkStart, so text already read stays outside the link.
            FlushText();
            sink_.LinkStart(url);
            top_.linkResult = true;
        }
        fieldInstruction_.clear();
        break;
    }
    case Word::Char:
        // Words that stand for a single character carry it in info.ch.
        AppendChar(info.ch);
        break;
    default:
        break;
    }
}

}  // namespace qbx::rtf
