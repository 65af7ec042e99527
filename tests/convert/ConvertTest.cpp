// Whole documents into books: what goes in, what stays out, and how each
// format lays it out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <qpdf/QPDF.hh>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <map>

#include "convert/ConversionError.h"
#include "convert/Converter.h"
#include "convert/DeflatedPart.h"
#include "convert/PdfBook.h"
#include "document/QbxError.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

// Secrets live in the protected branch and the recycle bin: none may reach a book.
const char* const kSecrets[] = {"SECRET-BODY", "SECRET-CHILD", "SECRET-FILE", "BIN-BODY"};

// Node indexes 0 to 7 are used by other tests: 1 is 静夜思, 2 is plain, 3 is locked, 5 is after.
// Every string in kSecrets sits in locked, in its attachment, in its child, or in deleted under
// bin.
WDocument Library() {
    WDocument doc;
    doc.author = Gbk("编者");
    WNode poems{.title = Gbk("诗"), .icon = 1};
    // Code page 936 escapes, a bold run, a one-cell table and a closing paragraph. TextBook's
    // expected output shows what each part becomes.
    WNode rtf{.title = Gbk("静夜思"),
              .depth = 1,
              .contentFormat = 3,
              .body =
                  "{\\rtf1\\ansicpg936 \\'b4\\'b2\\'c7\\'b0\\b bold\\b0\\par"
                  "\\trowd\\cellx1000\\intbl cell\\cell\\row\\pard end\\par}",
              .author = Gbk("李白"),
              .keyword = "moon"};
    WNode plain{.title = "plain", .depth = 1, .body = "line one\r\nline two\r\n"};
    // The second name climbs with ../ and, once stripped, collides with the first. The HTML test
    // expects it to be stored as notes-2.txt.
    plain.attachments = {{.name = "notes.txt", .content = "attached"}, {.name = "../notes.txt", .content = "again"}};
    WNode locked{.title = "locked", .body = "SECRET-BODY", .password = "pw"};
    locked.attachments = {{.name = "SECRET-FILE.txt", .content = "SECRET-FILE"}};
    WNode child{.title = "SECRET-CHILD", .depth = 1, .body = "SECRET-CHILD"};
    WNode after{.title = "after", .body = "visible"};
    // When the recycle bin is included, the plan shows "4 bin" with no lock mark, so this password
    // does not make the bin a protected node.
    WNode bin{.title = "bin", .icon = 70, .password = "ignored"};
    WNode deleted{.title = "deleted", .depth = 1, .body = "BIN-BODY"};
    doc.nodes = {poems, rtf, plain, locked, child, after, bin, deleted};
    return doc;
}

class ConvertTest : public ::testing::Test {
protected:
    // Writes doc and opens it with second argument 0. EXPECT_TRUE is used because ASSERT cannot
    // appear in a function that returns a value, so a failed open still returns null to the
    // caller.
    std::unique_ptr<DocumentSession> Open(const WDocument& doc, const std::string& name = "library.qbx") {
        const std::string path = dir.File(name);
        WriteFile(path, BuildDocument(doc));
        auto opening = DocumentSession::Open(path, 0);
        EXPECT_TRUE(opening.session);
        return std::move(opening.session);
    }
    // A path inside the temporary folder, as the QString the conversion options take.
    QString Target(const char* name) const { return QString::fromStdString(dir.File(name)); }
    // Every entry of a zip file by name, inflated.
    static std::map<QString, QByteArray> ZipEntries(const QString& path) {
        std::map<QString, QByteArray> entries;
        int error = 0;
        zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
        // A file that cannot be opened yields an empty map, which callers then compare against or
        // reject with ASSERT_FALSE.
        if (!zip) return entries;
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(zip, zip_uint64_t(i), 0, &st);
            // The buffer is sized from the entry's stated uncompressed size.
            QByteArray bytes(qsizetype(st.size), '\0');
            zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
            // Reading past the end makes libzip check the entry's CRC.
            char past = 0;
            // A short read, or any byte beyond the stated size, is reported as a failure. The
            // entry is still stored, so later comparisons show what was read.
            if (zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size) || zip_fread(f, &past, 1) != 0)
                ADD_FAILURE() << "entry " << st.name << " of " << path.toStdString() << ": " << zip_file_strerror(f);
            zip_fclose(f);
            // Keying by name sorts the entries and loses the zip's own order. The EPUB test
            // reopens the archive to check the first entry.
            entries[QString::fromUtf8(st.name)] = bytes;
        }
        zip_close(zip);
        return entries;
    }
    // The text of a PDF as poppler's pdftotext extracts it.
    static QString PdfText(const QString& path) {
        QProcess extract;
        extract.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        // Waits up to 60 seconds. If pdftotext is missing or fails, the text is empty and every
        // contains check fails.
        extract.waitForFinished(60000);
        return QString::fromUtf8(extract.readAllStandardOutput());
    }
    // Every byte under `path` (a file, a folder or an EPUB), to look for
    // secrets in; a PDF's extracted text.
    static QByteArray AllBytes(const QString& path) {
        QByteArray all;
        // A PDF is searched through its extracted text, not its raw bytes.
        if (path.endsWith(QLatin1String(".pdf"))) return PdfText(path).toUtf8();
        if (path.endsWith(QLatin1String(".epub"))) {
            // Entry names are included, so a secret in a file name is found too.
            for (const auto& [name, bytes] : ZipEntries(path)) all += name.toUtf8() + bytes;
            return all;
        }
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }
        // Anything that is not a file is walked as a folder, file names included. A missing path
        // yields no bytes.
        for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            all += it.next().toUtf8();  // names too
            QFile f(it.filePath());
            f.open(QIODevice::ReadOnly);
            all += f.readAll();
        }
        return all;
    }
    TempDir dir;
};

