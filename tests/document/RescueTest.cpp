// A rescue read finds the articles of a damaged document by their records
// and gives what survives as an ordinary session; an undamaged document
// rescues exactly as it reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "document/BodyStream.h"
#include "document/QbxError.h"
#include "document/RescueRead.h"
#include "document/RescueTitle.h"
#include "support/DocumentFileTest.h"
#include "support/HostileDocuments.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"

namespace qbx {
namespace {

using namespace testing;

std::string Str(const Bytes& b) { return {b.begin(), b.end()}; }

std::string Noise(size_t n) {
    std::mt19937 rng(3);
    std::string s(n, ' ');
    for (char& c : s) c = static_cast<char>('a' + rng() % 26);
    return s;
}

const std::string kRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\f0 Rich \\'b1\\'ea title\\par second}";

WDocument Sample() {
    WDocument doc;
    doc.author = "someone";
    doc.bookmarks[0] = 2;
    WNode folder{.title = "folder", .icon = 1};
    WNode plain{.title = "plain", .depth = 1, .contentFormat = 0, .body = "\r\n  First line\r\nmore text", .key = 0x11};
    WNode rich{.title = "rich", .depth = 1, .contentFormat = 2, .body = kRtf, .key = 0x22};
    WNode zipped{
        .title = "zipped", .depth = 2, .contentFormat = 3, .body = "Zipped body\r\n" + Noise(6000), .key = 0x33};
    WNode page{.title = "page", .icon = 3, .key = 0x44};
    page.attachments = {{.name = "index.htm", .content = "<html><head><TITLE> The\npage </title></head></html>"},
                        {.name = "pic.png", .content = Noise(3000), .key = 0x99}};
    WNode locked{.title = "locked", .contentFormat = 3, .body = "Secret first line\r\n", .password = "pw", .key = 0x55};
    WNode bin{.title = "bin", .icon = 70, .contentFormat = 0, .body = "deleted text", .key = 0x66};
    doc.nodes = {folder, plain, rich, zipped, page, locked, bin};
    return doc;
}

class RescueTest : public DocumentFileTest {
protected:
    RescueOpening Rescue(const std::string& bytes, const std::optional<std::string>& password = std::nullopt) {
        return RescueDocument(Save(bytes), 0, password);
    }
    // The titles of the rescued tree, in pre-order, with their depth.
    static std::vector<std::string> Titles(const DocumentSession& s) {
        std::vector<std::string> titles;
        for (int i = 0; i < s.NodeCount(); ++i)
            titles.push_back(std::string(static_cast<size_t>(s.Catalog().Nodes[static_cast<size_t>(i)].Level), '-') +
                             std::string(s.Catalog().Title(i)));
        return titles;
    }
    static std::string Body(const DocumentSession& s, int node) {
        return Str(s.Document().ReadBody(s.Document().ReadNode(s.RecordPosition(node))));
    }
};

TEST_F(RescueTest, AnUndamagedDocumentRescuesExactlyAsItReads) {
    const std::string bytes = BuildDocument(Sample());
    const DocumentSession::Opening normal = DocumentSession::Open(Save(bytes), 0);
    const RescueOpening rescued = Rescue(bytes);
    ASSERT_EQ(rescued.result.status, OpenResult::Status::Opened) << rescued.result.message;
    const DocumentSession& a = *normal.session;
    const DocumentSession& b = *rescued.session;
    EXPECT_FALSE(rescued.report.SomethingLost()) << rescued.report.Text();
    EXPECT_TRUE(rescued.report.damage.empty());
    EXPECT_FALSE(b.Rescued());
    EXPECT_EQ(rescued.report.articles, 6);  // every node with a body or attachments
    EXPECT_EQ(rescued.report.attachments, 2);
    ASSERT_EQ(a.NodeCount(), b.NodeCount());
    EXPECT_EQ(a.Catalog().Text, b.Catalog().Text);
    EXPECT_EQ(b.Catalog().RecoveredTop, -1);
    EXPECT_EQ(a.RecycleBin(), b.RecycleBin());
    for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(a.Bookmark(slot), b.Bookmark(slot));
    for (int i = 0; i < a.NodeCount(); ++i) {
        SCOPED_TRACE(i);
        const CatalogNode &x = a.Catalog().Nodes[static_cast<size_t>(i)],
                          &y = b.Catalog().Nodes[static_cast<size_t>(i)];
        EXPECT_EQ(std::tie(x.NodePos, x.IconIndex, x.Level, x.Parent, x.FirstChild, x.NextSibling),
                  std::tie(y.NodePos, y.IconIndex, y.Level, y.Parent, y.FirstChild, y.NextSibling));
        const NodeRecord r = b.Document().ReadNode(y.NodePos);
        if (r.ContentFlag == kContentBody) EXPECT_EQ(Body(a, i), Body(b, i));
        if (r.AttachPos) EXPECT_EQ(b.Document().ReadAttachments(r.AttachPos).size(), 2u);
    }
}

// Cut anywhere after the first article, the articles before the cut are
// listed in file order under the top node, titled by their bodies; a cut
// compressed body reads up to the cut.
TEST_F(RescueTest, ACutDocumentListsTheArticlesBeforeTheCut) {
    WLayout l;
    const std::string bytes = BuildDocument(Sample(), &l);
    const int64_t zippedBody = l.nodePos[3] + 104 + 4;
    const std::string cut = bytes.substr(0, static_cast<size_t>(zippedBody + 300));
    const RescueOpening r = Rescue(cut);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened) << r.result.message;
    const DocumentSession& s = *r.session;
    EXPECT_TRUE(s.Rescued());
    EXPECT_FALSE(r.report.catalogRead);
    EXPECT_TRUE(r.report.SomethingLost());
    EXPECT_EQ(Titles(s),
              (std::vector<std::string>{"Recovered articles", "-First line", "-Rich \xb1\xea title", "-Zipped body"}));
    EXPECT_EQ(s.Catalog().RecoveredTop, 0);
    EXPECT_EQ(r.report.cutBodies, 1);
    const std::string zipped = Body(s, 3);
    EXPECT_FALSE(zipped.empty());
    EXPECT_EQ(zipped, ("Zipped body\r\n" + Noise(6000)).substr(0, zipped.size()));
    // The stream reads the same cut body, and claiming it does not raise.
    BodyStream stream(s.Document(), s.Document().ReadNode(s.RecordPosition(3)));
    EXPECT_EQ(stream.Size(), static_cast<int64_t>(zipped.size()));
    BlockLedger ledger;
    EXPECT_NO_THROW(s.Document().ClaimBody(s.Document().ReadNode(s.RecordPosition(3)), ledger));
    // The damage is where the cut is.
    ASSERT_FALSE(r.report.losses.empty());
    EXPECT_EQ(r.report.losses[0].What().find("body of the article at position " + std::to_string(l.nodePos[3])), 0u)
        << r.report.Text();
    EXPECT_NE(r.report.Text().find("rescue: lost: bodies cut: 1; "), std::string::npos) << r.report.Text();
    // The top node reads as a folder without record.
    const NodeRecord top = s.Document().ReadNode(s.RecordPosition(0));
    EXPECT_EQ(top.ContentFlag, kContentNone);
    EXPECT_EQ(top.AttachPos, 0);
    EXPECT_FALSE(s.Protected(0));
}

