// What a converted book holds: the nodes of the tree in order, each with its
// number ("1.2") and title, and what may go in of it. A protected node (its
// own password set) is a title only and its branch stays out; the recycle
// bin's branch stays out unless asked for. Nothing else decides this.
#pragma once

#include <QString>
#include <functional>
#include <set>
#include <vector>

#include "document/DocumentSession.h"
#include "text/ChineseScript.h"

namespace qbx {

struct ConversionOptions {
    bool includeRecycleBin = false;
    ChineseScript script = ChineseScript::Stored;
    QString title;  // the book's title; empty: the document's own
};

struct PlannedNode {
    int node = 0;         // absolute index
    int depth = 0;        // 0 for a top-level node
    QString number;       // its place among the included nodes: "1", "1.2", ...
    QString title;        // decoded, in the chosen script
    bool locked = false;  // protected: the title alone goes in
};

// `beforeNode(index)` is asked as the plan reads each node's record; false stops it.
std::vector<PlannedNode> PlanConversion(const DocumentSession& session, const ConversionOptions& options,
                                        const std::function<bool(int)>& beforeNode = {});

// An article's content as it goes into a book.
struct ArticleContent {
    QString author, date, keyword;  // empty where not set; the date as yyyy-MM-dd
    std::string body;               // stored bytes; empty when the node has none
    bool hasBody = false;
    std::vector<AttachmentEntry> attachments;
    // Per attachment: its data is an earlier one's (see BookBlocks).
    std::vector<bool> repeated;
};

// Which stored data an attachment holds: the same for entries that point at
// one block with one key, which hold the same bytes.
inline uint64_t AttachmentData(const AttachmentEntry& a) { return uint64_t(uint32_t(a.DataPos)) << 32 | a.Key; }

// The blocks the articles read so far used. A body among them is damage. An
// attachment whose data is the very block of an earlier one, with its key,
// holds the same bytes: with `referenceRepeats` it is marked repeated, and a
// book that keeps its files puts them in once and points every page at them;
// without, and for any other overlap, it is marked damaged.
struct BookBlocks {
    BlockLedger ledger;
    std::set<uint64_t> attachments;  // AttachmentData of those read whole
    bool referenceRepeats = false;
};

// Reads a node's record, body and attachment list; damage raises QbxError.
ArticleContent ReadArticle(const DocumentSession& session, int node, ChineseScript script, BookBlocks& blocks);

}  // namespace qbx
