// The contents tree as a model over the document's flat node array: no
// object per node, so a million nodes show at once. Each index carries a
// pointer to its node, which keeps Qt's index hashing spread out.
#pragma once

#include <QAbstractItemModel>

#include <QIcon>
#include <cstdint>
#include <memory>
#include <vector>
#include "text/ChineseScript.h"

#include "document/QbxCatalog.h"

namespace qbx {

class DocumentSession;

class ContentsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ContentsModel(QObject* parent = nullptr);

    // Where a filtered title holds the filter text: a QPoint (start, length)
    // in the text shown, or nothing.
    static constexpr int MatchRole = Qt::UserRole + 1;

    // Shows the session's catalog in one go, nothing marked; the session
    // outlives the model's use of it (Clear before it goes).
    void SetSession(const DocumentSession* session);
    void Clear();
    // The titles read again (the document's encoding changed).
    void TextsChanged();
    // Titles are shown converted to `script`.
    void SetScript(ChineseScript script);
    // Shows only the nodes marked in `shown` (one byte per node), with the
    // places holding `text` highlighted; an empty `shown` shows every node.
    void SetFilter(std::vector<uint8_t> shown, const QString& text);
    bool Filtered() const { return !shown_.empty(); }
    // Whether the node has a row under the filter (always, without one).
    bool IsShown(int absolute) const;
    const QbxCatalog& Catalog() const { return *catalog_; }
    // The same catalog, kept alive for work that outlives a close.
    std::shared_ptr<const QbxCatalog> SharedCatalog() const { return catalog_; }
    int Count() const { return catalog_->Count(); }

    // The absolute index (catalog line) of a model index, or -1; and back.
    int AbsoluteIndex(const QModelIndex& index) const;
    QModelIndex IndexOf(int absolute) const;

    // Bits 0-30 the node's record position, bit 31 set once its password was given.
    uint32_t DataValue(int absolute) const;
    bool BookmarkMark(int absolute) const { return marked_[static_cast<size_t>(absolute)]; }
    void SetBookmarkMark(int absolute, bool on);
    bool IsRecycleBin(int absolute) const { return catalog_->IsRecycleBin(absolute); }
    // The text a node shows: its title, or the recycle bin's name for every
    // node with a recycle-bin icon.
    QString NodeText(int absolute) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int NodeOf(const QModelIndex& index) const;
    QModelIndex Make(int node) const;
    QIcon IconFor(int32_t iconIndex, bool marked) const;
    void BuildRows();

    std::shared_ptr<const QbxCatalog> catalog_;
    std::vector<int32_t> row_;  // position among its siblings
    std::vector<int32_t>
        childStart_;  // children of node i: children_[childStart_[i] .. childStart_[i+1]); the root last
    std::vector<int32_t> children_;
    std::vector<bool> marked_;
    std::vector<uint8_t> shown_;  // empty: no filter
    QString filterText_;
    const DocumentSession* session_ = nullptr;
    ChineseScript script_ = ChineseScript::Stored;
};

}  // namespace qbx