TEST_F(ConvertTest, ThePlanNumbersTheIncludedNodesAndLeavesProtectedOnesBare) {
    const auto session = Open(Library());
    auto labels = [](const std::vector<PlannedNode>& plan) {
        QStringList out;
        // Each label is the number, a space and the title, with * marking a locked node.
        for (const PlannedNode& p : plan) out << p.number + u' ' + p.title + (p.locked ? "*" : "");
        return out;
    };
    // With default options the recycle bin is left out. locked appears without its child, and that
    // child takes no number, so after is 3.
    EXPECT_EQ(labels(PlanConversion(*session, {})),
              QStringList({"1 诗", "1.1 静夜思", "1.2 plain", "2 locked*", "3 after"}));
    EXPECT_EQ(labels(PlanConversion(*session, {.includeRecycleBin = true})),
              QStringList({"1 诗", "1.1 静夜思", "1.2 plain", "2 locked*", "3 after", "4 bin", "4.1 deleted"}));
    // The traditional script applies to titles as well; index 1 is the first article.
    EXPECT_EQ(labels(PlanConversion(*session, {.script = ChineseScript::Traditional})).at(1), "1.1 靜夜思");
}

TEST_F(ConvertTest, TextBook) {
    const auto session = Open(Library());
    const ConversionReport report = ConvertDocument(*session, {.target = Target("book.txt")});
    EXPECT_TRUE(report.damaged.empty());
    // The whole file is compared exactly, so any extra text, including a secret, fails this. CRLF
    // bodies come out with LF, attachment names follow the body, and the locked node shows only
    // its heading.
    EXPECT_EQ(QString::fromUtf8(AllBytes(Target("book.txt"))),
              "1 诗\n\n"
              "1.1 静夜思\n\n床前bold\n\ncell\nend\n\n"
              "1.2 plain\n\nline one\nline two\nnotes.txt\n../notes.txt\n\n"
              "2 locked\n\n"
              "3 after\n\nvisible\n\n");
}

TEST_F(ConvertTest, NothingProtectedReachesAnyFormat) {
    const auto session = Open(Library());
    // The HTML target has no extension because it is a folder.
    for (const auto& [format, name] : {std::pair{BookFormat::Text, "secrets.txt"},
                                       {BookFormat::Html, "secrets"},
                                       {BookFormat::Epub, "secrets.epub"},
                                       {BookFormat::Pdf, "secrets.pdf"}}) {
        ConvertDocument(*session, {.target = Target(name), .format = format});
        const QByteArray all = AllBytes(Target(name));
        // Checking for bytes first keeps an absent book from passing the secret checks with
        // nothing in it.
        ASSERT_FALSE(all.isEmpty()) << name;
        EXPECT_TRUE(all.contains("visible")) << name;
        for (const char* secret : kSecrets) EXPECT_FALSE(all.contains(secret)) << name << " holds " << secret;
    }
}

