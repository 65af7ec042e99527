// The contents tree's items with the filter's match marked: the part of a
// title that holds the filter text gets the find colour behind it.
#pragma once

#include "HotTrackDelegate.h"

namespace qbx {

class MatchHighlightDelegate : public HotTrackDelegate {
public:
    // `matchRole` gives a QPoint (start, length) in the item's text, or nothing.
    MatchHighlightDelegate(int matchRole, QObject* parent) : HotTrackDelegate(parent), matchRole_(matchRole) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int matchRole_;
};

}  // namespace qbx
