// Writes a real-looking sample document: Chinese and English articles, RTF and
// plain bodies, folders three levels deep, a long formatted RTF article
// (headings, colour, a list, a table, a picture), a chapter long enough for
// read-book mode, an HTML page with a picture beside it, a node with a
// password ("quire"), a recycle bin and two bookmarks.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "support/QbxWriter.h"

using namespace qbx::testing;

namespace {

// RTF text: code page 936 bytes as \'hh escapes, the RTF specials escaped.
std::string RtfText(const std::string& utf8) {
    std::string out;
    // Each byte of the code page 936 text is handled alone: bytes from 0x80 up become \'hh with
    // two lowercase hex digits, so byte 0xC4 gives \'c4; backslash and braces get a leading
    // backslash; other ASCII bytes pass through. buf holds the four characters and the terminating
    // null.
    for (unsigned char c : Gbk(utf8)) {
        char buf[8];
        if (c >= 0x80) {
            std::snprintf(buf, sizeof buf, "\\'%02x", c);
            out += buf;
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A plain RTF article: one paragraph per line.
std::string Rtf(const std::string& utf8Paragraphs) {
    std::string body;
    size_t start = 0;
    // Each newline ends a paragraph with \par and CR LF; the text after the last newline is closed
    // by the \par in the wrapper, so "a\nb" becomes a\par CR LF b\par CR LF. A trailing newline
    // leaves an empty last paragraph.
    for (size_t end; (end = utf8Paragraphs.find('\n', start)) != std::string::npos; start = end + 1)
        body += RtfText(utf8Paragraphs.substr(start, end - start)) + "\\par\r\n";
    body += RtfText(utf8Paragraphs.substr(start));
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
           "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs20 " +
           body + "\\par\r\n}\r\n";
}

std::string Crlf(const std::string& utf8) {
    // Inserts a carriage return before every line feed, then converts to GBK, so "a\nb" becomes a
    // CR LF b. Text that already holds CR LF would get a second CR.
    std::string out;
    for (char c : utf8) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return Gbk(out);
}

void PutBe32(std::string& s, uint32_t v) {
    // Writes the most significant byte first, as PNG requires: 48 becomes 00 00 00 30.
    for (int i = 3; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
}

std::string PngChunk(const char* type, const std::string& data) {
    // A PNG chunk: the length counts only the data, and the CRC covers type and data together.
    // IEND with no data comes out as 12 bytes.
    std::string c;
    PutBe32(c, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    c += body;
    PutBe32(c, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    return c;
}

// A 48 x 48 RGB picture: a blue sky over green hills.
std::string Picture() {
    const int w = 48, h = 48;
    std::string raw;
    // Each of the 48 rows is a zero filter byte, meaning no filter, then 48 RGB pixels: 145 bytes
    // a row and 6,960 in all.
    for (int y = 0; y < h; ++y) {
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            // The edge sits at 30 plus up to 6 either way, so the hill line wanders between y = 24
            // and y = 36 as x goes across.
            const bool hill = y > 30 + 6 * std::sin(x / 6.0);
            raw += static_cast<char>(hill ? 40 : 90);
            raw += static_cast<char>(hill ? 160 : 150);
            raw += static_cast<char>(hill ? 60 : 230);
        }
    }
    // compressBound sizes the buffer for any input of this length; compress writes the zlib stream
    // that IDAT expects and sets len to its real length, which the resize keeps.
    uLongf len = compressBound(raw.size());
    std::string z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    z.resize(len);
    std::string ihdr;
    PutBe32(ihdr, w);
    PutBe32(ihdr, h);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

std::string Hex(const std::string& bytes) {
    // Two lowercase hex digits per byte, with a CR LF after every 64 bytes (128 digits), as RTF
    // picture data.
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += digits[static_cast<unsigned char>(bytes[i]) >> 4];
        out += digits[static_cast<unsigned char>(bytes[i]) & 15];
        if (i % 64 == 63) out += "\r\n";
    }
    return out;
}

// A formatted article as a word processor writes it: headings, bold and
// colour, a bulleted list, a table and a picture.
std::string FormattedArticle() {
    // RTF font sizes are half-points: \fs36 is an 18-point heading and \fs20 returns to 10 points.
    std::string r =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\fswiss Arial;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green96\\blue160;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\sb120\\sa120\\b\\f0\\fs36 " +
        RtfText("书房里的四件宝") + "\\b0\\fs20\\par\r\n\\pard\\qc\\i " + RtfText("Four treasures of the study") +
        "\\i0\\par\r\n";
    r += "\\pard\\sa120\\fi420 " + RtfText("古人把笔、墨、纸、砚称为“文房四宝”。它们各有来历，") + "\\b\\cf2 " +
         RtfText("缺一不可") + "\\cf0\\b0 " + RtfText("。下面分别介绍，并附一张小画，看看用它们画出的山水。") +
         "\\par\r\n";
    r += "\\pard\\sb240\\sa60\\b\\fs28\\cf3 " + RtfText("一、四宝一览") + "\\cf0\\b0\\fs20\\par\r\n";
    const char* items[][2] = {{"笔", "以湖州所产最有名，称“湖笔”。"},
                              {"墨", "以徽州所产最有名，称“徽墨”。"},
                              {"纸", "以宣州所产最有名，称“宣纸”。"},
                              {"砚", "以端州所产最有名，称“端砚”。"}};
    for (const auto& item : items)
        r += "\\pard\\li360 \\bullet  \\b " + RtfText(item[0]) + "\\b0 " + RtfText(item[1]) + "\\par\r\n";
    r += "\\pard\\sb240\\sa60\\b\\fs28\\cf3 " + RtfText("二、产地与特点") + "\\cf0\\b0\\fs20\\par\r\n";
    const char* rows[][3] = {{"名称", "产地", "特点"},
                             {"湖笔", "浙江湖州", "尖、齐、圆、健"},
                             {"徽墨", "安徽徽州", "色泽黑润，经久不褪"},
                             {"宣纸", "安徽宣城", "柔韧洁白，久藏不腐"},
                             {"端砚", "广东肇庆", "石质细腻，发墨不损毫"}};
    // Only the first row is the header: its cells are wrapped in \b and \b0, and the flag is
    // cleared after it.
    bool header = true;
    for (const auto& row : rows) {
        // Each row repeats its own definition: three bordered cells whose right edges sit at 1800,
        // 3800 and 7600 twips.
        r += "\\trowd\\trgaph108\\trleft0\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx1800"
             "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx3800"
             "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx7600\r\n";
        for (const char* cell : row)
            r += "\\pard\\intbl" + std::string(header ? "\\b " : " ") + RtfText(cell) + (header ? "\\b0" : "") +
                 "\\cell ";
        r += "\\row\r\n";
        header = false;
    }
    r += "\\pard\\sb240\\sa60\\b\\fs28\\cf3 " + RtfText("三、一张小画") + "\\cf0\\b0\\fs20\\par\r\n";
    // picwgoal and pichgoal of 1440 twips ask for the 48 x 48 pixels to be shown one inch square.
    r += "\\pard\\qc{\\pict\\pngblip\\picw48\\pich48\\picwgoal1440\\pichgoal1440\r\n" + Hex(Picture()) + "}\\par\r\n";
    r += "\\pard\\qc\\i\\fs18 " + RtfText("青山绿水（示意）") + "\\i0\\fs20\\par\r\n";
    r += "\\pard\\sa120\\fi420 " +
         RtfText("用好四宝，先要养成好习惯：笔用完要洗净，墨要随磨随用，纸要平放防潮，砚要常保清洁。") + "\\ul " +
         RtfText("Take care of your tools, and they will take care of your writing.") + "\\ulnone\\par\r\n}\r\n";
    return r;
}

// A long chapter for read-book mode and searching: many paragraphs of a
// journey along a river, in Chinese with an English line now and then.
std::string LongChapter() {
    const char* scenes[] = {
        "天刚亮，船就离开了码头。江面上起了薄雾，远处的山只露出一道淡淡的影子。",
        "船家说，顺风的话，傍晚就能到下一个渡口。我坐在船头，看两岸的竹林慢慢向后退去。",
        "中午在一个小镇靠岸。镇上只有一条街，街边卖豆腐、卖草鞋，也卖刚出水的鲜鱼。",
        "午后风大，船帆鼓得满满的。浪打在船舷上，溅起的水花落在书页上，留下一个个圆点。",
        "傍晚时分，江水被夕阳染成金色。渔船一只只回来，船上的人相互招呼，声音在水面上传得很远。",
        "夜里泊船。月亮从山后升起来，照得江面一片银白。The moon rose over the hills and the river turned to silver.",
        "我想起小时候读过的诗：“月出惊山鸟，时鸣春涧中。”那时只觉得句子好听，现在才懂得其中的安静。",
        "第二天下起了小雨。雨点落在篷上，沙沙作响，像有人在远处翻书。",
        "雨停之后，空气格外清新。岸边的石阶湿漉漉的，几个孩子赤着脚在上面跑来跑去。",
        "船过峡口，两岸的山忽然高起来，江面变窄，水流也急了。船家一声不响，只是稳稳地握着舵。",
        "出了峡口，眼前又是一片开阔。一群白鹭从芦苇里飞起，掠过水面，向对岸飞去。",
        "Along the river, every town keeps its own small market, its own ferry, and its own stories.",
    };
    std::string text;
    int paragraph = 0;
    // Six days, each a heading, twelve paragraphs and an empty line: 84 lines before Crlf converts
    // them.
    for (int day = 1; day <= 6; ++day) {
        text += "第" + std::to_string(day) + "日\n";
        // The index (paragraph + day) % 12 shifts the start by one each day: day 1 begins at scene
        // 1, day 2 at scene 2, and every day still uses all twelve scenes once.
        for (int i = 0; i < 12; ++i) text += std::string(scenes[(paragraph++ + day) % 12]) + "\n";
        text += "\n";
    }
    return Crlf(text);
}

WNode Folder(const std::string& title, int depth) { return WNode{.title = Gbk(title), .depth = depth, .icon = 1}; }

// Titles go through Gbk here; bodies arrive already encoded, since Rtf and Crlf do their own
// conversion.
WNode Text(const std::string& title, int depth, int format, const std::string& body) {
    return WNode{.title = Gbk(title), .depth = depth, .icon = 2, .contentFormat = format, .body = body};
}

// Big5 bytes as RTF \'hh escapes.
std::string Big5Rtf(const std::string& utf8) {
    std::string out;
    for (unsigned char c : Big5(utf8)) {
        char buf[8];
        // Unlike RtfText, backslash and braces are escaped as \'hh too, so '{' becomes \'7b; other
        // ASCII bytes go through %c unchanged.
        std::snprintf(buf, sizeof buf, c >= 0x80 || c == '\\' || c == '{' || c == '}' ? "\\'%02x" : "%c", c);
        out += buf;
    }
    return out;
}

// A blue rectangle with a red frame as a Windows metafile, in hex.
std::string MetafileHex() {
    const uint16_t words[] = {1, 9, 0x0300, 47,  0,      2,      7,      0,      0,  // header
                              5, 0, 0x020B, 0,   0,                                  // SetWindowOrg
                              5, 0, 0x020C, 100, 200,                                // SetWindowExt
                              7, 0, 0x02FC, 0,   0x8040, 0x00D0, 0,                  // solid brush
                              4, 0, 0x012D, 0,                                       // SelectObject
                              8, 0, 0x02FA, 0,   4,      0,      0x00C0, 0x0000,     // red pen, 4 wide
                              4, 0, 0x012D, 1,                                       // SelectObject
                              7, 0, 0x041B, 96,  196,    4,      4,                  // Rectangle
                              3, 0, 0};
    std::string hex;
    for (uint16_t w : words) {
        char buf[8];
        // Each 16-bit word is written low byte first as four hex digits, so 0x020B becomes 0b02.
        std::snprintf(buf, sizeof buf, "%02x%02x", w & 0xFF, w >> 8);
        hex += buf;
    }
    return hex;
}

// An article as Word writes it on a Traditional Chinese system: Big5 text
// in a font that names no code page, numbered and bulleted lists that carry
// no numbers of their own, a Symbol bullet, a text box and a metafile.
std::string WordArticle() {
    // The two list definitions are reached as \ls1 and \ls2 through the override table, and \ilvl1
    // puts the second item at the first list's second level.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil " + Big5Rtf("新細明體") +
           ";}{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 Wingdings;}}"
           "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
           "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}}\\listid1}"
           "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'a7;}\\f2}\\listid2}}"
           "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
           "\\f0\\fs24\\b " +
           Big5Rtf("讀書的方法") + "\\b0\\par\\pard\\ls1 " + Big5Rtf("慢慢地讀") + "\\par\\pard\\ls1\\ilvl1 " +
           Big5Rtf("一句一句地想") + "\\par\\pard\\ls1 " + Big5Rtf("再讀一遍") + "\\par\\pard\\ls2 " + Big5Rtf("筆") +
           "\\par\\pard\\ls2 " + Big5Rtf("墨") + "\\par\\pard{\\f1\\'b7}\\tab " + Big5Rtf("符號字型的圓點") + "\\par " +
           Big5Rtf("下面是一個文字方塊：") + "{\\shp{\\*\\shpinst{\\shptxt " + Big5Rtf("方塊裡的文字") +
           "\\par}}}"
           "{\\pict\\wmetafile8\\picwgoal3000\\pichgoal1500 " +
           MetafileHex() + "}\\par}";
}

// The same kind of document as a Traditional Chinese system wrote it: every
// text in Big5.
void WriteBig5Sample(const char* path) {
    auto folder = [](const std::string& title, int depth) {
        return WNode{.title = Big5(title), .depth = depth, .icon = 1};
    };
    // The document dates and the recycle-bin icon match the GBK sample written by main.
    WDocument doc;
    doc.author = Big5("書齋");
    doc.buildDate = 38000.4;
    doc.editDate = 39500.75;
    WNode article{.title = Big5("讀書的方法"), .depth = 1, .icon = 2, .contentFormat = 2, .body = WordArticle()};
    article.author = Big5("書齋");
    article.keyword = Big5("讀書 筆記");
    std::string poem = Big5("國破山河在，城春草木深。\r\n感時花濺淚，恨別鳥驚心。\r\n");
    WNode chunwang{.title = Big5("春望"), .depth = 1, .icon = 2, .contentFormat = 3, .body = poem};
    chunwang.author = Big5("杜甫");
    // The poem's Big5 bytes serve as both the node's body and its attachment's content.
    chunwang.attachments = {{.name = Big5("許多筆記.txt"), .content = poem, .saveTime = 38001.5}};
    doc.nodes = {folder("繁體文件", 0), article, chunwang, folder("許多筆記", 0),
                 WNode{.title = Big5("資源回收筒"), .icon = 70}};
    WriteFile(path, BuildDocument(doc));
}

}  // namespace

int main(int argc, char** argv) {
    // One path writes the GBK sample; a second also writes the Big5 sample, before the main one.
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: make_sample OUTPUT.qbx [BIG5_OUTPUT.qbx]\n";
        return 1;
    }
    if (argc == 3) WriteBig5Sample(argv[2]);
    WDocument doc;
    doc.author = Gbk("书斋");
    doc.buildDate = 38000.4;  // 2004
    doc.editDate = 39500.75;

    WNode poems = Folder("唐诗选读", 0);
    WNode libai = Folder("李白", 1);
    WNode jingye = Text("静夜思", 2, 2, Rtf("床前明月光，\n疑是地上霜。\n举头望明月，\n低头思故乡。"));
    jingye.author = Gbk("李白");
    jingye.keyword = Gbk("思乡 月亮 moon");
    WNode early = Folder("早期作品", 2);
    WNode emei =
        Text("峨眉山月歌", 3, 3, Crlf("峨眉山月半轮秋，\n影入平羌江水流。\n夜发清溪向三峡，\n思君不见下渝州。\n"));
    emei.keyword = Gbk("峨眉 月");
    WNode dufu = Folder("杜甫", 1);
    WNode chunwang = Text("春望", 2, 0, Crlf("国破山河在，城春草木深。\n感时花溅泪，恨别鸟惊心。\n"));
    chunwang.author = Gbk("杜甫");

    WNode notes = Folder("Reading notes", 0);
    WNode english = Text("On reading slowly", 1, 4,
                         Crlf("Read slowly, and read again.\nA good book is a conversation across the years.\n"
                              "Search for \"moon\" to find the poems that mention it.\n"));
    english.author = "Editor";
    english.keyword = "reading habit";
    WNode mixed = Text("English and 中文 mixed", 1, 2,
                       Rtf("This article mixes English and Chinese.\n中文与English混排，检验字体与换行。"));

    // The HTML page loads hills.png by its bare name, so the two attachment names must stay as
    // they are.
    WNode page = WNode{.title = Gbk("网页：山水"), .depth = 1, .icon = 3};
    page.attachments = {
        {.name = "index.htm",
         .content = Gbk("<html><head><meta charset=\"gb2312\"><title>山水</title></head><body>"
                        "<h1>山水</h1><p>青山绿水，一幅小画。</p><img src=\"hills.png\" width=\"192\"></body></html>"),
         .saveTime = 38001.5},
        {.name = "hills.png", .content = Picture(), .saveTime = 38001.5},
    };
    WNode secret = Text("私人笔记（密码 quire）", 1, 1,
                        Crlf("这是一篇受密码保护的笔记。\nThis note is protected by a password.\n"));
    secret.password = "quire";
    // Besides its body, the protected node has an attachment, so the sample holds protected
    // content of both kinds.
    secret.attachments = {{.name = "note.txt", .content = "attached to a protected node\r\n"}};

    WNode study = Folder("长文", 0);
    WNode treasures = Text("书房里的四件宝", 1, 2, FormattedArticle());
    treasures.author = Gbk("书斋");
    treasures.keyword = Gbk("文房四宝 笔墨纸砚");
    treasures.pubDate = 38200.6;
    WNode river = Text("江上行记（长篇）", 1, 3, LongChapter());
    river.author = Gbk("书斋");
    river.keyword = Gbk("游记 长江 moon");
    river.pubDate = 38250.0;

    WNode bin = WNode{.title = Gbk("回收站"), .depth = 0, .icon = 70};
    WNode deleted = Text("已删除的文章", 1, 0, Crlf("这篇文章在回收站里。\n"));

    // The order of this list fixes each node's index, and together with the depths it lays out the
    // tree, with depths from 0 to 3.
    doc.nodes = {poems, libai, jingye, early, emei,      dufu,  chunwang, notes,  english,
                 mixed, page,  secret, study, treasures, river, bin,      deleted};
    // Bookmarks store indexes into doc.nodes: jingye is at 2 and english at 8, so reordering the
    // list means updating these.
    doc.bookmarks[0] = 2;  // 静夜思
    doc.bookmarks[1] = 8;  // On reading slowly
    WriteFile(argv[1], BuildDocument(doc));
    return 0;
}