// Every page parses as XML, and every relative link leads to a file of the book.
TEST_F(ConvertTest, HtmlSitePagesParseAndLink) {
    WDocument doc = Library();
    // nodes[2] is plain. It gains a web page with a script, an SVG with an onload attribute, and
    // an extensionless file holding HTML.
    doc.nodes[2].attachments.push_back(
        {.name = "page.htm", .content = "<title>P</title><script>fetch('http://a.org')</script><p>PAGE-TEXT</p>"});
    doc.nodes[2].attachments.push_back({.name = "drawing.svg", .content = "<svg onload=\"fetch('x')\"/>"});
    doc.nodes[2].attachments.push_back({.name = "README", .content = "<html>sniffed</html>"});
    const auto session = Open(doc);
    const QString site = Target("site");
    ConvertDocument(*session, {.target = site, .format = BookFormat::Html});
    int pages = 0;
    for (QDirIterator it(site, {"*.html"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString page = it.next();
        ++pages;
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            for (const char* attribute : {"href", "src"}) {
                const QString link = xml.attributes().value(QLatin1String(attribute)).toString();
                // Links containing a colon, such as http:, and fragment-only links are skipped.
                // Only relative paths are resolved against the page's own folder.
                if (link.isEmpty() || link.contains(u':') || link.startsWith(u'#')) continue;
                EXPECT_TRUE(QFileInfo::exists(QFileInfo(page).dir().filePath(link)))
                    << page.toStdString() << " -> " << link.toStdString();
            }
        }
        // Checked after reading to the end, so the whole page must be well-formed XML.
        EXPECT_FALSE(xml.hasError()) << page.toStdString() << ": " << xml.errorString().toStdString();
    }
    EXPECT_EQ(pages, 6);  // the index, the four unprotected nodes and the web page
    const QString index = QString::fromUtf8(AllBytes(site + "/index.html"));
    // Article pages are named by the node's index in doc.nodes: 1 for 静夜思, 2 for plain. locked, at
    // index 3, would be 3.html.
    EXPECT_TRUE(index.contains("<a href=\"articles/1.html\">1.1 静夜思</a>"));
    EXPECT_TRUE(index.contains("2 locked"));
    EXPECT_FALSE(index.contains("articles/3.html"));  // a protected node has no page
    const QString article = QString::fromUtf8(AllBytes(site + "/articles/1.html"));
    EXPECT_TRUE(article.contains("<p class=\"meta\">李白 · ")) << article.toStdString();
    EXPECT_TRUE(article.contains("<table><tr><td><p>cell</p></td></tr></table>"));
    // Each article links the next one, with an arrow after its title.
    EXPECT_TRUE(article.contains("<a href=\"2.html\">plain →</a>"));
    // Two attachments of one name both go in, under names of their own.
    EXPECT_EQ(AllBytes(site + "/articles/2/files/notes.txt"), "attached");
    EXPECT_EQ(AllBytes(site + "/articles/2/files/notes-2.txt"), "again");
    // The article links the safe page; the raw files a browser would run go as text.
    const QString plain = QString::fromUtf8(AllBytes(site + "/articles/2.html"));
    // The .htm attachment becomes a page under the article's folder, named with .html.
    EXPECT_TRUE(plain.contains("<a href=\"2/page.html\">")) << plain.toStdString();
    EXPECT_TRUE(AllBytes(site + "/articles/2/page.html").contains("PAGE-TEXT"));
    EXPECT_FALSE(AllBytes(site + "/articles/2/page.html").contains("fetch"));
    // README counts among the files a browser would run because of what it holds, not its name,
    // and like the others it is stored with .txt added.
    for (const char* raw : {"page.htm", "drawing.svg", "README"}) {
        EXPECT_FALSE(QFileInfo::exists(site + "/articles/2/files/" + raw)) << raw;
        EXPECT_TRUE(QFileInfo::exists(site + "/articles/2/files/" + raw + ".txt")) << raw;
        EXPECT_TRUE(plain.contains(QStringLiteral("<a href=\"2/files/%1.txt\">%1</a>").arg(raw))) << raw;
    }
}

// The book passes Debian's epubcheck (a Java program scripts/install-deps.sh installs).
TEST_F(ConvertTest, EpubPassesEpubcheckWithTheTreeAsItsContents) {
    // epubcheck is looked for at this fixed path and java on PATH. The test stops with a message
    // if either is missing.
    const QString jar = QStringLiteral("/usr/share/java/epubcheck.jar");
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    ASSERT_TRUE(QFileInfo::exists(jar) && !java.isEmpty()) << "epubcheck and Java are needed (scripts/install-deps.sh)";
    WDocument doc = Library();
    // A picture and a metafile in the article, an attachment with a Chinese name.
    doc.nodes[1].body =
        "{\\rtf1\\ansicpg936 \\'b4\\'b2{\\pict\\pngblip\\picwgoal150\\pichgoal150 "
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d7"
        "63f8cfc0000003010100"
        "18dd8db00000000049454e44ae426082}\\par}";
    // Named in Chinese with a space and not a real picture. The page below refers to an attachment
    // by a percent-encoded name with alt text "broken", which the test expects to keep.
    doc.nodes[2].attachments.push_back({.name = Gbk("图 片.png"), .content = "not really a picture"});
    // A web page at its worst: scripts, frames, event attributes, a block in a
    // paragraph, loose table text, and a picture that is no picture.
    const std::string png = QByteArray::fromHex(
                                "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000"
                                "000c4944415408d763f8cfc0000003010100"
                                "18dd8db00000000049454e44ae426082")
                                .toStdString();
    // The picture the page shows. The test expects it under 2/files/a4.png.
    doc.nodes[2].attachments.push_back({.name = "hills.png", .content = png});
    doc.nodes[2].attachments.push_back(
        {.name = "page.htm",
         .content = Gbk("<html><head><title>山水</title><script>evil()</script></head><body onload=\"evil()\">"
                        "<p>青山<div>绿水</div></p><iframe src=\"x\"></iframe><table>junk<tr><td>c</td></tr></table>"
                        "<img src=\"hills.png\"><img src=\"%E5%9B%BE%20%E7%89%87.png\" alt=\"broken\">"
                        "<a href=\"notes.txt\" onclick=\"evil()\">notes</a></body></html>")});
    const auto session = Open(doc);
    const QString book = Target("book.epub");
    ConvertDocument(*session, {.target = book, .format = BookFormat::Epub});

    QProcess check;
    check.start(java, {QStringLiteral("-jar"), jar, book});
    ASSERT_TRUE(check.waitForFinished(120000));
    // Both streams are read, and the success sentence may come from either.
    const QString said = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    EXPECT_EQ(check.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("No errors or warnings detected")) << said.toStdString();

    const auto entries = ZipEntries(book);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.begin()->first, "META-INF/container.xml");  // map order; the zip's own order below
    const QString nav = QString::fromUtf8(entries.at("OEBPS/nav.xhtml"));
    EXPECT_TRUE(
        nav.contains("<li><a href=\"text/0.xhtml\">1 诗</a><ol><li><a href=\"text/1.xhtml\">1.1 静夜思</a></li>"))
        << nav.toStdString();
    EXPECT_TRUE(nav.contains("2 locked"));
    // A protected article's page says why it holds nothing.
    EXPECT_TRUE(QString::fromUtf8(entries.at("OEBPS/text/3.xhtml")).contains("<p class=\"meta\">（受保护）</p>"));
    EXPECT_TRUE(entries.at("OEBPS/toc.ncx").contains("<navPoint id=\"np1\" playOrder=\"2\">"));
    EXPECT_TRUE(QString::fromUtf8(entries.at("OEBPS/text/1.xhtml")).contains("<img src=\"1/picture-1.png\""));
    // The web page is a page of its own after its article, safe, showing the picture that is one.
    const QString page = QString::fromUtf8(entries.at("OEBPS/text/2-page.xhtml"));
    EXPECT_TRUE(page.contains("<img src=\"2/files/a4.png\" alt=\"\"/>")) << page.toStdString();
    EXPECT_TRUE(page.contains("broken"));
    for (const char* gone : {"evil", "iframe", "junk", "<script"}) EXPECT_FALSE(page.contains(gone)) << gone;
    // The web page's spine item w2 comes right after its article's n2.
    EXPECT_TRUE(entries.at("OEBPS/content.opf").contains("<itemref idref=\"n2\"/><itemref idref=\"w2\"/>"));
    // The mimetype entry comes first and is stored, as readers look for it there.
    int error = 0;
    // Reopened because ZipEntries' map has lost the archive's order.
    zip_t* zip = zip_open(book.toUtf8().constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    zip_stat_t first;
    zip_stat_index(zip, 0, 0, &first);
    EXPECT_STREQ(first.name, "mimetype");
    // ZIP_CM_STORE means the entry is stored without compression.
    EXPECT_EQ(first.comp_method, ZIP_CM_STORE);
    zip_close(zip);
}

// The text extracts, Chinese included, and the outline mirrors the tree.
// Pages are deflated before the zip is written and copied into it unchanged:
// the entries read back whole, with their CRC, in libzip and in unzip.
TEST_F(ConvertTest, DeflatedPartsReadBackExactly) {
    QByteArray large;
    // Grows past 3 MiB of numbers that vary with i, mixed with repeated Chinese text.
    for (int i = 0; large.size() < (3 << 20); ++i) large += QString::number(i * 7919 % 10007).toUtf8() + "床前明月光 ";
    // An empty part, a one-byte part and a large part cover the edge sizes.
    const std::map<QString, QByteArray> parts = {{"empty", {}}, {"one", "x"}, {"large", large}};
    const QString book = Target("parts.zip");
    int error = 0;
    zip_t* zip = zip_open(book.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(zip);
    for (const auto& [name, bytes] : parts) {
        const DeflatedPart part = DeflateToFile(bytes, Target(name.toUtf8().constData()));
        // Compressed output must be smaller than the input. The floor of 16 allows tiny inputs
        // some overhead: the empty part, size 0, may take up to 15 bytes.
        EXPECT_LT(part.compressedSize, std::max<uint64_t>(part.size, 16)) << name.toStdString();
        ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), DeflatedSource(zip, part), 0), 0);
    }
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
    // Names and bytes must match exactly, and ZipEntries' read past the end makes libzip check
    // each CRC as well.
    EXPECT_EQ(ZipEntries(book), parts);
    QProcess unzip;
    // unzip -tq tests every entry quietly, a second reader independent of libzip.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), book});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().constData();
}

