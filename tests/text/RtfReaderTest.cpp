// Each case is a few lines of RTF with the text and formats it must show.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "TextDescription.h"
#include "text/RtfDocument.h"
#include "text/RtfLists.h"
#include "text/RtfReader.h"

namespace qbx {
namespace {

using testing::Describe;

// One test case: a name that labels failure messages, the RTF input, and the text Describe() must
// produce for the document LoadRtf builds from it.
struct RtfCase {
    const char* name;
    // A std::string rather than a C string, so a case can carry NUL bytes, as the "nul bytes" case
    // does by giving its length of 11 explicitly.
    std::string rtf;
    const char* shown;  // the document as Describe() draws it
};

// Wraps a body in a header that declares code page 936, default font 0 and four fonts with
// charsets 134, 0, 128 and 204, then appends the closing brace. The colour table's first entry is
// empty, so \cf1 names red, \cf2 blue and index 0 the automatic colour.
std::string Head(const std::string& body) {
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
           "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset128 MS Mincho;}{\\f3\\fnil\\fcharset204 Arial Cyr;}}"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
           body + "}";
}

// Every event the reader reports, written out.
class EventTrace : public RtfSink {
public:
    // Records the run's text, then bold, italic, underline and strike as four adjacent values, the
    // font index, size and both colours, then the paragraph format. Only these fields take part in
    // the piecewise comparison in Check, so a format field left out here goes unchecked for split
    // input.
    void Text(const QString& t, const RtfCharFormat& c, const RtfParaFormat& p) override {
        out += QStringLiteral("[%1|%2%3%4%5 f%6 fs%7 c%8/%9]")
                   .arg(t)
                   .arg(c.bold)
                   .arg(c.italic)
                   .arg(c.underline)
                   .arg(c.strike)
                   .arg(c.font)
                   .arg(c.fontSize)
                   .arg(c.foreground)
                   .arg(c.background) +
               Para(p);
    }
    void LineBreak(const RtfCharFormat&, const RtfParaFormat& p) override { out += "<br>" + Para(p); }
    void ParagraphEnd(const RtfParaFormat& p) override { out += "<p>" + Para(p); }
    void CellEnd(const RtfParaFormat& p) override { out += "<cell>" + Para(p); }
    // The cell count is what RowsOfMoreThan63Cells counts as "<row 63>" and "<row 1>".
    void RowEnd(int cells) override { out += QStringLiteral("<row %1>").arg(cells); }
    // The whole payload is written out in hex, so a picture whose bytes arrive over several Feed
    // calls must come out byte for byte the same as one read at once.
    void Picture(const RtfPicture& pic, const RtfCharFormat&, const RtfParaFormat& p) override {
        out += QStringLiteral("<img %1 %2x%3 %4>")
                   .arg(pic.kind)
                   .arg(pic.widthTwips)
                   .arg(pic.heightTwips)
                   .arg(QString::fromLatin1(pic.data.toHex())) +
               Para(p);
    }
    void LinkStart(const QString& url) override { out += "<a " + url + ">"; }
    void LinkEnd() override { out += "</a>"; }
    // Finish carries the format of the paragraph still open when input ends, which matters for
    // cases whose groups are never closed.
    void Finish(const RtfParaFormat& p) override { out += "<end>" + Para(p); }
    // The accumulated trace; Check compares two of these as plain strings, so the order of events
    // and every recorded value must match.
    QString out;

private:
    // Nine paragraph fields in a fixed order inside braces, appended after every event that
    // carries a paragraph format.
    static QString Para(const RtfParaFormat& p) {
        return QStringLiteral("{%1 %2 %3 %4 %5 %6 %7 %8 %9}")
            .arg(p.align)
            .arg(p.leftIndent)
            .arg(p.rightIndent)
            .arg(p.firstIndent)
            .arg(p.spaceBefore)
            .arg(p.spaceAfter)
            .arg(p.inTable)
            .arg(p.list)
            .arg(p.listLevel);
    }
};

// Holds three views of the same input to one another: the built document against the expected
// text, the displayed-text fast path against the document's plain text, and streamed reads against
// a one-shot read.
void Check(const RtfCase& c) {
    QTextDocument doc;
    LoadRtf(doc, c.rtf);
    // On failure the actual description is printed too, so a new case's expected string can be
    // taken from the log.
    EXPECT_EQ(Describe(doc), QString::fromUtf8(c.shown)) << c.name << "\n  shown: " << Describe(doc).toStdString();
    // The fast path shows the very same characters as the built document.
    EXPECT_EQ(RtfDisplayedText(c.rtf), doc.toPlainText()) << c.name;
    // Read piece by piece, however small the pieces, it reports the same events.
    EventTrace whole;
    // The one-shot read is the reference every split read below must reproduce.
    ReadRtf(c.rtf, whole);
    // A size of 1 splits every control word, every \' escape and every \bin payload across Feed
    // calls; 64 leaves most short cases in one or two pieces.
    for (size_t size : {size_t(1), size_t(2), size_t(5), size_t(64)}) {
        EventTrace pieces;
        RtfStreamReader reader(pieces);
        // The last piece is simply shorter: 12 bytes in pieces of 5 feed 5, 5 and 2 bytes, since
        // substr stops at the end of the input.
        for (size_t at = 0; at < c.rtf.size(); at += size) reader.Feed(std::string_view(c.rtf).substr(at, size));
        // Called after the last Feed so that anything held for an incomplete token or an open
        // group is reported, as ReadRtf does at the end of its input.
        reader.Finish();
        EXPECT_EQ(pieces.out, whole.out) << c.name << ", pieces of " << size;
    }
}

TEST(RtfReaderTest, TextAndCharacterFormats) {
    // In the expected strings a brace pair holds a paragraph's format and each bracket pair a run,
    // its text before the bar and its format after it. Runs of equal format join. In "auto colour
    // 0 sets nothing", \cf0 and \cf9 (past the three-entry colour table) set no colour, so x and y
    // show as one run "[xy]".
    const RtfCase cases[] = {
        {"plain text", Head("Hello"), "{}[Hello]"},
        {"bold toggles", Head("a\\b b\\b0 c"), "{}[a][b|b][c]"},
        {"italic, underline, strike", Head("\\i i\\i0\\ul u\\ulnone\\strike s\\strike0 n"), "{}[i|i][u|u][s|s][n]"},
        {"underline variants", Head("\\uldb d\\ul0 x"), "{}[d|u][x]"},
        {"super and sub", Head("x\\super 2\\nosupersub y\\sub 3"), "{}[x][2|sup][y][3|sub]"},
        {"font size", Head("\\fs20 ten\\fs21 half"), "{}[ten|fs20][half|fs21]"},
        {"font and colour", Head("\\f1\\cf1 red\\cf2\\highlight1 blue"),
         "{}[red|fArial fg#ff0000][blue|fArial fg#0000ff bg#ff0000]"},
        {"cb background", Head("\\cb2 x"), "{}[x|bg#0000ff]"},
        {"auto colour 0 sets nothing", Head("\\cf0 x\\cf9 y"), "{}[xy]"},
        {"groups restore formats", Head("a{\\b b{\\i c}d}e"), "{}[a][b|b][c|b i][d|b][e]"},
        {"plain resets", Head("\\b\\i\\fs30 x\\plain y"), "{}[x|b i fs30][y]"},
        {"code page 936 escapes", Head("\\f0 \\'d6\\'d0\\'ce\\'c4"), "{}[中文|f宋体]"},
        {"double byte split over an escape and a literal", Head("\\'d6\xD0\\'ce\xC4"), "{}[中文]"},
        {"charset 0 decodes as 1252", Head("\\f1 caf\\'e9"), "{}[café|fArial]"},
        {"charset 128 decodes as 932", Head("\\f2 \\'82\\'a0"), "{}[あ|fMS Mincho]"},
        {"charset 204 decodes as 1251", Head("\\f3 \\'c0"), "{}[А|fArial Cyr]"},
        {"ansicpg chooses the code page without fonts", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", "{}[café]"},
        {"pc declares DOS text", "{\\rtf1\\pc \\'81ber}", "{}[über]"},
        {"pca declares code page 850", "{\\rtf1\\pca caf\\'82}", "{}[café]"},
        {"mac declares Mac Roman", "{\\rtf1\\mac caf\\'8e}", "{}[café]"},
        {"a Mac font charset", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Times;}}\\f0 caf\\'8e}", "{}[café|fTimes]"},
        {"unicode with fallback", Head("\\u20013?\\u25991?"), "{}[中文]"},
        {"negative unicode", Head("\\u-3913?"), "{}[\xEF\x82\xB7]"},
        {"uc2 skips two", Head("\\uc2\\u20013??x\\uc0\\u25991 y"), "{}[中x文y]"},
        {"uc skip counts an escape as one", Head("\\u20013\\'3fz"), "{}[中z]"},
        {"symbols", Head("\\{\\}\\\\\\~\\_\\-\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"),
         "{}[{}"
         "\\\xC2\xA0\xE2\x80\x91\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D]"},
        {"tab", Head("a\\tab b"), "{}[a\tb]"},
        {"skipped destinations",
         Head("{\\*\\unknown hidden}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}"
              "{\\*\\themedata 0102}{\\listtable{\\list x}}shown"),
         "{}[shown]"},
        {"unknown words without star are ignored", Head("a\\foo b\\bar12 c"), "{}[abc]"},
        {"hyperlink field", Head("go {\\field{\\*\\fldinst HYPERLINK \"http://example.com/a\"}{\\fldrslt here}} now"),
         "{}[go ][here|u fg#0000ff href=http://example.com/a][ now]"},
        {"hyperlink with switch", Head("{\\field{\\*\\fldinst {HYPERLINK \\\\l \"top\" \"x.htm\"}}{\\fldrslt a}}"),
         "{}[a|u fg#0000ff href=x.htm]"},
        {"other fields show their result", Head("{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}"), "{}[7]"},
        {"pntext is shown for old lists", Head("{\\pntext\\'a1\\'a4\\tab}item"), "{}[·\titem]"},
    };
    for (const auto& c : cases) Check(c);
}

// "<table RxC>" gives rows by columns, as "empty cells" shows: three \cell in one row give 1x3. A
// table's width follows the cells a row ends, not its \cellx count, and a row with a different
// count starts a table of its own.
TEST(RtfReaderTest, ParagraphsAndTables) {
    // In "format applies to the paragraph it ends", \qc set before \par centres a, and since no
    // \pard follows it still holds for b.
    const RtfCase cases[] = {
        {"par and line", Head("a\\par b\\line c"), "{}[a]{}[b\\nc]"},
        {"backslash newline is par", Head("a\\\r\nb"), "{}[a]{}[b]"},
        {"page and sect end paragraphs", Head("a\\page b\\sect c"), "{}[a]{}[b]{}[c]"},
        {"alignment", Head("\\qc c\\par\\qr r\\par\\qj j\\par\\pard l"), "{qc}[c]{qr}[r]{qj}[j]{}[l]"},
        {"indents and spacing", Head("\\li720\\ri360\\fi-180\\sb120\\sa60 x"), "{li720 ri360 fi-180 sb120 sa60}[x]"},
        {"format applies to the paragraph it ends", Head("a\\qc\\par b"), "{qc}[a]{qc}[b]"},
        {"table",
         Head("\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\intbl c\\cell d\\cell\\row\\pard after"),
         "{}<table 2x2><cell>{}[a]<cell>{}[b]<cell>{}[c]<cell>{}[d]</table>{}[after]"},
        {"table after text", Head("before\\par\\trowd\\cellx1000\\intbl x\\cell\\row\\pard y"),
         "{}[before]{}<table 1x1><cell>{}[x]</table>{}[y]"},
        {"paragraphs inside a cell", Head("\\trowd\\cellx900\\intbl p1\\par p2\\cell\\row"),
         "{}<table 1x1><cell>{}[p1]{}[p2]</table>{}"},
        {"empty cells", Head("\\trowd\\cellx1\\cellx2\\cellx3\\intbl\\cell x\\cell\\cell\\row"),
         "{}<table 1x3><cell>{}<cell>{}[x]<cell>{}</table>{}"},
        {"a row of another width starts a table of its own",
         Head("\\trowd\\cellx1\\cellx2\\intbl a\\cell b\\cell\\row\\intbl c\\cell\\row\\intbl d\\cell\\row"),
         "{}<table 1x2><cell>{}[a]<cell>{}[b]</table>{}<table 2x1><cell>{}[c]<cell>{}[d]</table>{}"},
        {"cells declared but not ended are not made up", Head("\\trowd\\cellx1\\cellx2\\cellx3\\intbl a\\cell\\row"),
         "{}<table 1x1><cell>{}[a]</table>{}"},
        {"a row without \\row ends where the table does", Head("\\intbl a\\cell b\\cell\\pard c"),
         "{}<table 1x2><cell>{}[a]<cell>{}[b]</table>{}[c]"},
    };
    for (const auto& c : cases) Check(c);
}

// Goal sizes are in twips at 15 per pixel: 300 x 150 gives 20 x 10, and 600 x 300 gives 40 x 20
// for the broken PNG. Without a goal a PNG takes \picw and \pich as pixels, while the metafile's
// 2540 x 1270 hundredths of a millimetre, one inch by half an inch, give 96 x 48.
TEST(RtfReaderTest, Pictures) {
    // A 1 x 1 PNG.
    const std::string png =
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8cfc0000003010100"
        "18dd8db00000000049454e44ae426082";
    // For \bin the count is the number of raw bytes, half the hex string's length, and the bytes
    // follow the one space that ends the control word.
    const RtfCase cases[] = {
        {"png in hex, sized by goal", Head("a{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal150 " + png + "}b"),
         "{}[a][#|img 20x10][b]"},
        {"png as binary",
         Head("{\\pict\\pngblip\\picwgoal150\\pichgoal150\\bin" + std::to_string(png.size() / 2) + " " +
              QByteArray::fromHex(QByteArray::fromStdString(png)).toStdString() + "}"),
         "{}[#|img 10x10]"},
        {"png without goal uses pixels", Head("{\\pict\\pngblip\\picw30\\pich15 " + png + "}"), "{}[#|img 30x15]"},
        {"metafile becomes a sized placeholder", Head("{\\pict\\wmetafile8\\picw2540\\pich1270 0100090000}"),
         "{}[#|img 96x48]"},
        {"broken png becomes a placeholder", Head("{\\pict\\pngblip\\picwgoal600\\pichgoal300 00ff}"),
         "{}[#|img 40x20]"},
        {"nonshppict alternative is skipped",
         Head("{\\*\\shppict{\\pict\\pngblip\\picwgoal150\\pichgoal150 " + png +
              "}}{\\nonshppict{\\pict\\wmetafile8 0100}}"),
         "{}[#|img 10x10]"},
    };
    // In the shppict case only the PNG appears; the \nonshppict metafile adds no second image.
    for (const auto& c : cases) Check(c);
}

// What Word, WordPad and other word processors write beyond plain runs.
std::string WordHead(const std::string& body, const std::string& lists = "") {
    // A header like Head's but on code page 1252, with fonts 1, 2 and 4 declared charset 2, font 3
    // named Symbol with charset 0 and font 5 charset 134. Any list tables go between the font
    // table and the body.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times;}{\\f1\\fcharset2 Symbol;}"
           "{\\f2\\fcharset2 Wingdings;}{\\f3\\fcharset0 Symbol;}{\\f4\\fcharset2 Marlett;}"
           "{\\f5\\fcharset134 SimSun;}}" +
           lists + body + "}";
}

TEST(RtfReaderTest, SymbolFonts) {
    const RtfCase cases[] = {
        {"Symbol's bullet", WordHead("{\\f1\\'b7}\\tab item"), "{}[•\titem]"},
        {"Symbol's Greek and signs", WordHead("\\f1 abg\\'b3\\'a5"), "{}[αβγ≥∞]"},
        {"Symbol known by name in any charset", WordHead("\\f3 \\'b7"), "{}[•]"},
        {"Wingdings bullets, arrows and ticks", WordHead("\\f2 \\'a7\\'d8\\'fc\\'6c\\'76"), "{}[▪➢✓●❖]"},
        {"a symbol character written as \\u in the private area", WordHead("\\f1\\u-3913 ?\\f2\\u61607 ?"), "{}[•▪]"},
        {"private-area characters outside symbol fonts stay", WordHead("\\u-3913 ?"), "{}[\xEF\x82\xB7]"},
        {"a symbol position that draws nothing", WordHead("\\f1\\'80"), "{}[\xEF\xBF\xBD]"},
        {"another symbol font reads as 1252", WordHead("\\f4 a\\'e9"), "{}[aé|fMarlett]"},
    };
    for (const auto& c : cases) Check(c);
}

// A shape's \shptxt becomes paragraphs at its anchor and its \shprslt copy is not shown; a shape
// without text shows its fallback picture. In the nested case each \nestcell ends in a tab and
// each \nestrow in a line break (shown as \n), all inside the one outer cell, while \nonesttables
// is skipped.
TEST(RtfReaderTest, TextBoxesAndNestedTables) {
    const RtfCase cases[] = {
        {"a shape's text box shows as paragraphs where it is anchored",
         WordHead("before {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fillColor}{\\sv 255}}"
                  "{\\shptxt \\pard box one\\par box two\\par}}{\\shprslt{\\*\\do\\dobxcolumn"
                  "{\\dptxbx{\\dptxbxtext old copy\\par}}}}}after\\par"),
         "{}[before ]{}[box one]{}[box two]{}[after]{}"},
        {"a text box whose last paragraph has no \\par", WordHead("x{\\shp{\\*\\shpinst{\\shptxt boxed}}}y"),
         "{}[x]{}[boxed]{}[y]"},
        {"an old drawing object's text box", WordHead("{\\*\\do\\dobxpage\\dptxbx{\\dptxbxtext drawn\\par}}z"),
         "{}[drawn]{}[z]"},
        {"a shape without text keeps its fallback picture",
         WordHead("{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv x}}}{\\shprslt{\\pict\\wmetafile8"
                  "\\picwgoal300\\pichgoal300 0100}}}"),
         "{}[#|img 20x20]"},
        {"nested rows keep their text and their row ends",
         WordHead("\\trowd\\cellx4000\\intbl\\itap2 a\\nestcell b\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx100\\cellx200\\nestrow}{\\nonesttables\\par}"
                  "c\\nestcell{\\*\\nesttableprops\\trowd\\cellx100 late\\nestrow}\\itap1\\cell"
                  "\\trowd\\cellx4000\\row"),
         "{}<table 1x1><cell>{}[a\tb\t\\nc\tlate\\n]</table>{}"},
    };
    for (const auto& c : cases) Check(c);
}

TEST(RtfReaderTest, ListNumbersFromTheListTable) {
    // Level 1 decimal "1.", level 2 lower letter "a)", level 3 legal "1.1.1"
    // (its first level in upper roman turned decimal), a bullet list in
    // Symbol, and a list that starts at 5 in upper roman followed by a space.
    const std::string lists =
        "{\\*\\listtable"
        "{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc1\\levellegal1{\\leveltext\\'05\\'00.\\'01.\\'02;}{\\levelnumbers;}}"
        "{\\listname ;}\\listid10}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}\\f1}\\listid20}"
        "{\\list{\\listlevel\\levelnfc1\\levelstartat5\\levelfollow1{\\leveltext\\'01\\'00;}}\\listid30}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3929 ?;}\\f2}\\listid40}}"
        "{\\*\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid20\\ls2}{\\listoverride\\ls3\\listid30}{\\listoverride\\listid40\\ls4}}";
    // Counters run per level: a second level-2 item gives b), but after the level-1 item "two"
    // level 2 restarts at a). The \ls3 list starts at 5 (V) and its second paragraph goes on to
    // VI; \levelfollow1 puts a space after the label where the others have a tab. The override for
    // \ls3 names its \ls before its \listid, so order within an override does not matter.
    const RtfCase cases[] = {
        {"decimal, letters and legal levels",
         WordHead("\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 sub\\par\\pard\\ls1\\ilvl2 deep\\par"
                  "\\pard\\ls1\\ilvl1 sub2\\par\\pard\\ls1 two\\par\\pard\\ls1\\ilvl1 again\\par",
                  lists),
         "{}[1.\tone]{}[a)\tsub]{}[1.1.1\tdeep]{}[b)\tsub2]{}[2.\ttwo]{}[a)\tagain]{}"},
        {"bullets from a symbol font", WordHead("\\pard\\ls2 x\\par\\pard\\ls4 y\\par", lists), "{}[•\tx]{}[▪\ty]{}"},
        {"roman from 5, a space after", WordHead("\\pard\\ls3 a\\par\\ls3 b\\par", lists), "{}[V a]{}[VI b]{}"},
        {"a paragraph's own \\listtext wins", WordHead("\\pard\\ls1{\\listtext 7.\\tab}seven\\par", lists),
         "{}[7.\tseven]{}"},
        {"the label comes before a picture too",
         WordHead("\\pard\\ls1{\\pict\\wmetafile8\\picwgoal300\\pichgoal300 01}\\par", lists),
         "{}[1.\t][#|img 20x20]{}"},
        {"an \\ls the tables do not define shows no label", WordHead("\\pard\\ls9 x\\par", lists), "{}[x]{}"},
        {"\\pard ends the list", WordHead("\\pard\\ls1 a\\par\\pard b", lists), "{}[1.\ta]{}[b]"},
    };
    for (const auto& c : cases) Check(c);
}

// Letters repeat rather than carry: 28 is 26 + 2, so the second letter doubled gives "BB", and 780
// = 26 x 30 gives thirty z's, so 781 falls back to digits. Ordinals take "th" for 12 and "rd" for
// 23; 0 has no Roman form and stays "0"; the unknown format 99 gives decimal; a bullet level gives
// no text.
TEST(RtfReaderTest, ListNumberFormats) {
    const struct {
        int n, format;
        const char* shown;
    } cases[] = {
        {4, RtfListLevel::Decimal, "4"},
        {1994, RtfListLevel::UpperRoman, "MCMXCIV"},
        {9, RtfListLevel::LowerRoman, "ix"},
        {28, RtfListLevel::UpperLetter, "BB"},
        {26, RtfListLevel::LowerLetter, "z"},
        {2, RtfListLevel::Ordinal, "2nd"},
        {12, RtfListLevel::Ordinal, "12th"},
        {23, RtfListLevel::Ordinal, "23rd"},
        {7, RtfListLevel::DecimalZero, "07"},
        {3, RtfListLevel::Bullet, ""},
        {0, RtfListLevel::UpperRoman, "0"},
        {5, 99, "5"},
        // Repeated letters up to thirty of them; a list that starts at a
        // million shows digits, not 38,462 letters per paragraph.
        {780, RtfListLevel::LowerLetter, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
        {781, RtfListLevel::LowerLetter, "781"},
        {1000000, RtfListLevel::UpperLetter, "1000000"},
    };
    // The format is a plain int, which lets the case with 99 reach FormatNumber.
    for (const auto& c : cases)
        EXPECT_EQ(RtfListNumbering::FormatNumber(c.n, c.format), QString::fromUtf8(c.shown)) << c.n << " " << c.format;
}

// A row of 150 cells goes on in further rows of at most 63; nothing is lost.
TEST(RtfReaderTest, RowsOfMoreThan63Cells) {
    // One \cellx but 150 ended cells in one row, numbered 0 to 149 so each cell's text is unique
    // and its order can be checked.
    std::string body = "\\trowd\\cellx100\\intbl ";
    QStringList texts;
    for (int i = 0; i < 150; ++i) {
        body += std::to_string(i) + "\\cell ";
        texts << QString::number(i);
    }
    const std::string rtf = Head(body + "\\row\\pard after");
    EventTrace trace;
    ReadRtf(rtf, trace);
    // 150 cells split as 63 + 63 + 24, each reported once as <cell>.
    EXPECT_EQ(trace.out.count("<cell>"), 150);
    EXPECT_EQ(trace.out.count("<row 63>"), 2);
    EXPECT_EQ(trace.out.count("<row 1>"), 1);  // the \\cellx count of the last
    QTextDocument doc;
    LoadRtf(doc, rtf);
    // SkipEmptyParts drops empty paragraphs, leaving each cell's number in order followed by
    // "after".
    EXPECT_EQ(doc.toPlainText().split(u'\n', Qt::SkipEmptyParts), texts + QStringList{"after"});
    // The two full rows of 63 form one table and the remaining 24 cells a second, one row high.
    EXPECT_EQ(Describe(doc).count("<table 2x63>"), 1);
    EXPECT_EQ(Describe(doc).count("<table 1x24>"), 1);
}

// However many numbers a level's text repeats, a label stays short.
TEST(RtfReaderTest, ListLabelsStayShort) {
    std::string levelText = "\\'c8";  // 200 units: level 1's number again and again
    // Two hundred \'00 placeholders, each standing for level 1's number.
    for (int i = 0; i < 200; ++i) levelText += "\\'00";
    // Starting at 1000000 makes each copy seven digits, so uncapped the label would run to 1400
    // characters.
    const std::string lists = "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1000000{\\leveltext" +
                              levelText + ";}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
    const QString shown = RtfDisplayedText(WordHead("\\pard\\ls1 x\\par", lists));
    // The prefix shows the number repeated, "1000000" twice and the start of a third, before any
    // cut.
    EXPECT_TRUE(shown.startsWith("1000000100000010")) << shown.left(40).toStdString();
    // The label is held to kMaxLabel, with a margin of four for the characters the paragraph adds.
    EXPECT_LE(shown.size(), RtfListNumbering::kMaxLabel + 4);
}

// A Windows metafile of a blue rectangle filling a 200 x 100 window, as
// RTF's \wmetafile holds it (no placeable header), in hex.
std::string BlueRectangleWmf(bool withEnd = true) {
    // Sixteen-bit words of the metafile, record by record; each record's first two words are its
    // size in words, e.g. 5 for SetWindowOrg's five words.
    const std::vector<uint16_t> words = {1, 9, 0x0300, 40,  0,      1,      7,
                                         0, 0,                    // header: 40 words, 1 object, largest record 7 words
                                         5, 0, 0x020B, 0,   0,    // SetWindowOrg 0, 0
                                         5, 0, 0x020C, 100, 200,  // SetWindowExt 200 x 100
                                         7, 0, 0x02FC, 0,   0x0000, 0x00FF, 0,  // CreateBrushIndirect: solid blue
                                         4, 0, 0x012D, 0,                       // SelectObject 0
                                         7, 0, 0x041B, 100, 200,    0,      0,  // Rectangle 0, 0, 200, 100
                                         3, 0, 0};                              // end of file
    std::string hex;
    char buf[5];
    // Without the end record the last three words (3, 0, 0) are left off.
    for (size_t i = 0; i < words.size() - (withEnd ? 0 : 3); ++i) {
        // Each word goes out low byte first as four hex digits, so 0x0300 becomes "0003" and 40
        // becomes "2800"; buf holds those four digits and the terminating NUL.
        std::snprintf(buf, sizeof buf, "%02x%02x", words[i] & 0xFF, words[i] >> 8);
        hex += buf;
    }
    return hex;
}

// The picture a document shows for a metafile: drawn, or the grey placeholder.
QImage ShownPicture(const std::string& rtf, QString* name) {
    // Loads the RTF and returns the first image found in any block, reporting its resource name
    // through name so callers can tell a drawn picture from a placeholder.
    QTextDocument doc;
    LoadRtf(doc, rtf);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                *name = it.fragment().charFormat().toImageFormat().name();
                // The picture is looked up by that name among the document's image resources,
                // where LoadRtf must have stored it.
                return doc.resource(QTextDocument::ImageResource, QUrl(*name)).value<QImage>();
            }
    // With no image fragment the result is a null QImage and name is left as it was.
    return {};
}

TEST(RtfReaderTest, WindowsMetafilesAreDrawn) {
    QString name;
    const QImage drawn =
        ShownPicture("{\\rtf1 {\\pict\\wmetafile8\\picwgoal3000\\pichgoal1500 " + BlueRectangleWmf() + "}}", &name);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_FALSE(name.startsWith(kPlaceholderPrefix));
    // The image size equals the metafile's 200 x 100 window, which here also equals the goal of
    // 3000 x 1500 twips at 15 twips per pixel.
    EXPECT_EQ(drawn.size(), QSize(200, 100));
    // The middle of the window lies inside the rectangle, so it must be the brush's blue.
    EXPECT_EQ(drawn.pixelColor(100, 50), QColor(Qt::blue));
    // A damaged metafile (its end record missing), an enhanced one and an
    // absurd size keep the grey placeholder.
    const std::string kept[] = {
        "{\\rtf1 {\\pict\\wmetafile8\\picwgoal3000\\pichgoal1500 " + BlueRectangleWmf(false) + "}}",
        "{\\rtf1 {\\pict\\emfblip\\picwgoal3000\\pichgoal1500 " + BlueRectangleWmf() + "}}",
        "{\\rtf1 {\\pict\\wmetafile8\\picwgoal3000\\pichgoal1500 0100090000}}",
    };
    // The three inputs: the metafile without its end record, the same words labelled \emfblip, and
    // a five-byte body.
    for (const std::string& rtf : kept) {
        const QImage placeholder = ShownPicture(rtf, &name);
        EXPECT_TRUE(name.startsWith(kPlaceholderPrefix)) << rtf.substr(0, 40);
        // Placeholders are filled with grey D0D0D0, so a pixel near the corner tells them from a
        // drawing.
        EXPECT_EQ(placeholder.pixelColor(5, 5), QColor(0xD0, 0xD0, 0xD0)) << rtf.substr(0, 40);
    }
}

// Pictures that cannot be shown keep their size on the page, but a body of
// many large ones must not cost a full-size image each.
TEST(RtfReaderTest, PlaceholdersShareOneSmallImage) {
    // 31680 twips at 15 twips per pixel gives the 2112-pixel width each placeholder must keep.
    const std::string big = "{\\pict\\emfblip\\picwgoal31680\\pichgoal31680 0100}";
    QTextDocument doc;
    LoadRtf(doc, "{\\rtf1 " + big + big + big + "}");
    QSet<qint64> images;
    int shown = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
            if (!f.isValid()) continue;
            ++shown;
            EXPECT_EQ(f.width(), 2112);
            const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            // However large the reserved size, the image behind it holds at most 16 x 16 pixels.
            EXPECT_LE(image.width() * image.height(), 16 * 16);
            // QImage copies that share data share a cacheKey, so one key for three pictures means
            // a single image behind all of them.
            images.insert(image.cacheKey());
        }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(images.size(), 1);
}

// Text after the outermost group closes is not shown, so "b" and "c" vanish. Huge parameters are
// clamped, \fs to 3276 and \li to -31680. \'zz is no escape and shows as text, while \'4 at the
// end is dropped. Of a 40-letter control word only 32 letters count; the other 8 show as text.
TEST(RtfReaderTest, MalformedInputShowsWhatItCan) {
    const RtfCase cases[] = {
        {"missing closing braces", "{\\rtf1 {\\b bold {\\i more", "{}[bold |b][more|b i]"},
        {"extra closing braces", "{\\rtf1 a}}}b{c}", "{}[a]"},
        {"huge parameter", Head("\\fs99999999999999999 x\\li-99999999999 y"), "{li-31680}[xy|fs3276]"},
        {"truncated escape", Head("a\\'4"), "{}[a]"},
        {"escape without hex", Head("a\\'zz"), "{}[azz]"},
        {"bin longer than the data", "{\\rtf1 a{\\pict\\pngblip\\bin999 xyz", "{}[a][#|img 16x16]"},
        {"backslash at the end", "{\\rtf1 a\\", "{}[a]"},
        {"nul bytes", std::string("{\\rtf1 a\0b}", 11), "{}[ab]"},
        {"control word of 40 letters", Head("a\\" + std::string(40, 'x') + " b"), "{}[axxxxxxxx b]"},
        {"unicode out of range", Head("\\u99999999?x"), "{}[\xEF\xBF\xBDx]"},
    };
    for (const auto& c : cases) Check(c);
}

// A nesting of 100000 groups must be read whole, and 300000 groups never closed must still give
// their text, both through the fast path and in the built document.
TEST(RtfReaderTest, HundredThousandNestedGroups) {
    const std::string rtf = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
    EXPECT_EQ(RtfDisplayedText(rtf), "deep end");
    const std::string unclosed = "{\\rtf1 " + std::string(300000, '{') + "x";
    EXPECT_EQ(RtfDisplayedText(unclosed), "x");
    QTextDocument doc;
    LoadRtf(doc, rtf);
    EXPECT_EQ(doc.toPlainText(), "deep end");
}

}  // namespace
}  // namespace qbx
