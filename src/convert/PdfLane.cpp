#include "PdfLane.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <chrono>

#include "ConversionError.h"

namespace qbx {

namespace {

size_t LoadOf(const PdfArticle& article) {
    size_t load = 1024;
    if (article.content) {
        load += article.content->body.size();
        for (const AttachmentEntry& a : article.content->attachments) load += 256 + size_t(std::max(a.Size, 0)) / 8;
    }
    return load;
}

}  // namespace

PdfLane::PdfLane(const QString& file, const BookInfo& info, const BookContext& context, const PdfPageGeometry& page,
                 std::atomic<bool>& stop)
    : file_(file), info_(info), context_(context), page_(page), stop_(stop), thread_(QThread::create([this] {
          Work();
      })) {
    thread_->start();
}

PdfLane::~PdfLane() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    thread_->wait();
}

size_t PdfLane::Load() const {
    std::lock_guard lock(mutex_);
    return load_;
}

size_t PdfLane::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void PdfLane::Post(size_t index, PdfArticle article) {
    {
        std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
        const size_t load = LoadOf(article);
        load_ += load;
        queue_.push_back({index, std::move(article), load});
    }
    changed_.notify_all();
}

bool PdfLane::WaitBelow(size_t most, int ms) {
    std::unique_lock lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return queue_.size() < most || done_; });
}

bool PdfLane::WaitIdle(int ms) {
    std::unique_lock lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return load_ == 0 || done_; });
}

void PdfLane::Finish() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    thread_->wait();
    if (failure_) std::rethrow_exception(failure_);
}

void PdfLane::Work() {
    try {
        // The writer lives on this thread, as everything it paints does.
        QPdfWriter writer(file_);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setResolution(int(page_.resolution));
        writer.setTitle(info_.title);
        writer.setCreator(QStringLiteral("Quirebox"));
        QPainter painter;
        if (!painter.begin(&writer)) throw ConversionError::CannotWrite(file_, QStringLiteral("cannot start the PDF"));
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) break;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            changed_.notify_all();
            if (!stop_) {
                const std::unique_ptr<QTextDocument> doc = ArticleDocument(job.article, info_, context_, page_);
                shown_.Add(doc->toPlainText());
                const int first = pages_;
                Paint(*doc, painter, writer);
                runs_.push_back({job.index, first, pages_ - first});
            }
            {
                std::lock_guard lock(mutex_);
                load_ -= job.load;
            }
            changed_.notify_all();
        }
        if (pages_ == 0) ++pages_;  // a lane with nothing is one blank page, never used
        painter.end();
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        stop_ = true;
    }
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

// Lays `doc` out into pages of the writer.
void PdfLane::Paint(QTextDocument& doc, QPainter& painter, QPdfWriter& writer) {
    // Each line is shaped once: drawing uses what the layout shaped (a
    // block's layout otherwise drops its glyphs when laid out).
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) b.layout()->setCacheEnabled(true);
    // The fonts take the writer's resolution before the layout asks for
    // them: each run's font resolves against the default one, and a font
    // of another resolution is copied and its faces looked up again for
    // every run of every line (a quarter of the book's time).
    doc.setDefaultFont(QFont(doc.defaultFont(), &writer));
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setPageSize(page_.text);
    const int count = doc.pageCount();
    for (int p = 0; p < count; ++p) {
        // A long article is many pages: a cancel is heard between them.
        if (stop_) return;
        if (pages_ > 0 && !writer.newPage())
            throw ConversionError::CannotWrite(file_, QStringLiteral("cannot add a page"));
        ++pages_;
        painter.save();
        painter.translate(0, -p * page_.text.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, p * page_.text.height(), page_.text.width(), page_.text.height());
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

}  // namespace qbx
