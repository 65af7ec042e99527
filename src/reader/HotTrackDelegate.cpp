/*
 * Enables hot tracking on an item view: hover state lets the delegate tint the item under the
 * pointer, and an optional RestSelection, parented to the view, runs a single-shot timer that
 * restarts on each item entered and stops on leaving or pressing; when it fires, the hovered row
 * becomes current.
 */
#include "HotTrackDelegate.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QPersistentModelIndex>
#include <QTimer>

namespace qbx {

namespace {

// Selects the item the pointer has rested on for the hover time; a press,
// leaving the items or moving to another item starts over.
class RestSelection : public QObject {
public:
    explicit RestSelection(QAbstractItemView* view) : QObject(view), view_(view) {
        timer_.setSingleShot(true);
        timer_.setInterval(kHoverSelectMs);
        connect(&timer_, &QTimer::timeout, this, &RestSelection::Select);
        // Each newly entered item restarts the timer, so only the item rested on last is selected.
        connect(view, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
            hovered_ = index;
            timer_.start();
        });
        connect(view, &QAbstractItemView::viewportEntered, this, &RestSelection::Stop);
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::Leave || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) Stop();
        // Never consumes the event, so the view still gets every press and leave.
        return false;
    }

private:
    void Stop() {
        timer_.stop();
        hovered_ = QPersistentModelIndex();
    }
    void Select() {
        if (!hovered_.isValid() || !view_->selectionModel() || !view_->isEnabled()) return;
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
        if (QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
        // Goes through the selection model's virtual setCurrentIndex, so a guarding model may
        // still refuse it.
        view_->selectionModel()->setCurrentIndex(hovered_,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QAbstractItemView* view_;
    QTimer timer_;
    QPersistentModelIndex hovered_;
};

}  // namespace

void EnableHotTracking(QAbstractItemView* view, bool selectOnRest) {
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setItemDelegate(new HotTrackDelegate(view));
    if (selectOnRest) new RestSelection(view);
}

}  // namespace qbx
