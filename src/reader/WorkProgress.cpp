/*
 * Opens a progress window for a background job and keeps it in step with the job's counts through
 * a follow callback. The window cancels the job on its Cancel and deletes itself on close, which
 * also deletes its timer. CountItems builds a follow that drives the bar and a per-item label.
 */
#include "WorkProgress.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "BackgroundJob.h"
#include "dialogs/ProgressWindow.h"

namespace qbx {

ProgressWindow* ShowJobProgress(BackgroundJob& job, QWidget* parent, const QString& objectName, const QString& title,
                                FollowProgress follow) {
    auto* window = new ProgressWindow(parent);
    window->setObjectName(objectName);  // after its language was applied by the design's name
    window->setWindowTitle(title);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &ProgressWindow::Cancelled, &job, &BackgroundJob::Cancel);
    QObject::connect(&job, &BackgroundJob::Finished, window, &QWidget::close);
    QObject::connect(&job, &QObject::destroyed, window, &QWidget::close);
    auto* ticker = new QTimer(window);
    auto tick = [window, job = &job, follow = std::move(follow)] { follow(*window, job->Done(), job->Total()); };
    // The job is the connection's context, so once the job is destroyed the tick, which holds a
    // raw pointer to it, is never called again.
    QObject::connect(ticker, &QTimer::timeout, &job, tick);
    // The first counts show at once rather than after the first 50 ms.
    tick();
    ticker->start(50);
    window->show();
    return window;
}

FollowProgress CountItems(std::function<QString(int current, int total)> label) {
    return [label = std::move(label)](ProgressWindow& window, int done, int total) {
        window.SetCounts(done, total);
        // The item in hand is done + 1, capped at total: done 1 of 5 shows 2, and done 5 of 5
        // shows 5, not 6.
        window.Label()->setText(label(std::min(done + 1, total), total));
    };
}

}  // namespace qbx
