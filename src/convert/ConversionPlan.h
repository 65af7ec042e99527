// What a converted book holds: the nodes of the tree in order, each with its
// number ("1.2") and title, and what may go in of it. A protected node (its
// own password set) is a title only and its branch stays out; the recycle
// bin's branch stays out unless asked for. Nothing else decides this.
#pragma once

#include <QString>
#include <functional>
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
};

// Reads a node's record, body and attachment list; damage raises QbxError.
// `ledger` holds the blocks the articles read before used: a body among them
// raises, an attachment among them is marked damaged.
ArticleContent ReadArticle(const DocumentSession& session, int node, ChineseScript script, BlockLedger& ledger);

}  // namespace qbx
