#include "TextSearch.h"

#include <algorithm>
#include <iterator>

#include "BodyText.h"
#include "CodePageText.h"
#include "FindText.h"
#include "document/QbxSearch.h"

namespace qbx {

bool BodyMatches(std::string_view body, QStringView text, TextEncoding encoding, QStringView otherText) {
    const QString shown = BodyDisplayedText(body, encoding);
    if (FindText(shown, text, 0, shown.size()) >= 0) return true;
    return !otherText.isEmpty() && FindText(shown, otherText, 0, shown.size()) >= 0;
}

std::vector<int> RunSearch(const QbxDocument& doc, const QbxCatalog& catalog, const SearchRequest& request,
                           const std::function<bool(int)>& beforeNode, const std::function<void(int)>& onHit) {
    std::vector<int> hits;
    auto hit = [&](int node) {
        hits.push_back(node);
        if (onHit) onHit(node);
    };
    const std::string bytes = EncodeDocumentText(request.encoding, request.text).toStdString();
    const bool both = !request.otherScriptText.isEmpty();
    const std::string otherBytes =
        both ? EncodeDocumentText(request.encoding, request.otherScriptText).toStdString() : std::string();
    if (request.kind == SearchKind::Title) {
        std::vector<int> found = TitleSearch(catalog, bytes, request.recycleBinName, request.encoding);
        if (both) {  // either script, in tree order
            const std::vector<int> other = TitleSearch(catalog, otherBytes, request.recycleBinName, request.encoding);
            std::vector<int> merged;
            std::set_union(found.begin(), found.end(), other.begin(), other.end(), std::back_inserter(merged));
            found = std::move(merged);
        }
        for (int node : found) hit(node);
        return hits;
    }
    const BytePattern keyword(bytes, request.encoding);
    const BytePattern otherKeyword(otherBytes, request.encoding);
    const int end = std::min(request.end, catalog.Count());
    BlockLedger ledger;  // a body that several nodes point at is searched once
    for (int i = std::max(request.first, 0); i < end; ++i) {
        if (beforeNode && !beforeNode(i)) break;
        const NodeRecord node = doc.ReadNode(catalog.Nodes[static_cast<size_t>(i)].NodePos);
        if (request.kind == SearchKind::Keyword) {
            const std::string field = FieldText(node.Keyword);
            if (keyword.FoundIn(field) || (both && otherKeyword.FoundIn(field))) hit(i);
            continue;
        }
        if (node.ContentFlag != kContentBody) continue;  // titles are not tested here
        if (!ledger.Claim(doc.BodyBlock(node), std::to_string(i)).empty()) continue;
        const Bytes body = doc.ReadBody(node);
        if (BodyMatches({reinterpret_cast<const char*>(body.data()), body.size()}, request.text, request.encoding,
                        request.otherScriptText))
            hit(i);
    }
    return hits;
}

}  // namespace qbx
