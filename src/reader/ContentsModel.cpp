/*
 * Presents the catalog's flat node array as a Qt tree model without any per-node objects.
 * BuildRows turns each node's Parent link into a row number and a packed child list, and index,
 * parent, rowCount and hasChildren answer from those arrays alone. Every index carries the address
 * of its CatalogNode, and NodeOf turns it back into an absolute index by pointer subtraction, so
 * an index is tied to the catalog it was made from. SetSession and SetFilter reset the model and
 * rebuild the rows; SetScript and TextsChanged only announce a layout change so views read the
 * titles again.
 */
#include "ContentsModel.h"

#include <QPainter>
#include <QPoint>

#include "TreeIcons.h"
#include "document/DocumentSession.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "text/ScriptFold.h"

namespace qbx {

// Starting on an empty catalog gives every lookup arrays to read before any session is set.
ContentsModel::ContentsModel(QObject* parent) : QAbstractItemModel(parent) { Clear(); }

void ContentsModel::Clear() { SetSession(nullptr); }

void ContentsModel::SetSession(const DocumentSession* session) {
    beginResetModel();
    session_ = session;
    // Without a session the model holds an empty catalog, so it has zero rows rather than a null
    // catalog pointer.
    catalog_ = session ? session->SharedCatalog() : std::make_shared<const QbxCatalog>();
    shown_.clear();
    filterText_.clear();
    BuildRows();
    // Bookmark marks start cleared, one per node of the new catalog.
    marked_.assign(catalog_->Nodes.size(), false);
    endResetModel();
}

void ContentsModel::SetFilter(std::vector<uint8_t> shown, const QString& text) {
    beginResetModel();
    // A byte array whose length differs from the node count is dropped, which leaves the model
    // unfiltered and drops the text as well.
    shown_ = shown.size() == catalog_->Nodes.size() ? std::move(shown) : std::vector<uint8_t>();
    filterText_ = Filtered() ? text : QString();
    BuildRows();
    endResetModel();
}

bool ContentsModel::IsShown(int absolute) const {
    if (absolute < 0 || absolute >= Count()) return false;
    return !Filtered() || shown_[static_cast<size_t>(absolute)];
}

// Children in order, grouped by parent (the root, -1, counts as node n); a
// node the filter hides has no row.
void ContentsModel::BuildRows() {
    // The first pass numbers each shown node among its siblings and counts children per parent
    // slot. Prefix sums turn those counts into childStart_, and the second pass places each node
    // at childStart_[slot] + row. Example: parents {-1, 0, 0, -1} give counts {2,0,0,0,2},
    // childStart_ {0,2,2,2,2,4} and children_ {1,2,0,3}, with the root's children last at
    // positions 2 and 3.
    const size_t n = catalog_->Nodes.size();
    std::vector<int32_t> counts(n + 1, 0);
    row_.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (Filtered() && !shown_[i]) continue;
        const int32_t p = catalog_->Nodes[i].Parent;
        const size_t slot = p < 0 ? n : static_cast<size_t>(p);
        row_[i] = counts[slot]++;
    }
    childStart_.assign(n + 2, 0);
    for (size_t i = 0; i <= n; ++i) childStart_[i + 1] = childStart_[i] + counts[i];
    children_.assign(static_cast<size_t>(childStart_[n + 1]), 0);
    for (size_t i = 0; i < n; ++i) {
        if (row_[i] < 0) continue;
        const int32_t p = catalog_->Nodes[i].Parent;
        const size_t slot = p < 0 ? n : static_cast<size_t>(p);
        children_[static_cast<size_t>(childStart_[slot] + row_[i])] = static_cast<int32_t>(i);
    }
}

int ContentsModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    // The pointer is an element of catalog_->Nodes, so its distance from the array's start is the
    // absolute index.
    return static_cast<int>(static_cast<const CatalogNode*>(index.internalPointer()) - catalog_->Nodes.data());
}

QModelIndex ContentsModel::Make(int node) const {
    if (node < 0 || node >= Count() || row_[static_cast<size_t>(node)] < 0) return {};
    // createIndex takes a non-const pointer; in this model it is only read back by NodeOf.
    return createIndex(row_[static_cast<size_t>(node)], 0,
                       const_cast<CatalogNode*>(&catalog_->Nodes[static_cast<size_t>(node)]));
}

int ContentsModel::AbsoluteIndex(const QModelIndex& index) const { return NodeOf(index); }

