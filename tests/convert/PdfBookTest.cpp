// A PDF book laid out like a book: a title page, numbered pages, headings
// that flow into the article after them, web pages printed with their pictures.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include "convert/Converter.h"
#include "convert/PdfArticle.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// A plain picture of that size and colour, as PNG bytes.
QByteArray Png(int width, int height, Qt::GlobalColor colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

class PdfBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            << "poppler-utils is needed (scripts/install-deps.sh)";
    }
    // Converts `doc`, written as `name`, to a PDF and returns its path.
    QString Book(const WDocument& doc, const std::string& name = "book.qbx", const QString& title = {}) {
        const std::string path = dir.File(name);
        WriteFile(path, BuildDocument(doc));
        auto opening = DocumentSession::Open(path, 0);
        EXPECT_TRUE(opening.session);
        if (!opening.session) return {};
        const QString book = QString::fromStdString(dir.File(name + ".pdf"));
        ConversionRequest request{.target = book, .format = BookFormat::Pdf, .replace = true};
        request.options.title = title;
        ConvertDocument(*opening.session, request);
        return book;
    }
    static QString Run(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Each page's text, its lines trimmed and the empty ones left out.
    static std::vector<QStringList> Pages(const QString& pdf) {
        std::vector<QStringList> pages;
        QStringList text = Run("pdftotext", {"-enc", "UTF-8", pdf, "-"}).split(u'\f');
        if (!text.isEmpty() && text.back().trimmed().isEmpty()) text.removeLast();
        for (const QString& page : text) {
            QStringList lines;
            for (const QString& line : page.split(u'\n'))
                if (!line.trimmed().isEmpty()) lines << line.trimmed();
            pages.push_back(lines);
        }
        return pages;
    }
    // The 0-based page each outline entry leads to, by its title.
    static std::map<std::string, int> OutlinePages(const QString& pdf) {
        QPDF file;
        file.processFile(pdf.toUtf8().constData());
        std::vector<QPDFObjGen> pages;
        for (auto& page : QPDFPageDocumentHelper(file).getAllPages())
            pages.push_back(page.getObjectHandle().getObjGen());
        std::map<std::string, int> result;
        std::function<void(QPDFObjectHandle)> walk = [&](QPDFObjectHandle item) {
            for (; item.isDictionary(); item = item.getKey("/Next")) {
                const QPDFObjGen target = item.getKey("/Dest").getArrayItem(0).getObjGen();
                result[item.getKey("/Title").getUTF8Value()] =
                    int(std::find(pages.begin(), pages.end(), target) - pages.begin());
                walk(item.getKey("/First"));
            }
        };
        walk(file.getRoot().getKey("/Outlines").getKey("/First"));
        return result;
    }
    TempDir dir;
};

TEST_F(PdfBookTest, HeadingsWithoutAnArticleFlowIntoTheNextAndPagesAreNumbered) {
    WDocument doc;
    doc.nodes = {{.title = Gbk("诗"), .icon = 1},
                 {.title = "first", .depth = 1, .body = "ALPHA"},
                 {.title = "folder", .icon = 1},
                 {.title = "inner", .depth = 1, .icon = 1},
                 {.title = "second", .depth = 2, .body = "BETA"},
                 {.title = "locked", .body = "SECRET", .password = "pw"},
                 {.title = "third", .body = "GAMMA"},
                 {.title = "last folder", .icon = 1}};
    const QString pdf = Book(doc);
    const std::vector<QStringList> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 5u) << Run("pdftotext", {"-layout", pdf, "-"}).toStdString();
    const std::vector<std::vector<QString>> expected = {
        {"book"},
        {QString::fromUtf8("1 诗"), "1.1 first", "ALPHA"},
        {"2 folder", "2.1 inner", "2.1.1 second", "BETA"},
        {"3 locked", QString::fromUtf8("（受保护）"), "4 third", "GAMMA"},
        {"5 last folder"}};
    for (size_t p = 0; p < pages.size(); ++p) {
        // pdftotext may see no space between a number and a CJK title.
        const QString all = pages[p].join(u'\n');
        for (const QString& shown : expected[p])
            EXPECT_TRUE(QString(all).remove(u' ').contains(QString(shown).remove(u' ')))
                << "page " << p + 1 << " lacks " << shown.toStdString() << ":\n"
                << all.toStdString();
        // Every page after the title page has its number at its foot.
        if (p == 0) continue;
        const QString laidOut =
            Run("pdftotext", {"-layout", "-f", QString::number(p + 1), "-l", QString::number(p + 1), pdf, "-"});
        EXPECT_EQ(laidOut.trimmed().split(u'\n').back().trimmed(), QString::number(p + 1)) << laidOut.toStdString();
    }
    EXPECT_FALSE(Run("pdftotext", {pdf, "-"}).contains("SECRET"));
    const std::map<std::string, int> outline = OutlinePages(pdf);
    const std::map<std::string, int> wanted = {{"1 诗", 1},      {"1.1 first", 1},    {"2 folder", 2},
                                               {"2.1 inner", 2}, {"2.1.1 second", 2}, {"3 locked", 3},
                                               {"4 third", 3},   {"5 last folder", 4}};
    EXPECT_EQ(outline, wanted);
}

