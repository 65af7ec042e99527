// One thread a PDF book is laid out on. Text layout is most of a book's
// time, so articles go to two lanes, each with its own writer and file;
// the book is put together from the lanes' pages when all are done.
#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "PdfArticle.h"
#include "SharedGlyphs.h"

class QPainter;
class QThread;
class QPdfWriter;
class QTextDocument;

namespace qbx {

class PdfLane {
public:
    // Lays out into `file`; `stop` set ends the work between pages.
    PdfLane(const QString& file, const BookInfo& info, const BookContext& context, const PdfPageGeometry& page,
            std::atomic<bool>& stop);
    ~PdfLane();  // waits for the thread
    PdfLane(const PdfLane&) = delete;
    PdfLane& operator=(const PdfLane&) = delete;

    // The work queued and in hand, in bytes of body: the next article goes
    // to the lane with the least.
    size_t Load() const;
    size_t Waiting() const;  // articles queued, not begun
    // Queues the book's `index`th run of pages.
    void Post(size_t index, PdfArticle article);
    // Waits up to `ms` for the queue to fall below `most` articles and the
    // load below `bytes`, or for the lane to be idle; true when it did.
    bool WaitBelow(size_t most, size_t bytes, int ms);
    // Waits up to `ms` for every article posted to be laid out; true when they are.
    bool WaitIdle(int ms);
    // No more articles: waits until all are laid out and the file is
    // complete; a failure on the lane is raised here.
    void Finish();

    const QString& File() const { return file_; }
    // Where each run of pages went in the lane's file: (index, first page, pages).
    struct Run {
        size_t index;
        int first, count;
    };
    const std::vector<Run>& Runs() const { return runs_; }
    const ShownText& Shown() const { return shown_; }

private:
    void Work();
    // Lays `doc` out into pages of the writer, beginning below the `used`
    // height of the last page when that is more than 0; returns the height
    // its own last page uses, or 0 when that is (nearly) full.
    qreal Paint(QTextDocument& doc, QPainter& painter, QPdfWriter& writer, qreal used);

    QString file_;
    BookInfo info_;
    BookContext context_;
    PdfPageGeometry page_;
    std::atomic<bool>& stop_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    struct Job {
        size_t index;
        PdfArticle article;
        size_t load;
    };
    std::deque<Job> queue_;
    size_t load_ = 0;
    bool closed_ = false, done_ = false;
    std::exception_ptr failure_;

    int pages_ = 0;
    std::vector<Run> runs_;
    ShownText shown_;
    // A Qt thread: text layout starts timers, which need one (a plain
    // thread printed a warning for each).
    std::unique_ptr<QThread> thread_;
};

}  // namespace qbx
