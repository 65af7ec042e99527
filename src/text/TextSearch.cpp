/*
 * Turns typed text into byte patterns and runs every search kind over the catalog. RunSearch
 * decides by kind: a title search hands the whole catalog to TitleSearch and keeps only hits
 * inside the requested range, while keyword, local and full-text searches walk the range node by
 * node, reading each node record. Keywords are matched as bytes through the pattern; bodies are
 * decoded into displayed text and searched as text. Each hit is added to the returned list and
 * passed to `onHit` at once, so both see hits in node order.
 */
#include "TextSearch.h"

#include <QList>
#include <algorithm>

#include "BodyText.h"
#include "CodePageText.h"
#include "FindText.h"
#include "ScriptFold.h"

namespace qbx {

// Each character gets its own list of byte forms, with the typed form first. Variants equal to the
// character itself are skipped so that the typed form is not listed twice.
BytePattern ScriptPattern(QStringView text, TextEncoding encoding) {
    std::vector<std::vector<std::string>> characters;
    for (char32_t c : text.toUcs4()) {
        const QString typed = QString::fromUcs4(&c, 1);
        std::vector<std::string> forms{EncodeDocumentText(encoding, typed).toStdString()};
        for (char32_t v : ScriptVariants(c)) {
            if (v == c) continue;
            const QString other = QString::fromUcs4(&v, 1);
            const QByteArray bytes = EncodeDocumentText(encoding, other);
            // Only a form the encoding holds: a lost one would come back as '?'.
            if (DecodeDocumentText(encoding, bytes.toStdString()) == other) forms.push_back(bytes.toStdString());
        }
        characters.push_back(std::move(forms));
    }
    return BytePattern(std::move(characters), encoding);
}

// The typed text is tried first, so a body holding both scripts reports AsTyped. The search in
// either script runs only for text that has variants.
Found BodyMatches(std::string_view body, QStringView text, TextEncoding encoding) {
    const QString shown = BodyDisplayedText(body, encoding);
    if (FindText(shown, text, 0, shown.size()) >= 0) return Found::AsTyped;
    if (HasScriptVariants(text) && FindInEitherScript(shown, text) >= 0) return Found::OtherForm;
    return Found::No;
}

std::vector<SearchHit> RunSearch(const QbxDocument& doc, const QbxCatalog& catalog, const SearchRequest& request,
                                 const std::function<bool(int)>& beforeNode,
                                 const std::function<void(const SearchHit&)>& onHit) {
    std::vector<SearchHit> hits;
    auto hit = [&](int node, Found found) {
        hits.push_back({node, found == Found::OtherForm});
        if (onHit) onHit(hits.back());
    };
    // A title search never calls `beforeNode`, and the range is applied only after TitleSearch has
    // looked at every title.
    if (request.kind == SearchKind::Title) {
        const BytePattern pattern = ScriptPattern(request.text, request.encoding);
        for (const SearchHit& h : TitleSearch(catalog, pattern, request.recycleBinName))
            if (h.node >= request.first && h.node < request.end)
                hit(h.node, h.otherForm ? Found::OtherForm : Found::AsTyped);
        return hits;
    }
    const BytePattern keyword = ScriptPattern(request.text, request.encoding);
    // The range is clamped to the catalog: with the default `end` of INT_MAX and 500 nodes, `end`
    // becomes 500, and a negative `first` starts at 0.
    const int end = std::min(request.end, catalog.Count());
    BlockLedger ledger;  // a body that several nodes point at is searched once
    for (int i = std::max(request.first, 0); i < end; ++i) {
        // A cancel keeps the hits found so far and returns them.
        if (beforeNode && !beforeNode(i)) break;
        const NodeRecord node = doc.ReadNode(catalog.Nodes[static_cast<size_t>(i)].NodePos);
        // Local and full-text searches share the body path below and differ only in the range they
        // pass.
        if (request.kind == SearchKind::Keyword) {
            if (const Found found = keyword.Find(FieldText(node.Keyword)); found != Found::No) hit(i, found);
            continue;
        }
        if (node.ContentFlag != kContentBody) continue;  // titles are not tested here
        // The claim is tagged with this node's index. A non-empty answer means an earlier node
        // already holds this block, so this node is skipped and is never reported, even when the
        // shared body matches.
        if (!ledger.Claim(doc.BodyBlock(node), std::to_string(i)).empty()) continue;
        const Bytes body = doc.ReadBody(node);
        if (const Found found =
                BodyMatches({reinterpret_cast<const char*>(body.data()), body.size()}, request.text, request.encoding);
            found != Found::No)
            hit(i, found);
    }
    return hits;
}

}  // namespace qbx