TEST_F(ConvertTest, PdfTextExtractsAndItsOutlineIsTheTree) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "poppler-utils is needed (scripts/install-deps.sh)";
    WDocument doc = Library();
    // nodes[2] is plain, now holding a Chinese body.
    doc.nodes[2].body = Gbk("李白望明月\r\n");  // characters CJK fonts share with radicals
    const auto session = Open(doc);
    const QString book = Target("book.pdf");
    ConvertDocument(*session, {.target = book, .format = BookFormat::Pdf});
    const QString text = PdfText(book);
    // Each string must appear somewhere in the extracted text. Hidden content is checked in
    // NothingProtectedReachesAnyFormat.
    for (const char* shown : {"1.1 静夜思", "床前", "李白望明月", "1.2 plain", "3 after", "visible"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in:\n" << text.toStdString();

    QPDF pdf;
    pdf.processFile(book.toUtf8().constData());
    QStringList outline;
    // An outline is a linked list: /Next is the next sibling and /First the first child. Recursion
    // adds two spaces per level, and a level ends when the key is no longer a dictionary.
    std::function<void(QPDFObjectHandle, int)> walk = [&](QPDFObjectHandle item, int depth) {
        for (; item.isDictionary(); item = item.getKey("/Next")) {
            outline << QString(depth * 2, u' ') + QString::fromStdString(item.getKey("/Title").getUTF8Value());
            // Every outline entry must carry an explicit destination array.
            EXPECT_TRUE(item.getKey("/Dest").isArray());
            walk(item.getKey("/First"), depth + 1);
        }
    };
    walk(pdf.getRoot().getKey("/Outlines").getKey("/First"), 0);
    // The outline matches the plan without the lock mark and without the recycle bin.
    EXPECT_EQ(outline, QStringList({"1 诗", "  1.1 静夜思", "  1.2 plain", "2 locked", "3 after"}));
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Author").getUTF8Value(), "编者");
    // /Author comes from the document's author field set in Library.
    EXPECT_EQ(pdf.getRoot().getKey("/Lang").getUTF8Value(), "zh-CN");
}

// The sample document (folders, formatted RTF with a table, a list and a
// picture, a web page, a protected note, the recycle bin) in every format.
TEST_F(ConvertTest, TheSampleInEveryFormat) {
    // The sample document at SAMPLE_PATH, opened with the same second argument 0 that Open uses.
    auto opening = DocumentSession::Open(SAMPLE_PATH, 0);
    ASSERT_TRUE(opening.session);
    const DocumentSession& sample = *opening.session;

    const QString epub = Target("sample.epub");
    ConvertDocument(sample, {.target = epub, .format = BookFormat::Epub});
    QProcess check;
    // Here java is taken from PATH without checking it first. If it cannot start, waitForFinished
    // returns false and the ASSERT stops the test.
    check.start(QStringLiteral("java"),
                {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), epub});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();

    const QString pdf = Target("sample.pdf");
    ConvertDocument(sample, {.target = pdf, .format = BookFormat::Pdf});
    const QString text = PdfText(pdf);
    for (const char* shown : {"静夜思", "床前明月光", "书房里的四件宝", "湖笔", "私人笔记"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    // These strings belong to the protected note and to the recycle bin's article.
    for (const char* hidden : {"这是一篇受密码保护的笔记", "这篇文章在回收站里"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden;

    const QString site = Target("sample-site");
    ConvertDocument(sample, {.target = site, .format = BookFormat::Html});
    int pages = 0;
    // pages is incremented after each page's body, so it counts every page read.
    for (QDirIterator it(site, {"*.html"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++pages) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << it.filePath().toStdString();
    }
    EXPECT_GE(pages, 15);  // the index, every unprotected node and the web page
    // Article 13 holds the table and the picture; the picture is extracted to 13/picture-1.png
    // beside the page.
    const QString treasures = QString::fromUtf8(AllBytes(site + "/articles/13.html"));
    EXPECT_TRUE(treasures.contains("<table>"));
    EXPECT_TRUE(treasures.contains("<img src=\"13/picture-1.png\""));
    EXPECT_TRUE(QFileInfo::exists(site + "/articles/13/picture-1.png"));
}

// UnifyRadicals rewrites the destination codes of a ToUnicode map, in bfrange arrays and in bfchar
// entries, from the radicals block to ideographs. For example, <2F49> <2F49> becomes <2F49>
// <6708>. <0000> and <0041> are left alone.
TEST(PdfMapTest, RadicalsMapToTheirIdeographs) {
    EXPECT_EQ(UnifyRadicals("2 beginbfrange\n<0000> <0000> <0000>\n<2F69> <2F6A> [<2F69> <2F49> <0041>]\nendbfrange\n"
                            "1 beginbfchar\n<2F49> <2F49>\nendbfchar"),
              QByteArray("2 beginbfrange\n<0000> <0000> <0000>\n<2F69> <2F6A> [<767D> <6708> <0041>]\nendbfrange\n"
                         "1 beginbfchar\n<2F49> <6708>\nendbfchar"));  // the glyph codes stay as they are
}

TEST_F(ConvertTest, ADamagedBodyIsANoticeAndIsReported) {
    WDocument doc = Library();
    // nodes[2] is plain. contentFormat is set to 3 alongside the broken block.
    doc.nodes[2].rawBodyBlock = std::string("\x78\x9c\xff\xff", 4);  // plain: a broken compressed block
    doc.nodes[2].contentFormat = 3;
    const auto session = Open(doc);
    const ConversionReport report = ConvertDocument(*session, {.target = Target("damaged.txt")});
    ASSERT_EQ(report.damaged.size(), 1u);
    // The one report entry names node index 2, the plain article.
    EXPECT_EQ(report.damaged[0].first.node, 2);
    const QString text = QString::fromUtf8(AllBytes(Target("damaged.txt")));
    // The notice stands in for the body under its heading.
    EXPECT_TRUE(text.contains("1.2 plain\n\n[This article could not be read: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("3 after\n\nvisible"));  // the rest goes on
}

TEST_F(ConvertTest, AnExistingTargetIsKeptUnlessReplacedAndCancellingLeavesNothing) {
    const auto session = Open(Library());
    const QString target = Target("exists.txt");
    {
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write("mine");
    }
    // Without replace, an existing target raises ConversionError and keeps its bytes.
    EXPECT_THROW(ConvertDocument(*session, {.target = target}), ConversionError);
    EXPECT_EQ(AllBytes(target), "mine");
    ConvertDocument(*session, {.target = target, .replace = true});
    // With replace, the target now holds the text book, which starts with the first heading's
    // number.
    EXPECT_TRUE(AllBytes(target).startsWith("1 "));

    const QString cancelled = Target("cancelled");
    // The progress callback returns false once done reaches 2, cancelling partway, and the site
    // folder must then not exist.
    const ConversionReport report = ConvertDocument(*session, {.target = cancelled, .format = BookFormat::Html},
                                                    [](int done, int) { return done < 2; });
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    // filter matches substrings, so any temporary with "partial" in its name, hidden ones
    // included, would show here.
    EXPECT_EQ(QDir(QString::fromStdString(dir.File("")))
                  .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                  .filter("partial"),
              QStringList());
}

// A PDF article of many pages hears a cancel between its pages: the one
// article of this book is not finished, and nothing is left behind.
TEST_F(ConvertTest, APdfArticleHearsACancelBetweenItsPages) {
    std::string body;
    // 30000 lines span many PDF pages, so the article is still being laid out when the cancel
    // comes.
    for (int line = 0; line < 30000; ++line) body += "a line of the long article\r\n";
    WDocument doc;
    doc.nodes = {WNode{.title = "long", .contentFormat = 3, .body = body}};
    const auto session = Open(doc);
    const QString target = Target("long.pdf");
    int asked = 0;
    const ConversionReport report =
        ConvertDocument(*session, {.target = target, .format = BookFormat::Pdf}, [&asked](int, int) {
            return ++asked < 3;  // the loop's question, then one page, then stop
        });
    EXPECT_TRUE(report.cancelled);
    // Exactly three calls: once the callback returns false, it must not be asked again.
    EXPECT_EQ(asked, 3) << "asked again after the cancel";
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(QString::fromStdString(dir.File("")))
                  .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                  .filter("partial"),
              QStringList());
}

// Attachment names longer than a file name may be (120 Chinese characters are
// 240 stored bytes but 360 in UTF-8) are cut, keep their extension and stay
// distinct; the article keeps its text, and no local path reaches the site.
TEST_F(ConvertTest, OverlongAttachmentNamesAreCutAndTheArticleStays) {
    WDocument doc;
    std::string longName;
    for (int i = 0; i < 120; ++i) longName += Gbk("长");
    WNode n{.title = "long", .body = "the article text"};
    // The two names are identical, so cutting them must still leave distinct names.
    n.attachments = {{.name = longName + ".txt", .content = "one"}, {.name = longName + ".txt", .content = "two"}};
    doc.nodes = {n};
    const auto session = Open(doc);
    const QString site = Target("site");
    const ConversionReport report = ConvertDocument(*session, {.target = site, .format = BookFormat::Html});
    EXPECT_TRUE(report.damaged.empty());
    const QStringList files = QDir(site + "/articles/0/files").entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    QStringList contents;
    for (const QString& f : files) {
        // 255 bytes is the usual file name limit on Linux file systems.
        EXPECT_LE(f.toUtf8().size(), 255) << f.toStdString();
        EXPECT_TRUE(f.endsWith(".txt")) << f.toStdString();
        contents << QString::fromUtf8(AllBytes(site + "/articles/0/files/" + f));
    }
    // Sorted by content, so it does not matter which cut name holds which file.
    contents.sort();
    EXPECT_EQ(contents, QStringList({"one", "two"}));
    const QString article = QString::fromUtf8(AllBytes(site + "/articles/0.html"));
    EXPECT_TRUE(article.contains("the article text")) << article.toStdString();
    EXPECT_FALSE(article.contains("could not be read")) << article.toStdString();
    for (QDirIterator it(site, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QByteArray bytes = AllBytes(it.next());
        // No file may contain the temporary folder's absolute path or a "partial" temporary name.
        EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(dir.Path().string()))) << it.filePath().toStdString();
        EXPECT_FALSE(bytes.contains("partial")) << it.filePath().toStdString();
    }
}

// The finished book replaces a link at its name (the file elsewhere stays as
// it was), however long that name; on a full disk the old book stays and
// nothing is left behind.
TEST_F(ConvertTest, ABookReplacesALinkNotItsTargetAndAFullDiskKeepsTheOldBook) {
    const auto session = Open(Library());
    TempDir outside;
    WriteFile(outside.File("precious.txt"), "precious");
    // The link's name is 244 bytes long, close to the 255-byte limit.
    const QString link = Target((std::string(240, 'b') + ".txt").c_str());
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside.File("precious.txt")), link));
    ConvertDocument(*session, {.target = link, .replace = true});
    EXPECT_EQ(ReadFileBytes(outside.File("precious.txt")), "precious");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(AllBytes(link).startsWith("1 "));

    SmallDisk disk("64k");
    // SmallDisk mounts a 64 KB tmpfs; without root the rest of the test is skipped.
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    WDocument big = Library();
    // nodes[5] is after. Its 200 KB body cannot fit on the 64 KB disk, so each conversion must
    // fail.
    big.nodes[5].body = std::string(200 * 1024, 'v');
    const auto bigSession = Open(big, "big.qbx");
    for (const BookFormat format : {BookFormat::Text, BookFormat::Html}) {
        // The HTML target is a folder holding an old index.html; the text target is a file holding
        // "old book".
        const QString target = QString::fromStdString(disk.File(format == BookFormat::Html ? "site" : "book.txt"));
        if (format == BookFormat::Html) {
            QDir().mkdir(target);
            WriteFile(disk.File("site/index.html"), "old site");
        } else {
            WriteFile(target.toStdString(), "old book");
        }
        EXPECT_THROW(ConvertDocument(*bigSession, {.target = target, .format = format, .replace = true}),
                     ConversionError);
        EXPECT_EQ(AllBytes(format == BookFormat::Html ? target + "/index.html" : target),
                  format == BookFormat::Html ? "old site" : "old book");
    }
    // Afterwards only the two old entries remain, with no temporaries beside them.
    EXPECT_EQ(QDir(QString::fromStdString(disk.Path().string()))
                  .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"book.txt", "site"}));
}

