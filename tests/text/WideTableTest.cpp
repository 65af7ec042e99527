// A body with one row far wider than any word processor writes, then many
// short rows, as a document holds it: the content view gets tables of at
// most 63 columns and no more cells than the body ends, with every cell's
// text in order, whether the body is read at once or piece by piece.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "document/BodyStream.h"
#include "document/QbxDocument.h"
#include "support/QbxWriter.h"
#include "support/TempDir.h"
#include "text/ContentLoader.h"
#include "text/ProgressiveLoader.h"
#include "text/RtfReader.h"

namespace qbx {
namespace {

using namespace testing;

constexpr int kWideCells = 500, kShortRows = 300;

// "c0" ... "c499" in one row, then rows "r0" ... "r299" of one cell each,
// all under a row definition of two cells.
std::string WideTableBody(QStringList* texts) {
    std::string rtf = "{\\rtf1\\ansi before\\par\\trowd\\cellx100\\cellx200\\intbl ";
    for (int i = 0; i < kWideCells; ++i) {
        rtf += "c" + std::to_string(i) + "\\cell ";
        *texts << QStringLiteral("c%1").arg(i);
    }
    rtf += "\\row ";
    for (int r = 0; r < kShortRows; ++r) {
        rtf += "\\intbl r" + std::to_string(r) + "\\cell\\row ";
        *texts << QStringLiteral("r%1").arg(r);
    }
    return rtf + "\\pard after}";
}

struct Tables {
    int count = 0, widest = 0, cells = 0;
};

Tables TablesOf(const QTextDocument& doc) {
    Tables t;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            ++t.count;
            t.widest = std::max(t.widest, table->columns());
            t.cells += table->rows() * table->columns();
        }
    return t;
}

TEST(WideTableTest, RowsKeepTo63CellsAndEveryCellsText) {
    QStringList texts;
    WDocument written;
    written.nodes.push_back({.title = "wide", .contentFormat = 3, .body = WideTableBody(&texts)});
    WLayout layout;
    TempDir dir;
    WriteFile(dir.File("wide.qbx"), BuildDocument(written, &layout));
    const auto document = QbxDocument::OpenFile(dir.File("wide.qbx"), 0);
    ASSERT_TRUE(document);
    const NodeRecord node = document->ReadNode(layout.nodePos[0]);
    const Bytes body = document->ReadBody(node);
    const std::string_view bodyText(reinterpret_cast<const char*>(body.data()), body.size());

    QTextDocument whole;
    LoadBody(whole, bodyText, TextEncoding::Gb18030);

    // As the window loads it: pieces of the stored block, put in step by step.
    QTextDocument stepped;
    BodyStream stream(*document, node);
    ProgressiveLoader loader;
    loader.Start(
        &stepped,
        [&stream] {
            const Bytes piece = stream.Next(1000);
            return std::string(piece.begin(), piece.end());
        },
        TextEncoding::Gb18030);
    loader.Finish();

    for (const QTextDocument* doc : {&whole, &stepped}) {
        const Tables tables = TablesOf(*doc);
        EXPECT_GE(tables.count, 2);
        EXPECT_LE(tables.widest, 63);
        // No cell is made up: the short rows are not padded to the wide one.
        EXPECT_LE(tables.cells, kWideCells + kShortRows);
        QStringList shown = doc->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown.takeFirst(), "before");
        EXPECT_EQ(shown.takeLast(), "after");
        EXPECT_EQ(shown, texts);
        // The displayed-text fast path agrees with the built document.
        EXPECT_EQ(RtfDisplayedText(bodyText), doc->toPlainText());
    }
}

}  // namespace
}  // namespace qbx
