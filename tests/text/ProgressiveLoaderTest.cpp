// Loading in steps gives the same document as loading at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "TextDescription.h"
#include "text/ContentLoader.h"
#include "text/ProgressiveLoader.h"

namespace qbx {
namespace {

// Has 3000 paragraphs, each with bold, a colour change and a link, followed by a table and "end".
// It is long enough that the first screen is a small part of it.
std::string LongRtf() {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\colortbl;\\red255\\green0\\blue0;}\\qc ";
    for (int i = 0; i < 3000; ++i)
        rtf += "para " + std::to_string(i) + " {\\b bold}\\cf1 red\\cf0  see www.example.com/" + std::to_string(i) +
               "\\par\r\n";
    rtf += "\\pard\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row\\pard end}";
    return rtf;
}

std::string LongPlain() {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " http://a.cn/" + std::to_string(i) + "\r\n";
    return text;
}

// The body handed over in pieces of `size` bytes.
ProgressiveLoader::BodyPieces InPieces(const std::string& body, size_t size) {
    // The lambda's call operator is const, so the read position lives behind a shared pointer that
    // every copy of the callable advances.
    auto at = std::make_shared<size_t>(0);
    return [body, size, at] {
        // The clamp makes each call past the end return an empty string, where substr would throw
        // out_of_range.
        const std::string piece = body.substr(std::min(*at, body.size()), size);
        *at += size;
        return piece;
    };
}

TEST(ProgressiveLoaderTest, SameDocumentAsLoadingAtOnce) {
    // The bodies cover long RTF and plain text, an empty body, RTF that shows nothing, a HYPERLINK
    // field, mixed line endings with two- and four-byte characters, and \bin raw picture bytes.
    const std::string bodies[] = {
        LongRtf(),
        LongPlain(),
        "{\\rtf1 short \\b one}",
        "plain\rtext",
        "",
        "{\\rtf1 {\\*\\x nothing}}",
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x.org\"}{\\fldrslt link}}\\par x}",
        // CR LF, lone CR and lone LF, and GB18030 characters of two and four bytes.
        "a\r\nb\rc\nd\r\n\r\n\xD6\xD0\x95\x32\x82\x36\r",
        "{\\rtf1 {\\pict\\pngblip\\bin4 \x89PNG}\\'d6\\'d0\\u20013?x}",
    };
    for (const std::string& body : bodies) {
        QTextDocument atOnce;
        const BodyKind kind = LoadBody(atOnce, body, TextEncoding::Gb18030);
        // The at-once load is the reference that every stepped and streamed load must describe
        // identically.
        const QString expected = testing::Describe(atOnce);
        {
            QTextDocument inSteps;
            ProgressiveLoader loader;
            EXPECT_EQ(loader.Start(&inSteps, body, TextEncoding::Gb18030), kind) << body.substr(0, 40);
            // Finish must complete the load without the event loop, so Loading is false right
            // after it.
            loader.Finish();
            EXPECT_FALSE(loader.Loading());
            EXPECT_EQ(testing::Describe(inSteps), expected) << body.substr(0, 40);
        }
        // Read piece by piece, as a stored body is: the pieces cut lines,
        // characters and control words anywhere.
        for (size_t size : {size_t(1), size_t(3), size_t(4096)}) {
            QTextDocument streamed;
            ProgressiveLoader loader;
            EXPECT_EQ(loader.Start(&streamed, InPieces(body, size), TextEncoding::Gb18030), kind);
            loader.Finish();
            EXPECT_EQ(testing::Describe(streamed), expected) << body.substr(0, 40) << ", pieces of " << size;
        }
    }
}

TEST(ProgressiveLoaderTest, TheFirstScreenReadsOnlyTheStartOfALongBody) {
    const std::string body = LongRtf();
    // Counts the bytes the loader has pulled so far, shared with the wrapping lambda.
    auto handedOut = std::make_shared<size_t>(0);
    auto pieces = InPieces(body, 1024);
    QTextDocument doc;
    ProgressiveLoader loader;
    loader.Start(
        &doc,
        [&] {
            std::string piece = pieces();
            *handedOut += piece.size();
            return piece;
        },
        TextEncoding::Gb18030);
    EXPECT_TRUE(doc.toPlainText().startsWith("para 0 boldred see www.example.com/0\n"));
    // Start alone must pull under a quarter of the body, so it reads only enough for the first
    // screen.
    EXPECT_LT(*handedOut, body.size() / 4);
    loader.Finish();
    EXPECT_EQ(*handedOut, body.size());
    EXPECT_TRUE(doc.toPlainText().endsWith("end"));
}

// A piece that cannot be read stops the loading and says why.
TEST(ProgressiveLoaderTest, ADamagedPieceLaterIsReported) {
    const std::string body = LongRtf();
    // Each call hands out 4096 bytes. After five calls at is 20480, so the sixth call throws.
    size_t at = 0;
    QTextDocument doc;
    ProgressiveLoader loader;
    QString failure;
    // Failed carries the exception's message, captured here for the check below.
    QObject::connect(&loader, &ProgressiveLoader::Failed, [&](const QString& message) { failure = message; });
    loader.Start(
        &doc,
        [&]() -> std::string {
            if (at > 20000) throw std::runtime_error("the body is damaged");
            at += 4096;
            return body.substr(at - 4096, 4096);
        },
        TextEncoding::Gb18030);
    QElapsedTimer t;
    t.start();
    while (loader.Loading() && t.elapsed() < 10000) QCoreApplication::processEvents();
    EXPECT_FALSE(loader.Loading());
    EXPECT_EQ(failure, "the body is damaged");
}

TEST(ProgressiveLoaderTest, TheRestFollowsFromTheEventLoop) {
    QTextDocument doc;
    ProgressiveLoader loader;
    bool finished = false;
    QObject::connect(&loader, &ProgressiveLoader::Finished, [&] { finished = true; });
    loader.Start(&doc, LongRtf(), TextEncoding::Gb18030);
    // Start fills only the first screenful and leaves the rest pending, so fewer than 1000 of the
    // 3000 paragraphs are present.
    EXPECT_TRUE(loader.Loading());  // the first screenful only
    EXPECT_LT(doc.blockCount(), 1000);
    EXPECT_TRUE(doc.toPlainText().startsWith("para 0 boldred see www.example.com/0\n"));
    QElapsedTimer t;
    t.start();
    while (!finished && t.elapsed() < 10000) QCoreApplication::processEvents();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(doc.toPlainText().endsWith("end"));
}

TEST(ProgressiveLoaderTest, ANewLoadOrACancelStopsTheOldOne) {
    QTextDocument doc;
    ProgressiveLoader loader;
    loader.Start(&doc, LongRtf(), TextEncoding::Gb18030);
    // A second Start while the first is pending must drop it, so the pumped events below add no
    // old paragraphs.
    loader.Start(&doc, "{\\rtf1 second}", TextEncoding::Gb18030);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(doc.toPlainText(), "second");
    loader.Start(&doc, LongPlain(), TextEncoding::Gb18030);
    // After Cancel and clear, pending steps must not write into the document again.
    loader.Cancel();
    doc.clear();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(doc.isEmpty());
}

}  // namespace
}  // namespace qbx
