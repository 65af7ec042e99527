// The progress window of a background job: it follows the job's counts twenty
// times a second, its Cancel cancels the job, and it closes when the job ends
// (or goes). Searches, conversions and indexing runs all show it.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qbx {

class BackgroundJob;
class ProgressWindow;

// `follow(window, done, total)` brings the window up to the job's counts.
using FollowProgress = std::function<void(ProgressWindow&, int done, int total)>;

ProgressWindow* ShowJobProgress(BackgroundJob& job, QWidget* parent, const QString& objectName, const QString& title,
                                FollowProgress follow);

// The follow of work that counts items: the bar at done of total, and
// `label(current, total)` under the title, `current` being the 1-based number
// of the item in hand ("2 of 5" while the second is read).
FollowProgress CountItems(std::function<QString(int current, int total)> label);

}  // namespace qbx
