#include "ConversionPlan.h"

#include "document/QbxText.h"
#include "text/CodePageText.h"

namespace qbx {

std::vector<PlannedNode> PlanConversion(const DocumentSession& session, const ConversionOptions& options,
                                        const std::function<bool(int)>& beforeNode) {
    const QbxCatalog& catalog = session.Catalog();
    std::vector<PlannedNode> plan;
    std::vector<int> counters;  // per depth, among the included nodes
    for (int i = 0; i < catalog.Count();) {
        if (beforeNode && !beforeNode(i)) break;
        if (session.IsRecycleBin(i) && !options.includeRecycleBin) {
            i = catalog.SubtreeEnd(i);
            continue;
        }
        const CatalogNode& n = catalog.Nodes[static_cast<size_t>(i)];
        PlannedNode p;
        p.node = i;
        p.depth = n.Level;
        counters.resize(static_cast<size_t>(p.depth) + 1, 0);
        ++counters[static_cast<size_t>(p.depth)];
        for (int d = 0; d <= p.depth; ++d)
            p.number += (d ? QStringLiteral(".") : QString()) + QString::number(counters[static_cast<size_t>(d)]);
        p.title = ConvertScript(options.script, DecodeDocumentText(session.Encoding(), catalog.Title(i)));
        p.locked = session.Protected(i);
        plan.push_back(std::move(p));
        // A protected node's branch stays out with it.
        i = plan.back().locked ? catalog.SubtreeEnd(i) : i + 1;
        // Deeper counters start again under the next node of a shallower depth.
        if (i < catalog.Count()) {
            const size_t next = static_cast<size_t>(catalog.Nodes[static_cast<size_t>(i)].Level);
            if (counters.size() > next + 1) counters.resize(next + 1);
        }
    }
    return plan;
}

ArticleContent ReadArticle(const DocumentSession& session, int node, ChineseScript script, BookBlocks& blocks) {
    BlockLedger& ledger = blocks.ledger;
    const QbxDocument& doc = session.Document();
    const NodeRecord record = doc.ReadNode(session.RecordPosition(node));
    ArticleContent a;
    auto text = [&](std::string_view field) {
        return ConvertScript(script, DecodeDocumentText(session.Encoding(), field)).trimmed();
    };
    a.author = text(FieldText(record.Author));
    a.keyword = text(FieldText(record.Keyword));
    a.date = QString::fromStdString(OleDateToIso(record.PubDate)).left(10);
    if (record.ContentFlag == kContentBody) {
        doc.ClaimBody(record, ledger);
        const Bytes body = doc.ReadBody(record);
        a.body.assign(body.begin(), body.end());
        a.hasBody = true;
    }
    if (record.AttachPos != 0) a.attachments = doc.ReadAttachments(record.AttachPos);
    // An attachment whose data another entry already used goes in as damaged,
    // or as a reference to that entry when it is the same data.
    for (AttachmentEntry& item : a.attachments) {
        const uint64_t data = AttachmentData(item);
        const bool repeated = blocks.referenceRepeats && blocks.attachments.contains(data);
        a.repeated.push_back(repeated);
        if (repeated) {
            item.Damage.clear();  // the table's own check says its block was used before: by that entry
            continue;
        }
        if (!item.Damage.empty()) continue;
        doc.ClaimAttachmentData(item, ledger);
        if (item.Damage.empty()) blocks.attachments.insert(data);
    }
    return a;
}

}  // namespace qbx
