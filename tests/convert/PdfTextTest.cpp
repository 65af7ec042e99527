// A PDF book's text layer gives back every character its pages show: CJK
// fonts draw many common hanzi with the glyph of a radical, and the PDF must
// still name the hanzi, or a reader's Find misses what is on the page.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "convert/Converter.h"
#include "convert/PdfBook.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/TempDir.h"
#include "text/CodePageText.h"
#include "text/TextEncoding.h"
#include "text/TextShaping.h"

namespace qbx {
namespace {

using namespace testing;

bool IsHan(char32_t c) { return QChar::script(c) == QChar::Script_Han && QChar::category(c) == QChar::Letter_Other; }

// Radicals (Kangxi, Supplement) and strokes: none belongs in a book of hanzi.
bool IsRadicalOrStroke(char32_t c) { return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x31C0 && c <= 0x31EF); }

// Every two-byte code of `leads` x `trails`, as a document stores them.
std::string Codes(int firstLead, int lastLead, std::initializer_list<std::pair<int, int>> trails, int lastCode) {
    std::string bytes;
    for (int lead = firstLead; lead <= lastLead; ++lead)
        for (const auto& [first, last] : trails)
            for (int trail = first; trail <= last; ++trail)
                if ((lead << 8 | trail) <= lastCode) bytes += {char(lead), char(trail)};
    return bytes;
}

// The hanzi of `text`, in order.
QString HanOf(const QString& text) {
    std::u32string han;
    for (const char32_t c : text.toUcs4())
        if (IsHan(c)) han += c;
    return QString::fromStdU32String(han);
}

QString PdfText(const QString& path) {
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    extract.waitForFinished(60000);
    return QString::fromUtf8(extract.readAllStandardOutput());
}

// The names of the fonts a PDF embeds, as pdffonts lists them.
QStringList PdfFonts(const QString& path) {
    QProcess list;
    list.start(QStringLiteral("pdffonts"), {path});
    list.waitForFinished(60000);
    QStringList names;
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) names << lines[i].section(u' ', 0, 0);
    return names;
}

struct CharacterSet {
    const char* name;
    std::string title;  // in the set's encoding: it tells the document's encoding
    std::string codes;
    qsizetype hanzi;  // how many the codes hold
    TextEncoding encoding;
    const char* face;  // the CJK face its glyph forms come from
    std::string sample;
};

void PrintTo(const CharacterSet& set, std::ostream* os) { *os << set.name; }

class PdfTextTest : public ::testing::TestWithParam<CharacterSet> {
protected:
    // The set's document: all its codes, then the sample.
    std::string Document() {
        const CharacterSet& set = GetParam();
        WDocument doc;
        doc.nodes = {WNode{.title = set.title, .body = set.codes}, WNode{.title = set.title, .body = set.sample}};
        const std::string document = dir.File("hanzi.qbx");
        WriteFile(document, BuildDocument(doc));
        return document;
    }
    // Every hanzi of the set comes back from the book as itself, in order.
    void ExpectEveryHanzi(const QString& book) {
        const CharacterSet& set = GetParam();
        const QString expected = HanOf(DecodeDocumentText(set.encoding, set.codes));
        ASSERT_EQ(expected.toUcs4().size(), set.hanzi);
        const QString text = PdfText(book);
        // A line at a page's foot is also drawn (clipped away) at the next
        // page's head, so text may come twice, but never in place of other text.
        const std::u32string found = HanOf(text).toStdU32String(), wanted = expected.toStdU32String();
        size_t next = 0, matched = 0;
        for (; matched < wanted.size(); ++matched) {
            const size_t at = found.find(wanted[matched], next);
            if (at == std::u32string::npos) break;
            next = at + 1;
        }
        if (matched < wanted.size()) {
            QString missing, radicals;
            for (const char32_t c : wanted)
                if (found.find(c) == std::u32string::npos) missing += QString::fromUcs4(&c, 1);
            for (const char32_t c : text.toUcs4())
                if (IsRadicalOrStroke(c)) radicals += QString::fromUcs4(&c, 1);
            ADD_FAILURE() << "in order up to " << matched << " of " << wanted.size() << "; missing " << missing.size()
                          << ": " << missing.left(200).toStdString() << "\nradicals " << radicals.size() << ": "
                          << radicals.left(200).toStdString();
        }
        const QString sample = DecodeDocumentText(set.encoding, set.sample);
        EXPECT_TRUE(QString(text).remove(u'\n').contains(sample)) << sample.toStdString();
    }
    // Its hanzi are drawn in the CJK face of the set's language.
    void ExpectFaces(const QString& book) {
        for (const QString& font : PdfFonts(book))
            if (font.contains(QLatin1String("CJK")))
                EXPECT_TRUE(font.contains(QLatin1String(GetParam().face))) << font.toStdString();
    }
    TempDir dir;
};

