// The contents tree as a flat node array in catalog order, which is the
// pre-order walk of the tree: a node's index is its absolute index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qbx {

struct CatalogNode {
    uint32_t TitleOffset = 0;  // into QbxCatalog::Text
    uint32_t TitleLength = 0;
    int32_t Tabs = 0;     // leading TABs of the catalog line
    int32_t Level = 0;    // depth in the built tree (0 = top level)
    int32_t Parent = -1;  // -1 for a top-level node
    int32_t FirstChild = -1;
    int32_t NextSibling = -1;
    int32_t NodePos = 0;
    int32_t IconIndex = 0;
};

struct QbxCatalog {
    std::vector<uint8_t> Text;  // the descrambled title text
    std::vector<CatalogNode> Nodes;
    int RecycleBin = -1;  // the last node with a recycle-bin icon
    // The folder a rescue read lists the articles it could not place under;
    // -1 in a document read whole.
    int RecoveredTop = -1;
    // The articles under it that nothing gave a title: their stored title is
    // "Article at position N", and the window says it in its language.
    std::vector<int> Untitled;  // ascending

    bool IsUntitled(int index) const { return std::binary_search(Untitled.begin(), Untitled.end(), index); }

    int Count() const { return static_cast<int>(Nodes.size()); }
    // Every node with a recycle-bin icon is shown by the recycle
    // bin's name; only the last of them is the recycle bin, which never asks
    // for a password. The window, searches and qbxtool all ask these two.
    bool ShowsRecycleBinName(int index) const;
    bool IsRecycleBin(int index) const { return index >= 0 && index == RecycleBin; }
    std::string_view Title(int index) const;
    // The node after `index`'s whole subtree, or Count().
    int SubtreeEnd(int index) const;
};

// Splits the title text into lines (CR LF, lone CR or lone LF end a line; the
// text ends at its first NUL) and builds the tree by the TAB levels: more TABs
// than the line before make a child of that line's node, however many more;
// fewer climb the difference + 1 from it. Only lines that have an entry become
// nodes, and entries without a line are left out.
QbxCatalog BuildCatalog(std::vector<uint8_t> text, const std::vector<uint8_t>& entries);

}  // namespace qbx
