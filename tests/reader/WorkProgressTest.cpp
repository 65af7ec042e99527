// The progress window of work on a worker: what its label says as the
// counts move, read on its own timer, and its Cancel.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "reader/WorkProgress.h"
#include "support/QtPrinting.h"

namespace qbx {
namespace {

TEST(WorkProgressTest, TheLabelNamesTheItemInHandAndCancelRaisesTheFlag) {
    auto counts = std::make_shared<WorkCounts>();
    counts->total = 3;
    QPointer<QProgressDialog> progress = ShowWorkProgress(
        nullptr, QStringLiteral("Work"), QStringLiteral("Title"), counts,
        [](int current, int total) { return QStringLiteral("item %1 of %2").arg(current).arg(total); });
    const struct {
        int done;
        const char* label;
    } steps[] = {{0, "item 1 of 3"}, {2, "item 3 of 3"}, {3, "item 3 of 3"}};
    for (const auto& step : steps) {
        counts->done = step.done;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return progress->value() == step.done && progress->labelText() == QLatin1String(step.label); }, 2000))
            << step.done << ": " << progress->value() << ", " << progress->labelText().toStdString();
    }
    EXPECT_FALSE(*counts->cancel);
    progress->findChild<QPushButton*>()->click();
    EXPECT_TRUE(*counts->cancel);
    progress->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, 2000));  // it deletes itself on close
}

}  // namespace
}  // namespace qbx