// The document itself is never the target, by its name, a link or another
// hard link, whatever --force says; it keeps its bytes.
TEST_F(ConvertTest, TheDocumentItselfIsNeverTheTarget) {
    const auto session = Open(Library());
    const QString document = QString::fromStdString(session->Document().FileName());
    const QByteArray original = AllBytes(document);
    ASSERT_TRUE(QFile::link(document, Target("link.txt")));
    // A hard link shares the document's inode, so comparing names or resolving links alone would
    // not catch it.
    ASSERT_EQ(::link(QFile::encodeName(document).constData(), QFile::encodeName(Target("hard.txt")).constData()), 0);
    for (const QString& target : {document, Target("link.txt"), Target("hard.txt")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_THROW(ConvertDocument(*session, {.target = target, .replace = true}), ConversionError);
    }
    EXPECT_EQ(AllBytes(document), original);
    // Record 2 is plain, whose first attachment is notes.txt. Extracting it over the document by
    // any of the three names must throw QbxError.
    const NodeRecord record = session->Document().ReadNode(session->RecordPosition(2));
    const AttachmentEntry item = session->Document().ReadAttachments(record.AttachPos).at(0);
    for (const QString& target : {document, Target("link.txt"), Target("hard.txt")})
        EXPECT_THROW(session->Document().ExtractAttachment(QFile::encodeName(target).toStdString(), item), QbxError);
    EXPECT_EQ(AllBytes(document), original);
}

// --force replaces a book, a link or a folder, never a FIFO or device (or a
// link to one): as root, a site once took /dev/null's place.
TEST_F(ConvertTest, ASpecialFileIsNeverReplaced) {
    const auto session = Open(Library());
    const QString fifo = Target("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toDevice = Target("device");
    // A link to /dev/null, so the special file is reached only by following the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), toDevice));
    for (const QString& target : {fifo, toDevice})
        for (BookFormat format : {BookFormat::Text, BookFormat::Html}) {
            SCOPED_TRACE(target.toStdString());
            EXPECT_THROW(ConvertDocument(*session, {.target = target, .format = format, .replace = true}),
                         ConversionError);
        }
    // lstat examines the FIFO itself without following anything.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The device link is still a link, not replaced by a book.
    EXPECT_TRUE(QFileInfo(toDevice).isSymLink());
    // filter(".partial") matches any leftover temporary name holding that text.
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(".partial")
                  .size(),
              0);
}

}  // namespace
}  // namespace qbx