// A compressed text the damage cuts ends with the mark the program set, on
// a line of its own, after its last whole character in the document's encoding.
TEST_F(RescueTest, ACutTextEndsWithItsMarkAfterItsLastWholeCharacter) {
    const struct {
        TextEncoding encoding;
        std::vector<std::string> characters;  // all of one length
    } cases[] = {
        {TextEncoding::Gb18030, {"\xb1\xea", "\xc4\xe3", "\xd6\xd0", "\xce\xc4"}},
        {TextEncoding::Gb18030, {"\x81\x30\x81\x30", "\x81\x35\xf4\x37"}},
        {TextEncoding::Utf8, {"\xe6\x96\x87", "\xe4\xb8\xad", "\xe5\xad\x97"}},
        {TextEncoding::Big5, {"\xa4\xa4", "\xa4\xe5", "\xa6\x72"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters[0]);
        std::mt19937 rng(11);
        std::string text = "ab";
        while (text.size() < 30000) text += c.characters[rng() % c.characters.size()];
        WLayout l;
        const std::string whole = BuildDocument({.nodes = {{.title = "t", .contentFormat = 3, .body = text}}}, &l);
        const size_t stream = static_cast<size_t>(l.nodePos[0]) + 104 + 4 + 4;
        for (const size_t cut : {60, 201, 333, 502, 777, 1001, 1500}) {
            SCOPED_TRACE(cut);
            const RescueOpening r = Rescue(whole.substr(0, stream + cut));
            ASSERT_TRUE(r.session);
            ASSERT_EQ(r.report.cutBodies, 1);
            SetCutMark(r.session->Document(), c.encoding, "MARK");
            const std::string body = Body(*r.session, 1);
            ASSERT_TRUE(body.ends_with("\r\nMARK")) << body.substr(body.size() - std::min<size_t>(body.size(), 20));
            const std::string kept = body.substr(0, body.size() - 6);
            EXPECT_EQ((kept.size() - 2) % c.characters[0].size(), 0u) << kept.size();
            EXPECT_EQ(kept, text.substr(0, kept.size()));
            BodyStream stream(r.session->Document(), r.session->Document().ReadNode(r.session->RecordPosition(1)));
            std::string pieces;
            while (!stream.AtEnd()) {
                const Bytes piece = stream.Next(64);
                pieces.append(piece.begin(), piece.end());
            }
            EXPECT_EQ(pieces, body);
        }
    }
}

TEST_F(RescueTest, WithoutCatalogPagesAreTitledByTheirTitleAndProtectedArticlesKeepTheirSecret) {
    WLayout l;
    std::string bytes = BuildDocument(Sample(), &l);
    std::mt19937 rng(7);
    for (size_t i = static_cast<size_t>(l.catalogPos); i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
    const RescueOpening r = Rescue(bytes);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened) << r.result.message;
    const DocumentSession& s = *r.session;
    const std::vector<std::string> titles = Titles(s);
    ASSERT_EQ(titles.size(), 7u);  // the top node and the six articles; the folder had nothing to prove it
    EXPECT_EQ(titles[4], "-The page");
    EXPECT_EQ(titles[5], "-Article at position " + std::to_string(l.nodePos[5]));
    EXPECT_EQ(titles[6], "-deleted text");
    EXPECT_TRUE(s.Protected(5));
    EXPECT_EQ(s.RecycleBin(), -1);
    for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(s.Bookmark(slot), -1);
    // Only the catalog: the folder's record reads whole, though nothing lists it.
    ASSERT_EQ(r.report.damage.size(), 1u) << r.report.Text();
    EXPECT_EQ(r.report.damage[0].begin, l.catalogPos);
}

// A record without body or attachments is sound only when it reads as one:
// zeroed or noisy bytes where it stood stay damage, and never an article.
TEST_F(RescueTest, EmptyRecordsAreSoundOnlyWhenTheyRead) {
    WDocument doc;
    doc.nodes = {{.title = "f1", .icon = 1},
                 {.title = "f2", .depth = 1, .icon = 1},
                 {.title = "t", .depth = 2, .contentFormat = 0, .body = "Text body"}};
    WLayout l;
    const std::string whole = BuildDocument(doc, &l);
    const std::string cut = whole.substr(0, static_cast<size_t>(l.catalogPos));  // the catalog lost
    const struct {
        const char* name;
        char fill;  // what overwrites the first folder's record; 0 leaves it
        size_t damaged;
    } cases[] = {{"intact", 0, 0}, {"zeroed", '\0', 1}, {"noise", '\x07', 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = cut;
        if (c.name != std::string("intact")) std::memset(bytes.data() + l.nodePos[0], c.fill, 104);
        const RescueOpening r = Rescue(bytes);
        ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
        EXPECT_EQ(r.report.articles, 1);
        ASSERT_EQ(r.report.damage.size(), c.damaged) << r.report.Text();
        if (c.damaged) {  // the second folder's record beside it is sound
            EXPECT_EQ(r.report.damage[0].begin, l.nodePos[0]);
            EXPECT_EQ(r.report.damage[0].end, l.nodePos[0] + 104);
        }
    }
}

// In RTF a line break is no break: a cut RTF body's mark starts a paragraph
// of its own, whether the body is compressed or scrambled.
TEST_F(RescueTest, ACutRtfBodyGetsItsMarkInAParagraph) {
    const std::string rtf = kRtf.substr(0, kRtf.size() - 1) + " " + Noise(20000) + "}";
    for (const int format : {2, 3}) {
        SCOPED_TRACE(format);
        WLayout l;
        const std::string whole = BuildDocument({.nodes = {{.title = "r", .contentFormat = format, .body = rtf}}}, &l);
        const RescueOpening r = Rescue(whole.substr(0, static_cast<size_t>(l.nodePos[0]) + 104 + 8 + 3000));
        ASSERT_TRUE(r.session);
        ASSERT_EQ(r.report.cutBodies, 1);
        SetCutMark(r.session->Document(), TextEncoding::Gb18030, "MARK");
        const std::string body = Body(*r.session, 1);
        EXPECT_TRUE(body.starts_with("{\\rtf1"));
        EXPECT_TRUE(body.ends_with("\\par MARK")) << body.substr(body.size() - std::min<size_t>(body.size(), 20));
    }
}

// A zeroed record the catalog names is lost, not a folder: with key 0 its
// empty password field would read as a password no one ever set, hiding the
// whole branch. The node stays a blank folder with its title, and the
// articles below it read.
TEST_F(RescueTest, AZeroedRecordTheCatalogNamesIsLostNotProtected) {
    WLayout l;
    const std::string whole = BuildDocument(Sample(), &l);
    const struct {
        const char* name;
        size_t from;  // zeroed from here to the end of the folder's record
    } cases[] = {{"record", static_cast<size_t>(l.nodePos[0])}, {"header and record", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = whole;
        std::memset(bytes.data() + c.from, 0, static_cast<size_t>(l.nodePos[0]) + 104 - c.from);
        const RescueOpening r = Rescue(bytes);
        ASSERT_EQ(r.result.status, OpenResult::Status::Opened) << r.result.message;
        const DocumentSession& s = *r.session;
        EXPECT_TRUE(r.report.catalogRead);
        EXPECT_EQ(r.report.lostRecords, 1) << r.report.Text();
        EXPECT_TRUE(r.report.SomethingLost());
        EXPECT_EQ(Titles(s),
                  (std::vector<std::string>{"folder", "-plain", "-rich", "--zipped", "page", "locked", "bin"}));
        for (int i = 0; i < s.NodeCount(); ++i) EXPECT_EQ(s.Protected(i), i == 5) << i;
        EXPECT_EQ(s.Document().ReadNode(s.RecordPosition(0)).ContentFlag, kContentNone);
        EXPECT_EQ(Body(s, 1), "\r\n  First line\r\nmore text");
        EXPECT_EQ(Body(s, 3).substr(0, 13), "Zipped body\r\n");
    }
}

// A body whose stored length claims more than its block holds (up to 2 GiB)
// does not hide the articles after it, and the report counts it.
TEST_F(RescueTest, ALyingBodyLengthHidesNoArticles) {
    const std::string text = "Lying body\r\n" + Noise(3000);
    // A stray NUL and NUL padding at its end are text still.
    const std::string kSecond("Second body,\0 plain text\0\0\0", 28);
    const struct {
        const char* name;
        int32_t format;
        std::optional<int32_t> length;  // nothing: to the middle of the last article's body
        int cut, badLengths;
    } cases[] = {
        {"scrambled, 2 GiB", 0, INT32_MAX, 1, 0},
        {"compressed, 2 GiB", 3, INT32_MAX, 0, 1},
        {"scrambled, over the next records", 0, std::nullopt, 1, 0},
        {"compressed, over the next records", 3, std::nullopt, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WDocument doc;
        doc.nodes = {{.title = "liar", .contentFormat = c.format, .body = text},
                     {.title = "second", .contentFormat = 0, .body = kSecond},
                     {.title = "third", .contentFormat = 3, .body = "Third body\r\n" + Noise(500)}};
        WLayout l;
        BuildDocument(doc, &l);
        doc.nodes[0].bodyLength = c.length ? *c.length : l.nodePos[2] + 104 + 20 - (l.nodePos[0] + 108);
        const std::string whole = BuildDocument(doc, &l);
        const RescueOpening r = Rescue(whole.substr(0, static_cast<size_t>(l.catalogPos)));
        ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
        ASSERT_EQ(r.report.articles, 3) << r.report.Text();
        EXPECT_EQ(r.report.cutBodies, c.cut) << r.report.Text();
        EXPECT_EQ(r.report.badLengths, c.badLengths) << r.report.Text();
        const DocumentSession& s = *r.session;
        EXPECT_EQ(Body(s, 2), kSecond);
        EXPECT_EQ(Body(s, 3), "Third body\r\n" + Noise(500));
        const std::string first = Body(s, 1);
        if (c.badLengths) {
            EXPECT_EQ(first, text);  // the stream is whole
        }
        EXPECT_EQ(first.substr(0, 12), text.substr(0, 12));
    }
}

TEST_F(RescueTest, AZeroedHeaderAsksNoPasswordAndTheCatalogIsFoundAtTheEnd) {
    WDocument doc = Sample();
    doc.password = "secret";
    WLayout l;
    std::string bytes = BuildDocument(doc, &l);
    std::memset(bytes.data(), 0, 120);
    const RescueOpening r = Rescue(bytes);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened) << r.result.message;
    EXPECT_TRUE(r.report.catalogRead);
    EXPECT_EQ(r.report.catalogPos, l.catalogPos);
    EXPECT_EQ(r.session->NodeCount(), 7);
    EXPECT_EQ(r.session->Catalog().Title(3), "zipped");
}

// A zeroed sector inside a scrambled body descrambles into one word repeated
// that may read as text: the body is cut where the sector starts, and the
// sector is listed as damage.
TEST_F(RescueTest, AZeroedSectorCutsAScrambledBody) {
    const uint32_t key = 0x4A5B6C7D;  // zero words descramble into 82 93 A4 B5, a GB18030 character pair
    WDocument doc;
    std::string text;
    for (int i = 0; text.size() < 20000; ++i) text += "Line " + std::to_string(i) + " of the text\r\n";
    doc.nodes = {{.title = "long", .contentFormat = 0, .body = text, .key = key},
                 {.title = "after", .contentFormat = 0, .body = "Text after", .key = 0x1234}};
    WLayout l;
    std::string bytes = BuildDocument(doc, &l);
    const int64_t dataPos = l.nodePos[0] + 104 + 4;
    const int64_t sector = (dataPos + 8192) / 4096 * 4096;
    std::memset(bytes.data() + sector, 0, 4096);
    const RescueOpening r = Rescue(bytes);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
    EXPECT_EQ(r.report.cutBodies, 1) << r.report.Text();
    const int64_t kept = (sector - dataPos + 3) / 4 * 4;  // the whole words before the sector
    EXPECT_EQ(Body(*r.session, 0).substr(0, static_cast<size_t>(kept)), text.substr(0, static_cast<size_t>(kept)));
    EXPECT_EQ(Body(*r.session, 0).find("\x82\x93\xa4\xb5"), std::string::npos);
    EXPECT_EQ(Body(*r.session, 1), "Text after");
    ASSERT_FALSE(r.report.damage.empty()) << r.report.Text();
    EXPECT_LE(r.report.damage[0].begin, sector);
    EXPECT_GE(r.report.damage[0].end, sector + 4096);
}

// The password field is asked whenever it reads, though the header's dates
// or catalog position are damaged: damage elsewhere must not unlock it.
TEST_F(RescueTest, ADocumentPasswordIsAskedWhenItsFieldSurvives) {
    WDocument doc = Sample();
    doc.password = "secret";
    const std::string bytes = BuildDocument(doc);
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    const struct {
        const char* name;
        size_t at;  // a header byte overwritten, or none
        char value;
        bool headerRead;
    } cases[] = {{"cut", 0, 0, true}, {"catalog position", 8, '\x32', false}, {"edit date", 19, '\x60', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = cut;
        if (c.at) {
            std::memset(damaged.data() + c.at, 0, c.at == 8 ? 4 : 1);
            damaged[c.at] = c.value;
        }
        EXPECT_EQ(Rescue(damaged).result.status, OpenResult::Status::NeedsPassword);
        EXPECT_EQ(Rescue(damaged, "Secret").result.status, OpenResult::Status::WrongPassword);
        const RescueOpening r = Rescue(damaged, "secret");
        ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
        EXPECT_EQ(r.report.headerRead, c.headerRead);
        EXPECT_TRUE(r.report.passwordAsked);
        EXPECT_GT(r.session->NodeCount(), 1);
    }
}

// A damaged attachment is marked and refused; the others of its table read.
TEST_F(RescueTest, ADamagedAttachmentIsMarkedAndTheOthersRead) {
    WLayout l;
    std::string bytes = BuildDocument(Sample(), &l);
    bytes[static_cast<size_t>(l.dataPos[4][1] + 40)] ^= 0x10;  // inside pic.png's zlib data
    const RescueOpening r = Rescue(bytes);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
    EXPECT_TRUE(r.report.catalogRead);
    EXPECT_EQ(r.report.badAttachments, 1) << r.report.Text();
    const DocumentSession& s = *r.session;
    const std::vector<AttachmentEntry> items = s.Document().ReadAttachments(l.attachPos[4]);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].Damage.empty());
    EXPECT_FALSE(items[1].Damage.empty());
    EXPECT_NO_THROW(s.Document().ExtractAttachment(dir.File("a.htm"), items[0]));
    EXPECT_THROW(s.Document().ExtractAttachment(dir.File("b.png"), items[1]), QbxError);
}

// A catalog entry pointing where no record is reads as a blank node; a cut
// in the catalog's text leaves the rest under the top node.
TEST_F(RescueTest, NodesTheCatalogPlacesBadlyAreReportedAndTheRestListed) {
    WLayout l;
    std::string bytes = BuildDocument(Sample(), &l);
    const size_t entries = bytes.size() - 7 * 8;
    const int32_t nowhere = 7;  // inside the header
    std::memcpy(bytes.data() + entries + 8 * 2, &nowhere, 4);
    const RescueOpening r = Rescue(bytes);
    ASSERT_EQ(r.result.status, OpenResult::Status::Opened);
    const DocumentSession& s = *r.session;
    EXPECT_EQ(r.report.lostRecords, 1);
    EXPECT_EQ(s.Document().ReadNode(nowhere).ContentFlag, kContentNone);
    // The rich article is no longer placed by the catalog: it is listed under the top node.
    EXPECT_EQ(r.report.unplaced, 1);
    const std::vector<std::string> titles = Titles(s);
    EXPECT_EQ(titles.back(), "-Rich \xb1\xea title");
    EXPECT_EQ(titles[titles.size() - 2], "Recovered articles");
}

TEST(RescueTitleTest, TitlesComeFromTheFirstLineOfText) {
    const struct {
        const char* text;
        std::string (*guess)(std::string_view);
        const char* title;
    } cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}\\pard First\\tab line\\par next}", RtfFirstLine,
         "First line"},
        {"{\\rtf1\\par\\par{\\*\\x hidden} \\{braces\\}\\line two}", RtfFirstLine, "{braces}"},
        {"{\\rtf1 {\\pict 0a0b0c}\\'c4\\'e3\\par}", RtfFirstLine, "\xc4\xe3"},
        {"\r\n   \r\n  Hello there \r\nsecond", TextFirstLine, "Hello there"},
        {"", TextFirstLine, ""},
        {"<html><head><title>A &amp;\r\n B</title>", HtmlTitle, "A &amp;   B"},
        {"<html><body>no title</body></html>", HtmlTitle, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.guess(c.text), c.title) << c.text;
    // A long line is cut without splitting a double-byte character.
    const std::string longLine = "a" + std::string(200, '\xb1');
    const std::string cut = TextFirstLine(longLine);
    EXPECT_EQ(cut.size() % 2, 1u);
    EXPECT_LE(cut.size(), 80u);
}

}  // namespace
}  // namespace qbx
