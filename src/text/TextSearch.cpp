#include "TextSearch.h"

#include <algorithm>

#include "BodyText.h"
#include "CodePageText.h"
#include "FindText.h"
#include "document/QbxSearch.h"

namespace qbx {

bool BodyMatches(std::string_view body, QStringView text, TextEncoding encoding) {
    const QString shown = BodyDisplayedText(body, encoding);
    return FindText(shown, text, 0, shown.size()) >= 0;
}

std::vector<int> RunSearch(const QbxDocument& doc, const QbxCatalog& catalog, const SearchRequest& request,
                           const std::function<bool(int)>& beforeNode, const std::function<void(int)>& onHit) {
    std::vector<int> hits;
    auto hit = [&](int node) {
        hits.push_back(node);
        if (onHit) onHit(node);
    };
    const std::string bytes = EncodeDocumentText(request.encoding, request.text).toStdString();
    if (request.kind == SearchKind::Title) {
        for (int node : TitleSearch(catalog, bytes, request.recycleBinName, request.encoding)) hit(node);
        return hits;
    }
    const BytePattern keyword(bytes, request.encoding);
    const int end = std::min(request.end, catalog.Count());
    for (int i = std::max(request.first, 0); i < end; ++i) {
        if (beforeNode && !beforeNode(i)) break;
        const NodeRecord node = doc.ReadNode(catalog.Nodes[static_cast<size_t>(i)].NodePos);
        if (request.kind == SearchKind::Keyword) {
            if (keyword.FoundIn(FieldText(node.Keyword))) hit(i);
            continue;
        }
        if (node.ContentFlag != 1) continue;  // titles are not tested here
        const Bytes body = doc.ReadBody(node);
        if (BodyMatches({reinterpret_cast<const char*>(body.data()), body.size()}, request.text, request.encoding))
            hit(i);
    }
    return hits;
}

}  // namespace qbx
