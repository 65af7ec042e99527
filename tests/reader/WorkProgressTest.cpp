// Background jobs and their progress window: the result arrives on the GUI
// thread, a cancelled job stops, a job whose context is gone or whose
// document was closed delivers nothing, and the window follows the counts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "dialogs/ProgressWindow.h"
#include "reader/BackgroundJob.h"
#include "reader/WorkProgress.h"
#include "support/QtPrinting.h"

namespace qbx {
namespace {

// What a job delivered, and on which thread.
struct Delivery {
    bool delivered = false;
    int result = -1;
    std::string error;
    QThread* thread = nullptr;
};

// A job that counts up to `steps`, reporting each, one millisecond apart, or
// until it is cancelled; `posted` hears of the steps it posted.
BackgroundJob* Count(QObject* context, int steps, std::shared_ptr<Delivery> delivery,
                     std::shared_ptr<std::atomic<int>> posted = nullptr) {
    return BackgroundJob::Start(
        context,
        [steps, posted](JobControl& control) {
            int done = 0;
            while (done < steps && control.Report(done, steps)) {
                if (posted) control.Post([posted] { ++*posted; });
                QThread::msleep(1);
                ++done;
            }
            return done;
        },
        [delivery](int result, const std::string& error) {
            *delivery = {true, result, error, QThread::currentThread()};
        });
}

TEST(BackgroundJobTest, TheResultArrivesOnTheGuiThreadOrTheErrorInItsPlace) {
    QObject context;
    auto delivery = std::make_shared<Delivery>();
    auto posted = std::make_shared<std::atomic<int>>(0);
    QPointer<BackgroundJob> job = Count(&context, 20, delivery, posted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 10000));  // it goes once it has delivered
    EXPECT_TRUE(delivery->delivered);
    EXPECT_EQ(delivery->result, 20);
    EXPECT_EQ(delivery->error, "");
    EXPECT_EQ(delivery->thread, QThread::currentThread());
    EXPECT_EQ(*posted, 20);  // every partial result, before the end

    auto failed = std::make_shared<Delivery>();
    job = BackgroundJob::Start(
        &context, [](JobControl&) -> int { throw std::runtime_error("disk on fire"); },
        [failed](int result, const std::string& error) {
            *failed = {true, result, error, QThread::currentThread()};
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 10000));
    EXPECT_TRUE(failed->delivered);
    EXPECT_EQ(failed->result, 0);
    EXPECT_EQ(failed->error, "disk on fire");
}

TEST(BackgroundJobTest, CancelStopsTheWorkAndItsLatePartsButDeliversTheResult) {
    QObject context;
    auto delivery = std::make_shared<Delivery>();
    auto posted = std::make_shared<std::atomic<int>>(0);
    QPointer<BackgroundJob> job = Count(&context, 1000000, delivery, posted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->Done() >= 5; }, 10000));
    EXPECT_EQ(job->Total(), 1000000);
    job->Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 10000));
    EXPECT_TRUE(delivery->delivered);
    EXPECT_LT(delivery->result, 1000000);
    EXPECT_LE(*posted, delivery->result);
}

// The context (a window, a controller) goes while the work runs: the job
// waits for its worker and nothing reaches the dead object, neither the
// result nor a part posted before (ASan sees any use after free).
TEST(BackgroundJobTest, NothingIsDeliveredOnceTheContextIsGone) {
    struct Receiver : QObject {
        int heard = 0;
    };
    auto* context = new Receiver;
    auto delivery = std::make_shared<Delivery>();
    auto parts = std::make_shared<std::atomic<int>>(0);
    bool finished = false;
    BackgroundJob* job = BackgroundJob::Start(
        context,
        [context, parts](JobControl& control) {
            while (control.Report(1, 2)) {
                control.Post([context, parts] {  // touches the context: ASan sees a late one
                    ++context->heard;
                    ++*parts;
                });
                QThread::msleep(1);
            }
            return 1;
        },
        [context, delivery](int, const std::string&) {
            ++context->heard;
            delivery->delivered = true;
        });
    QObject::connect(job, &BackgroundJob::Finished, [&finished] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return *parts > 0; }, 10000));
    const int heard = *parts;
    delete context;  // parts are still on their way
    QTest::qWait(50);
    EXPECT_EQ(*parts, heard);
    EXPECT_FALSE(delivery->delivered);
    EXPECT_FALSE(finished);
}

// Its document was closed: the job ends as soon as it can, tells it has
// finished (so the window can tidy up) and drops the result.
TEST(BackgroundJobTest, AnAbandonedJobFinishesWithoutDelivering) {
    QObject context;
    auto delivery = std::make_shared<Delivery>();
    auto posted = std::make_shared<std::atomic<int>>(0);
    QPointer<BackgroundJob> job = Count(&context, 1000000, delivery, posted);
    bool finished = false;
    QObject::connect(job, &BackgroundJob::Finished, [&] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->Done() >= 2; }, 10000));
    job->Abandon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 10000));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(delivery->delivered);
}

TEST(WorkProgressTest, TheLabelNamesTheItemInHandAndCancelStopsTheJob) {
    QWidget parent;
    std::atomic<int> step{0};
    QPointer<BackgroundJob> job = BackgroundJob::Start(
        &parent,
        [&step](JobControl& control) {
            while (control.Report(step, 3)) QThread::msleep(1);
            return 0;
        },
        [](int, const std::string&) {});
    QPointer<ProgressWindow> progress = ShowJobProgress(
        *job, &parent, QStringLiteral("Work"), QStringLiteral("Title"),
        CountItems([](int current, int total) { return QStringLiteral("item %1 of %2").arg(current).arg(total); }));
    EXPECT_EQ(progress->objectName(), "Work");
    EXPECT_EQ(progress->windowTitle(), "Title");
    EXPECT_FALSE(progress->isModal());
    const struct {
        int done;
        const char* label;
    } steps[] = {{0, "item 1 of 3"}, {2, "item 3 of 3"}, {3, "item 3 of 3"}};
    for (const auto& s : steps) {
        step = s.done;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return progress->Value() == s.done && progress->Label()->text() == QLatin1String(s.label); }, 2000))
            << s.done << ": " << progress->Value() << ", " << progress->Label()->text().toStdString();
    }
    EXPECT_FALSE(job->Cancelled());
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(progress->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.isNull(); }, 5000));       // the work saw the flag and ended
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); }, 2000));  // the window went with it
}

}  // namespace
}  // namespace qbx
