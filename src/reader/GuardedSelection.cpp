/*
 * Overrides the current-index and selection calls so that a refused index changes neither:
 * setCurrentIndex records the refusal, and both select overloads then drop any selection
 * containing it.
 */
#include "GuardedSelection.h"

namespace qbx {

void GuardedSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
    // Held drops any valid index at once, but a clear (an invalid index) still passes.
    if (Held && index.isValid()) return;
    refused_ = QPersistentModelIndex();
    if (index.isValid() && index != currentIndex() && AllowChange && !AllowChange(index)) {
        refused_ = index;
        return;
    }
    QItemSelectionModel::setCurrentIndex(index, command);
}

void GuardedSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
    if (refused_.isValid() && selection.contains(refused_)) return;
    QItemSelectionModel::select(selection, command);
}

void GuardedSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
    if (refused_.isValid() && index == refused_) return;
    QItemSelectionModel::select(index, command);
}

}  // namespace qbx
