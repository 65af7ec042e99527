// The one search of the window and qbxtool: by title, by keyword, in the text
// below a node (local) or in the whole text. Titles and keywords compare bytes
// in the document's encoding with only ASCII letters folded; bodies match when their text,
// loaded as the content view would load it, contains the text in any letter
// case. Every kind matches the text in both Chinese scripts, whatever the
// document stores: 图书馆 finds 圖書館 and the reverse. Results are absolute
// node indexes in tree order.
#pragma once

#include <QString>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/QbxCatalog.h"
#include "document/QbxDocument.h"
#include "document/QbxSearch.h"
#include "text/TextEncoding.h"

namespace qbx {

enum class SearchKind { Title = 0, Keyword = 1, Local = 2, FullText = 3 };

struct SearchRequest {
    SearchKind kind = SearchKind::Title;
    QString text;
    // The nodes searched: from `first` up to (not including) `end`; a local
    // search passes the branch below its node.
    int first = 0;
    int end = INT_MAX;
    // The recycle bin's title as shown (in the document's encoding): titles match on it.
    std::string recycleBinName = {};
    TextEncoding encoding = TextEncoding::Gb18030;
};

// `beforeNode(index)` is asked before each node is read and stops the search
// by returning false (the window's cancel button); `onHit` hears of each
// hit as it is found. Damaged data raises QbxError.
std::vector<SearchHit> RunSearch(const QbxDocument& doc, const QbxCatalog& catalog, const SearchRequest& request,
                                 const std::function<bool(int)>& beforeNode = {},
                                 const std::function<void(const SearchHit&)>& onHit = {});

// `text` as a pattern over titles or keywords in `encoding`: each character
// as typed and in its forms of the other script that the encoding holds.
BytePattern ScriptPattern(QStringView text, TextEncoding encoding);

// Whether a body holds `text`, as typed or in the other script.
Found BodyMatches(std::string_view body, QStringView text, TextEncoding encoding);

}  // namespace qbx
