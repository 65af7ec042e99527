/*
 * Runs a job's work on a QThread and hands its outcome back on the GUI thread. The worker writes
 * progress counts, the error text and the result into the job, while JobControl reads and sets the
 * same atomic flags. Post queues parts to run on the job's thread. The thread's finished signal,
 * queued to the job, emits Finished, delivers the result unless the job was abandoned, then
 * schedules the job's deletion.
 */
#include "BackgroundJob.h"

#include <QPointer>
#include <QThread>

namespace qbx {

bool JobControl::Cancelled() const { return job_.cancelled_; }

bool JobControl::Report(int done, int total) {
    job_.total_ = total;
    job_.done_ = done;
    return !job_.cancelled_;
}

void JobControl::Post(std::function<void()> part) {
    // The job lives until its worker has ended (its destructor waits), and
    // what is posted to it goes with it.
    BackgroundJob* job = &job_;
    QMetaObject::invokeMethod(
        job,
        [job, part = std::move(part)] {
            if (!job->cancelled_ && !job->abandoned_) part();
        },
        Qt::QueuedConnection);
}

BackgroundJob::BackgroundJob(QObject* context) : QObject(context) {}

BackgroundJob::~BackgroundJob() {
    Abandon();
    Wait();
}

void BackgroundJob::Abandon() {
    abandoned_ = true;
    cancelled_ = true;
}

void BackgroundJob::Wait() {
    if (thread_) thread_->wait();
}

void BackgroundJob::Launch(std::function<void(JobControl&)> run, std::function<void(const std::string&)> deliver) {
    thread_ = QThread::create([this, run = std::move(run)]() mutable {
        try {
            run(control_);
        } catch (const std::exception& e) {
            error_ = e.what();
            // An exception whose what() is empty still gives a non-empty error, because deliver
            // reads an empty string as success.
            if (error_.empty()) error_ = "error";
        }
    });
    thread_->setParent(this);
    connect(thread_, &QThread::finished, this, [this, deliver = std::move(deliver)]() mutable {
        thread_->wait();  // the worker has returned, its writes are seen
        // A receiver of Finished may delete the job; the guard keeps the next lines from touching
        // it then.
        QPointer<BackgroundJob> self(this);
        emit Finished();
        if (self && !abandoned_) deliver(error_);
        if (self) deleteLater();
    });
    thread_->start();
}

}  // namespace qbx
