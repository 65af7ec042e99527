#include "WorkProgress.h"

#include <QTimer>
#include <algorithm>

namespace qbx {

QProgressDialog* ShowWorkProgress(QWidget* parent, const QString& objectName, const QString& title,
                                  std::shared_ptr<WorkCounts> counts, std::function<QString(int, int)> label) {
    auto* progress = new QProgressDialog(parent);
    progress->setObjectName(objectName);
    progress->setWindowTitle(title);
    progress->setWindowModality(Qt::NonModal);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [counts] { *counts->cancel = true; });
    auto* ticker = new QTimer(progress);
    QObject::connect(ticker, &QTimer::timeout, progress, [progress, counts, label] {
        const int done = counts->done, total = counts->total;
        progress->setMaximum(std::max(total, 1));
        progress->setValue(std::min(done, std::max(total, 1)));
        // The label names the item in hand ("2 of 5" while the second is
        // read); the counts say how many are done.
        progress->setLabelText(label(std::min(done + 1, total), total));
    });
    ticker->start(100);
    progress->show();
    return progress;
}

}  // namespace qbx
