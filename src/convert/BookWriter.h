// A converted book's writer, one per format. The converter hands it the
// planned nodes in order, each with its content or (protected, damaged)
// without; the writer lays them out in its format.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "ConversionPlan.h"

namespace qbx {

class OutputBudget;

struct BookInfo {
    QString title;          // asked for, the one top node's, or the file name without ".qbx"
    QString author;         // the document's author
    QString built, edited;  // yyyy-MM-dd, empty when unset
    QString language;       // "zh-CN" or "zh-TW"
    TextEncoding encoding = TextEncoding::Gb18030;
    ChineseScript script = ChineseScript::Stored;
};

// What the writer may need besides the plan: the session (attachment data),
// and where to report an attachment that cannot be read.
struct BookContext {
    const DocumentSession* session = nullptr;
    std::function<void(const PlannedNode&, const QString& why)> damaged;
    // False once the conversion is cancelled: a writer whose article takes
    // long (a PDF's pages) asks between steps and stops early; the article
    // loop then ends the conversion.
    std::function<bool()> keepGoing;
    // Counts what the writer writes; raises ConversionError past the bound.
    OutputBudget* budget = nullptr;
};

// The nested table of contents, walked the same way by every book:
// `item(i, branch)` for each of `count` entries in order (`branch`: the
// entries that follow are its children), then `end()` once for each branch
// that closes after it, innermost first. `depthOf(i)` is entry i's depth, 0
// at the top; however the depths run, every branch opened is closed once
// (after the last entry, all of them).
template <typename DepthOf, typename Item, typename End>
void WalkContents(size_t count, DepthOf depthOf, Item item, End end) {
    std::vector<int> open;  // the depths of the branches open around the next entry
    for (size_t i = 0; i < count; ++i) {
        const int depth = depthOf(i);
        const int next = i + 1 < count ? depthOf(i + 1) : 0;
        const bool branch = next > depth;
        item(i, branch);
        if (branch) open.push_back(depth);
        while (!open.empty() && open.back() >= next) {
            open.pop_back();
            end();
        }
    }
}

class BookWriter {
public:
    virtual ~BookWriter() = default;
    virtual void Begin(const BookInfo& info, const std::vector<PlannedNode>& plan, const BookContext& context) = 0;
    // `content` is null for a protected node, and for a damaged one, when
    // `damage` says why.
    virtual void Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) = 0;
    // Completes the book; whatever it wrote goes only when this returns.
    virtual void Finish() = 0;
};

}  // namespace qbx
