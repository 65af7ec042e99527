// Work on a worker thread for the window (a search, a conversion, an indexing
// run): a cancel flag the work polls, counts a progress window reads, and the
// result handed back on the GUI thread.
//
// A job belongs to a context object (a pane, a controller). When the context
// goes, the job goes with it: it raises the cancel flag, waits for its worker
// and delivers nothing, so no result ever reaches a dead object. Abandon()
// drops the result as well (the document it was for was closed).
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

class QThread;

namespace qbx {

class BackgroundJob;

// What the work on the worker thread sees of its job.
class JobControl {
public:
    bool Cancelled() const;
    // The counts a progress window shows. False once the job is cancelled,
    // so that it serves as a progress callback that stops the work.
    bool Report(int done, int total);
    // Runs `part` on the GUI thread (a partial result, such as one hit),
    // unless the job is cancelled, abandoned or gone by then.
    void Post(std::function<void()> part);

private:
    friend class BackgroundJob;
    explicit JobControl(BackgroundJob& job) : job_(job) {}
    BackgroundJob& job_;
};

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // Starts `work(JobControl&)` on a worker thread. When it has ended,
    // `deliver(result, error)` runs on the GUI thread, `error` being what an
    // exception the work threw said (empty when none) and the result then
    // default-made. The job deletes itself after delivering.
    template <class Work, class Deliver>
    static BackgroundJob* Start(QObject* context, Work work, Deliver deliver);

    ~BackgroundJob() override;  // cancels, waits for the worker, delivers nothing

    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // Cancels and drops the result and whatever the work still posts.
    void Abandon();
    bool Abandoned() const { return abandoned_; }
    // Waits for the worker to end (it ends soon after a cancel).
    void Wait();

    int Done() const { return done_; }
    int Total() const { return total_; }

signals:
    // The worker has ended: emitted before the result is delivered, and also
    // when it is dropped (the progress window closes, buttons come back).
    void Finished();

private:
    friend class JobControl;
    explicit BackgroundJob(QObject* context);
    void Launch(std::function<void(JobControl&)> run, std::function<void(const std::string&)> deliver);

    JobControl control_{*this};
    QThread* thread_ = nullptr;
    std::atomic<bool> cancelled_{false}, abandoned_{false};
    std::atomic<int> done_{0}, total_{0};
    std::string error_;  // written by the worker before it ends
};

template <class Work, class Deliver>
BackgroundJob* BackgroundJob::Start(QObject* context, Work work, Deliver deliver) {
    using Result = std::invoke_result_t<Work&, JobControl&>;
    auto* job = new BackgroundJob(context);
    auto result = std::make_shared<Result>();
    job->Launch([result, work = std::move(work)](JobControl& control) mutable { *result = work(control); },
                [result, deliver = std::move(deliver)](const std::string& error) mutable {
                    deliver(std::move(*result), error);
                });
    return job;
}

}  // namespace qbx
