#include "ReadingHistory.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include "ArticleView.h"
#include "ContentsController.h"
#include "ContentsModel.h"
#include "DocumentController.h"
#include "dialogs/ErrorReportDialog.h"

namespace qbx {

ReadingHistory::ReadingHistory(ContentsController& contents, ArticleView& view, DocumentController& documents,
                               QWidget* window)
    : QObject(window), contents_(contents), view_(view), window_(window) {
    connect(&contents_, &ContentsController::NodeChosen, this, &ReadingHistory::Chosen);
    connect(&documents, &DocumentController::Closing, this, &ReadingHistory::Clear);
    qApp->installEventFilter(this);
}

void ReadingHistory::Clear() {
    places_.clear();
    at_ = 0;
    shown_ = -1;
}

void ReadingHistory::Chosen(const QModelIndex& index) {
    // The article still shows: where it was read to stays with its place.
    if (!places_.empty() && shown_ == places_[at_].node) places_[at_].top = view_.TopPosition();
    const int node = contents_.Model().AbsoluteIndex(index);
    shown_ = node;
    if (going_ || node < 0 || (!places_.empty() && places_[at_].node == node)) return;
    if (!places_.empty()) places_.resize(at_ + 1);  // a new way forward
    places_.push_back({node, 0});
    if (places_.size() > kMaxPlaces) places_.erase(places_.begin());
    at_ = places_.size() - 1;
}

void ReadingHistory::Go(int step) {
    if (step < 0 ? !CanGoBack() : !CanGoForward()) return;
    const size_t target = at_ + step;  // wraps as unsigned, but only where the checks allow
    const Place place = places_[target];
    {
        const QScopedValueRollback going(going_, true);
        contents_.Select(place.node);
    }
    if (contents_.CurrentNode() != place.node) return;  // refused: its password was not given
    at_ = target;
    view_.ScrollToPosition(place.top);
}

// The mouse's back and forward buttons over any part of this window.
bool ReadingHistory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton) return false;
    if (static_cast<QWidget*>(watched)->window() != window_) return false;
    const int step = mouse->button() == Qt::BackButton ? -1 : 1;
    RunGuarded([&] { Go(step); });
    return true;
}

}  // namespace qbx