// Every hanzi of the set comes back from the PDF as itself, drawn in the
// face of the document's language (the test runs in no CJK locale).
TEST_P(PdfTextTest, EveryHanziIsFoundAsItself) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "poppler-utils is needed (scripts/install-deps.sh)";
    const CharacterSet& set = GetParam();
    auto opening = DocumentSession::Open(Document(), 0);
    ASSERT_TRUE(opening.session);
    // Told from the titles, as the window and the command line do.
    opening.session->SetEncoding(ResolveEncoding(EncodingChoice::Auto, opening.session->TitleSample()));
    ASSERT_EQ(opening.session->Encoding(), set.encoding);
    const QString book = QString::fromStdString(dir.File("hanzi.pdf"));
    ConvertDocument(*opening.session, {.target = book, .format = BookFormat::Pdf});
    ExpectEveryHanzi(book);
    ExpectFaces(book);
}

// In a CJK locale Qt would shape text in that locale's language, and a CJK
// face would draw its forms with glyphs no character maps to: the book
// keeps the forms of its own language and its text all the same.
TEST_P(PdfTextTest, EveryHanziIsFoundInACjkLocale) {
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    locales.waitForFinished(10000);
    const QString installed = QString::fromUtf8(locales.readAllStandardOutput());
    const QString book = QString::fromStdString(dir.File("hanzi.pdf"));
    const std::string document = Document();
    for (const char* locale : {"zh_CN", "zh_TW", "ja_JP"}) {
        SCOPED_TRACE(locale);
        if (!installed.contains(QLatin1String(locale) + QLatin1String(".utf8")))
            GTEST_SKIP() << locale << ".UTF-8 is not installed (scripts/install-deps.sh)";
        QProcess convert;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QLatin1String(locale) + QLatin1String(".UTF-8"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        convert.setProcessEnvironment(environment);
        convert.start(QStringLiteral(QBXTOOL_PATH),
                      {QStringLiteral("convert"), QStringLiteral("--force"), QString::fromStdString(document), book});
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        ExpectEveryHanzi(book);
        ExpectFaces(book);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CharacterSets, PdfTextTest,
    ::testing::Values(
        // GB2312's hanzi, GB18030's levels 1 and 2 (B0A1-F7FE); the sample's
        // forms differ between the Chinese and Japanese faces.
        CharacterSet{"Gb2312", Gbk("关于我们的故事"), Codes(0xB0, 0xF7, {{0xA1, 0xFE}}, 0xF7FE), 6763,
                     TextEncoding::Gb18030, "CJKsc", Gbk("风大，门直骨令写")},
        // Big5's common hanzi (A440-C67E).
        CharacterSet{"Big5", Big5("關於我們的故事"), Codes(0xA4, 0xC6, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xC67E), 5401,
                     TextEncoding::Big5, "CJKtc", Big5("風大，門直骨令寫")}),
    [](const ::testing::TestParamInfo<CharacterSet>& info) { return std::string(info.param.name); });

// Characters beyond the first plane (Extension B, four bytes in GB18030) are
// drawn and found too: Qt's writer leaves their glyphs without text. The
// Noto CJK faces draw 𠀋 and 𠮟; only the fallback face draws 𪚥 𠀀 𠀁 𪘀.
TEST(PdfBeyondTheFirstPlaneTest, ExtensionBCharactersAreFound) {
    TempDir dir;
    const QString shown = QString::fromUtf8("甲𠀋乙𪚥𠮟丙𠀀𠀋丁𠀁𪚥戊𪘀");
    WDocument doc;
    doc.nodes = {
        WNode{.title = Gbk("关于我们的故事"), .body = EncodeDocumentText(TextEncoding::Gb18030, shown).toStdString()}};
    const std::string document = dir.File("beyond.qbx");
    WriteFile(document, BuildDocument(doc));
    auto opening = DocumentSession::Open(document, 0);
    ASSERT_TRUE(opening.session);
    const QString book = QString::fromStdString(dir.File("beyond.pdf"));
    ConvertDocument(*opening.session, {.target = book, .format = BookFormat::Pdf});
    const QString text = PdfText(book);
    EXPECT_TRUE(text.contains(shown)) << text.toStdString();
    const QStringList fonts = PdfFonts(book);
    EXPECT_TRUE(std::ranges::any_of(fonts, [](const QString& f) { return f.endsWith(HanFallbackFace()); }))
        << fonts.join(u' ').toStdString();
}

// A book in the other script: an RTF body's runs change script, keep their
// formats and all reach the page.
TEST(PdfScriptTest, ABookInTheOtherScriptShowsEveryRunConverted) {
    TempDir dir;
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int run = 0; run < 200; ++run) rtf += run % 2 ? "{\\b \xCD\xBC\xCA\xE9\xB9\xDD} " : "\xB7\xE7\xB4\xF3 ";
    rtf += "}";
    WDocument doc;
    doc.nodes = {WNode{.title = Gbk("图书馆"), .contentFormat = 2, .body = rtf}};
    const std::string document = dir.File("script.qbx");
    WriteFile(document, BuildDocument(doc));
    auto opening = DocumentSession::Open(document, 0);
    ASSERT_TRUE(opening.session);
    const QString book = QString::fromStdString(dir.File("script.pdf"));
    ConvertDocument(*opening.session,
                    {.target = book, .format = BookFormat::Pdf, .options = {.script = ChineseScript::Traditional}});
    const QString han = HanOf(PdfText(book));
    EXPECT_EQ(han.count(QString::fromUtf8("圖書館")), 100 + 2) << "the title page, the heading and every bold run";
    EXPECT_EQ(han.count(QString::fromUtf8("風大")), 100);
    EXPECT_FALSE(han.contains(QString::fromUtf8("图书馆")));
}

// The text of each map entry is unified, whatever form the entry takes.
TEST(PdfMapTest, RadicalsOfBothBlocksAndStrokesMapToTheirIdeographs) {
    // ⻛ 风, ⻢ 马 (Supplement); ⽩ 白 (Kangxi); ⺇ 𠘨 beyond the first plane; ㇠ 乙 (a stroke).
    EXPECT_EQ(UnifyRadicals("3 beginbfchar\n<0005> <2EDB>\n<0006> <2E87>\n<0007> <31E0>\nendbfchar"),
              QByteArray("3 beginbfchar\n<0005> <98CE>\n<0006> <D841DE28>\n<0007> <4E59>\nendbfchar"));
    // A range whose text counts up becomes a list once a radical is among it.
    EXPECT_EQ(UnifyRadicals("2 beginbfrange\n<0010> <0012> <2EDA>\n<0020> <0021> <4E00>\nendbfrange"),
              QByteArray("2 beginbfrange\n<0010> <0012> [<9875> <98CE> <98DE>]\n<0020> <0021> <4E00>\nendbfrange"));
}

}  // namespace
}  // namespace qbx