QModelIndex ContentsModel::IndexOf(int absolute) const { return Make(absolute); }

uint32_t ContentsModel::DataValue(int absolute) const {
    // The record position keeps its low 31 bits and bit 31 marks an unlocked node. For example,
    // position 0x1234 on an unlocked node gives 0x80001234.
    const auto pos = static_cast<uint32_t>(catalog_->Nodes[static_cast<size_t>(absolute)].NodePos) & 0x7FFFFFFF;
    return pos | (session_ && session_->Unlocked(absolute) ? 0x80000000u : 0);
}

void ContentsModel::SetBookmarkMark(int absolute, bool on) {
    if (absolute < 0 || absolute >= Count()) return;
    marked_[static_cast<size_t>(absolute)] = on;
    // The mark is stored either way, but only a node that has a row under the filter is repainted.
    if (const QModelIndex i = Make(absolute); i.isValid()) emit dataChanged(i, i, {Qt::DecorationRole});
}

void ContentsModel::SetScript(ChineseScript script) {
    if (script == script_) return;
    script_ = script;
    TextsChanged();
}

void ContentsModel::TextsChanged() {
    // A layout change with nothing moved keeps indexes, selection and expansion while views query
    // every title again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QString ContentsModel::NodeText(int absolute) const {
    // Fixed names are checked first: the recycle bin, the recovered-articles top, then untitled
    // nodes named by record position. Only the remaining nodes decode their stored title, using
    // GB18030 when no session is set.
    if (catalog_->ShowsRecycleBinName(absolute)) return Message(Msg::RecycleBin);
    if (absolute == catalog_->RecoveredTop) return Message(Msg::RecoveredArticles);
    if (catalog_->IsUntitled(absolute))
        return Message(Msg::RescuedArticleAt).arg(catalog_->Nodes[static_cast<size_t>(absolute)].NodePos);
    const QString title =
        DecodeDocumentText(session_ ? session_->Encoding() : TextEncoding::Gb18030, catalog_->Title(absolute));
    return ConvertScript(script_, title);
}

QModelIndex ContentsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // The root's children live in slot Count(), after every node's own slot.
    const int p = parent.isValid() ? NodeOf(parent) : Count();
    const int32_t start = childStart_[static_cast<size_t>(p)];
    if (row >= childStart_[static_cast<size_t>(p) + 1] - start) return {};
    return Make(children_[static_cast<size_t>(start + row)]);
}

QModelIndex ContentsModel::parent(const QModelIndex& child) const {
    const int node = NodeOf(child);
    // A top-level node's Parent is negative, and Make answers that with the invalid root index.
    return node < 0 ? QModelIndex() : Make(catalog_->Nodes[static_cast<size_t>(node)].Parent);
}

int ContentsModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const size_t p = parent.isValid() ? static_cast<size_t>(NodeOf(parent)) : static_cast<size_t>(Count());
    return childStart_[p + 1] - childStart_[p];
}

int ContentsModel::columnCount(const QModelIndex&) const { return 1; }

bool ContentsModel::hasChildren(const QModelIndex& parent) const {
    // The last childStart_ entry is the total row count, so the root has children exactly when
    // some node has a row.
    if (!parent.isValid()) return childStart_.back() > 0;
    if (Filtered()) return rowCount(parent) > 0;
    // Without a filter, the catalog's FirstChild link answers without the row arrays.
    return catalog_->Nodes[static_cast<size_t>(NodeOf(parent))].FirstChild >= 0;
}

QVariant ContentsModel::data(const QModelIndex& index, int role) const {
    const int node = NodeOf(index);
    if (node < 0) return {};
    switch (role) {
    case Qt::DisplayRole:
        return NodeText(node);
    case Qt::DecorationRole:
        return TreeIcon(catalog_->Nodes[static_cast<size_t>(node)].IconIndex, marked_[static_cast<size_t>(node)]);
    case Qt::UserRole:
        return DataValue(node);
    case MatchRole: {
        if (filterText_.isEmpty()) return {};
        const qsizetype at = FindInEitherScript(NodeText(node), filterText_);
        // The length reported is the filter text's length, counted from where the match starts in
        // the shown title.
        return at < 0 ? QVariant() : QVariant(QPoint(static_cast<int>(at), static_cast<int>(filterText_.size())));
    }
    default:
        return {};
    }
}

Qt::ItemFlags ContentsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qbx
