// The progress window of work on a worker thread: not modal (the window
// stays usable), it reads the work's counts ten times a second and its
// Cancel raises the work's stop flag. It closes when the caller closes it.
#pragma once

#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace qbx {

struct WorkCounts {
    std::atomic<int> done{0}, total{0};
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

// `label(current, total)` is the text under the title, `current` the 1-based
// number of the item being worked on.
QProgressDialog* ShowWorkProgress(QWidget* parent, const QString& objectName, const QString& title,
                                  std::shared_ptr<WorkCounts> counts, std::function<QString(int, int)> label);

}  // namespace qbx