TEST_F(PdfBookTest, TheTitleIsTheOnlyTopArticlesElseTheFileNameUnlessOneIsGiven) {
    const WNode top{.title = Gbk("红楼梦"), .body = "text"};
    const WNode chapter{.title = "chapter", .depth = 1, .body = "text"};
    const WNode other{.title = "other", .body = "text"};
    const struct {
        std::vector<WNode> nodes;
        std::string file;
        QString given, title;
    } cases[] = {
        {{top, chapter}, "one-top.qbx", {}, QString::fromUtf8("红楼梦")},
        {{top, chapter, other}, "two-tops.qbx", {}, "two-tops"},
        {{top, chapter}, "given.qbx", " My own title ", "My own title"},
    };
    for (const auto& c : cases) {
        WDocument doc;
        doc.nodes = c.nodes;
        const QString pdf = Book(doc, c.file, c.given);
        const QString info = Run("pdfinfo", {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(c.title) + "\n")))
            << c.file << ":\n"
            << info.toStdString();
        const std::vector<QStringList> pages = Pages(pdf);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages[0].value(0), c.title) << c.file;
    }
}

TEST_F(PdfBookTest, AWebPageIsPrintedAsTextWithItsPicturesAndNoScript) {
    const QByteArray png = Png(120, 80, Qt::darkGreen);
    WNode node{.title = "page", .body = "INTRO"};
    node.attachments = {
        {.name = "page.htm",
         .content = Gbk("<html><head><title>网页标题</title><script>document.write('SCRIPT-TEXT')</script></head>"
                        "<body><p>WEB-TEXT 网页文字</p><img src=\"pic.png\" alt=\"PIC-ALT\">"
                        "<p>CAPTION</p><img src=\"broken.png\" alt=\"BROKEN-ALT\"></body></html>")},
        {.name = "pic.png", .content = png.toStdString()},
        {.name = "broken.png", .content = "not a picture"}};
    WDocument doc;
    doc.nodes = {node};
    const QString pdf = Book(doc);
    const QString text = Run("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    for (const char* shown : {"INTRO", "网页标题", "WEB-TEXT 网页文字", "CAPTION", "BROKEN-ALT", "pic.png"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in:\n" << text.toStdString();
    EXPECT_FALSE(text.contains("SCRIPT-TEXT"));
    EXPECT_FALSE(text.contains("PIC-ALT"));  // the picture itself is drawn
    // One picture on the page: the one that reads as a picture.
    const QStringList images = Run("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(images.size(), 3) << images.join(u'\n').toStdString();  // two header lines, one picture
    EXPECT_TRUE(images[2].simplified().contains(" 120 80 ")) << images[2].toStdString();
}

// A page showing one picture thousands of times reads it once and shows it
// a hundred times; the uses past those show their alt text.
TEST_F(PdfBookTest, APictureShownOverAndOverIsReadOnceAndShownAHundredTimes) {
    const QByteArray png = Png(40, 30, Qt::darkBlue);
    std::string page = "<html><body>";
    for (int use = 1; use <= 150; ++use) page += "<img src=\"pic.png\" alt=\"#USE" + std::to_string(use) + "#\">";
    WNode node{.title = "page", .body = "INTRO"};
    node.attachments = {{.name = "page.htm", .content = page + "</body></html>"},
                        {.name = "pic.png", .content = png.toStdString()}};
    WDocument doc;
    doc.nodes = {node};
    const QString text = Run("pdftotext", {"-enc", "UTF-8", Book(doc), "-"});
    EXPECT_FALSE(text.contains("#USE100#")) << text.toStdString();
    EXPECT_TRUE(text.contains("#USE101#") && text.contains("#USE150#")) << text.toStdString();
}

TEST_F(PdfBookTest, AHeadingKeepsItsOwnAlignmentWhateverTheBodyStartsWith) {
    WDocument doc;
    doc.nodes = {{.title = "Leftmost", .contentFormat = 3, .body = "{\\rtf1\\qc CENTRED\\par\\pard LEFT\\par}"},
                 {.title = "Another", .body = "x"}};
    const QString pdf = Book(doc);
    // Each word's left edge on the article's page, in points.
    const QString boxes = Run("pdftotext", {"-bbox", "-f", "2", "-l", "2", pdf, "-"});
    std::map<QString, double> left;
    const QRegularExpression word("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto match = m.next();
        left.emplace(match.captured(2), match.captured(1).toDouble());
    }
    ASSERT_TRUE(left.count("Leftmost") && left.count("CENTRED") && left.count("LEFT")) << boxes.toStdString();
    EXPECT_NEAR(left["Leftmost"], left["1"] + 12, 12);  // just after its number
    EXPECT_NEAR(left["1"], left["LEFT"], 1.0);          // at the margin, as the body's left text
    EXPECT_GT(left["CENTRED"], left["LEFT"] + 150);     // the body's centred line stays centred
}

// The book is put together from the files the lanes write, object by
// object: it must read as a whole, with every page's links as they were.
TEST_F(PdfBookTest, TheBookReadsAsOneFileWithEveryLinkKept) {
    WDocument doc;
    std::vector<std::string> links;
    for (int i = 0; i < 8; ++i) {
        links.push_back("http://example.com/a_(" + std::to_string(i) + ")/b?d=0%20R");
        doc.nodes.push_back({.title = "node (" + std::to_string(i) + ") \\ " + Gbk("标题"),
                             .body = "text " + links.back() + " more\r\n" + std::string(20000, 'x')});
    }
    // Unbalanced parentheses in an address broke the object holding it:
    // they are written percent-encoded.
    const std::pair<const char*, const char*> written[] = {{"http://e.com/a)endobj(", "http://e.com/a%29endobj%28"},
                                                           {"http://e.com/b((", "http://e.com/b%28%28"}};
    for (const auto& [link, as] : written) {
        links.push_back(as);
        doc.nodes.push_back({.title = "odd link",
                             .contentFormat = 3,
                             .body = std::string("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"") + link +
                                     "\"}{\\fldrslt here}} after\\par}"});
    }
    const QString pdf = Book(doc);
    QPDF file;
    file.processFile(pdf.toUtf8().constData());
    std::set<std::string> uris;
    for (auto& page : QPDFPageDocumentHelper(file).getAllPages())
        for (auto& link : page.getAnnotations("/Link"))
            uris.insert(link.getObjectHandle().getKey("/A").getKey("/URI").getStringValue());
    QPDFWriter writer(file);  // reads every object
    writer.setOutputMemory();
    writer.write();
    EXPECT_FALSE(file.anyWarnings());
    for (const std::string& link : links) EXPECT_TRUE(uris.count(link)) << link;
    EXPECT_EQ(OutlinePages(pdf).size(), doc.nodes.size());
}

// A few kilobytes that inflate to a million empty lines make a short book,
// not twenty thousand blank pages; blank lines between text stay.
TEST_F(PdfBookTest, AMillionEmptyLinesMakeNoBlankPages) {
    std::string blank, pars;
    for (int i = 0; i < 1'000'000; ++i) blank += "\r\n", pars += "\\par ";
    WDocument doc;
    doc.nodes = {{.title = "blank", .contentFormat = 3, .body = "TOP" + blank + "BOTTOM"},
                 {.title = "rtf", .contentFormat = 3, .body = "{\\rtf1 TOP " + pars + "BOTTOM}"},
                 {.title = "spaced", .body = "one\r\n\r\ntwo\r\n\r\n\r\n\r\nthree"}};
    const QString pdf = Book(doc);
    const std::vector<QStringList> pages = Pages(pdf);
    ASSERT_EQ(pages.size(), 4u) << Run("pdftotext", {"-layout", pdf, "-"}).left(3000).toStdString();
    for (int p : {1, 2}) EXPECT_TRUE(pages[p].contains("TOP") && pages[p].contains("BOTTOM")) << p;
    // Up to three blank lines between paragraphs are kept as they are.
    const QString boxes = Run("pdftotext", {"-bbox", "-f", "4", "-l", "4", pdf, "-"});
    std::map<QString, double> top;
    const QRegularExpression word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto match = m.next();
        top.emplace(match.captured(2), match.captured(1).toDouble());
    }
    const double line = (top["two"] - top["one"]) / 2;
    EXPECT_NEAR(top["three"] - top["two"], line * 4, 1.0) << boxes.toStdString();
}

// A paragraph over several pages shows each line once in the text layer:
// a line on the next page is not drawn, clipped away, at the foot of this one.
TEST_F(PdfBookTest, AParagraphOverPagesHasEachLineOnceInTheText) {
    std::string paragraph;
    for (int i = 1000; i < 4000; ++i) paragraph += "w" + std::to_string(i) + " ";
    WDocument doc;
    doc.nodes = {{.title = "long", .body = paragraph}};
    const QString pdf = Book(doc);
    ASSERT_GT(Pages(pdf).size(), 3u);
    const QString text = Run("pdftotext", {pdf, "-"});
    int twice = 0;
    for (int i = 1000; i < 4000; ++i) {
        const int count = int(text.count(QRegularExpression("\\bw" + QString::number(i) + "\\b")));
        EXPECT_LE(count, 1) << "w" << i;
        twice += count > 1;
        if (twice > 3) break;
    }
}

// A long plain body is laid out a piece at a time, the pieces going on one
// below another: the book reads as if laid out whole, blank lines across a
// cut cut to three as anywhere, the headings before the first piece and the
// list of files after the last.
TEST_F(PdfBookTest, ALongBodyInPiecesReadsAsOne) {
    std::string body;
    for (int mark = 0; mark < 8; ++mark) {
        body += "MARK" + std::to_string(mark) + "\r\n";
        for (int i = 0; i < 150'000; ++i) body += "\r\n";
    }
    ASSERT_GT(body.size(), 2 * PdfArticleDocuments::kPieceBytes);
    WNode node{.title = "long", .contentFormat = 3, .body = body + "END"};
    node.attachments = {{.name = "notes.txt", .content = "x"}};
    WDocument doc;
    doc.nodes = {node};
    const std::vector<QStringList> pages = Pages(Book(doc));
    ASSERT_EQ(pages.size(), 2u);
    QStringList shown = pages[1];
    shown.removeAt(1);  // the properties line
    QStringList wanted = {"1 long"};
    for (int mark = 0; mark < 8; ++mark) wanted << "MARK" + QString::number(mark);
    wanted << "END" << QString::fromUtf8("附件：notes.txt") << "2";
    EXPECT_EQ(shown, wanted);
}

// The pieces of a body, cut a few bytes apart, hold the text the whole body
// does: no character is cut in two, whatever its encoding, and line ends,
// runs of blank lines and long words across a cut come out as they would.
// A piece cut at a line end ends a paragraph; one cut inside a paragraph
// (which has no line end for a piece's length) goes on in the next.
TEST(PdfPiecesTest, PiecesJoinedAreTheWholeBody) {
    std::string crlf, longWord = std::string(3000, 'a') + " b";
    for (int i = 0; i < 40; ++i) crlf += "line " + std::to_string(i) + std::string(size_t(i % 7) * 2, '\r') + "\r\n";
    for (int i = 0; i < 40; ++i) crlf += "x\r\n" + std::string(size_t(i % 9), '\n');
    std::string gb, utf8, big5;
    for (int i = 0; i < 60; ++i) {
        gb += Gbk("床前明月光") + "\x95\x32\x82\x36";  // a four-byte character among two-byte ones
        utf8 += "床前明月光𠀀";
        big5 += Big5("長風");
    }
    const struct {
        const char* name;
        TextEncoding encoding;
        std::string body;
        QString joint;  // between pieces
    } cases[] = {
        {"GB18030 without a blank", TextEncoding::Gb18030, gb, ""},
        {"UTF-8 without a blank", TextEncoding::Utf8, utf8, ""},
        {"Big5 without a blank", TextEncoding::Big5, big5, ""},
        {"line ends and blank runs", TextEncoding::Gb18030, crlf, "\n"},
        {"a long word", TextEncoding::Gb18030, longWord, ""},
    };
    const PdfPageGeometry page{.text = QSizeF(2000, 3000), .resolution = 300};
    for (const auto& c : cases) {
        BookInfo info{.language = "zh-CN", .encoding = c.encoding};
        ArticleContent content{.body = c.body, .hasBody = true};
        const PdfArticle article{.content = content};
        PdfArticleDocuments whole(article, info, {}, page, c.body.size());
        const QString wholeText = whole.Next()->toPlainText();
        EXPECT_FALSE(whole.Next());
        PdfArticleDocuments pieces(article, info, {}, page, 37);
        QStringList texts;
        while (const auto piece = pieces.Next()) texts << piece->toPlainText();
        EXPECT_GT(texts.size(), 2) << c.name;
        EXPECT_EQ(texts.join(c.joint).toStdString(), wholeText.toStdString()) << c.name;
    }
}

}  // namespace
}  // namespace qbx
