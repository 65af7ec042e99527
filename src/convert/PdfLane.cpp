#include "PdfLane.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QThread>
#include <chrono>
#include <map>
#include <vector>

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

bool PdfLane::WaitBelow(size_t most, size_t bytes, int ms) {
    std::unique_lock lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return load_ == 0 || (queue_.size() < most && load_ < bytes) || done_; });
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
                PdfArticleDocuments documents(std::move(job.article), info_, context_, page_);
                const int first = pages_;
                // A long body's pieces follow one another on the page.
                qreal used = 0;
                while (!stop_) {
                    const std::unique_ptr<QTextDocument> doc = documents.Next();
                    if (!doc) break;
                    shown_.Add(doc->toPlainText());
                    used = Paint(*doc, painter, writer, used);
                }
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

namespace {

// The paragraphs of the document's own flow that run from a page onto the
// next, by each page they are on. Those of a list or with a background or
// rule are left out: the layout draws what they need besides their lines.
std::map<int, std::vector<QTextBlock>> CrossingParagraphs(const QTextDocument& doc, qreal pageHeight) {
    std::map<int, std::vector<QTextBlock>> crossing;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock b = it.currentBlock();
        if (!b.isValid() || !b.isVisible() || b.textList() || b.layout()->lineCount() < 2) continue;
        const QTextBlockFormat format = b.blockFormat();
        if (format.background().style() != Qt::NoBrush ||
            format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            continue;
        const QRectF r = b.layout()->boundingRect().translated(b.layout()->position());
        const int first = int(r.top() / pageHeight), last = int((r.bottom() - 0.5) / pageHeight);
        for (int p = first; p <= last && first < last; ++p) crossing[p].push_back(b);
    }
    return crossing;
}

}  // namespace

qreal PdfLane::Paint(QTextDocument& doc, QPainter& painter, QPdfWriter& writer, qreal used) {
    // Going on below what the page shows: an empty line of that height
    // first (the layout drops a top margin at the top of a page, and takes
    // the line's height at 96 dots an inch).
    if (used > 0) {
        QTextCursor top(&doc);
        QTextBlockFormat spacer;
        spacer.setLineHeight(used * 96 / writer.logicalDpiY(), QTextBlockFormat::FixedHeight);
        top.insertBlock(top.blockFormat(), top.charFormat());
        top.movePosition(QTextCursor::Start);
        top.setBlockFormat(spacer);
    }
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
    const qreal height = page_.text.height();
    const std::map<int, std::vector<QTextBlock>> crossing = CrossingParagraphs(doc, height);
    for (int p = 0; p < count; ++p) {
        // A long article is many pages: a cancel is heard between them.
        if (stop_) return 0;
        const bool onLast = p == 0 && used > 0;  // the page the last piece ended on
        if (!onLast) {
            if (pages_ > 0 && !writer.newPage())
                throw ConversionError::CannotWrite(file_, QStringLiteral("cannot add a page"));
            ++pages_;
        }
        painter.save();
        painter.translate(0, -p * height);
        const QRectF area(0, p * height, page_.text.width(), height);
        painter.setClipRect(area);
        // The layout draws a paragraph's line above the clip with those in
        // it: clipped away, but in the text layer (in the margin), where a
        // search or a copy finds it twice. Paragraphs that cross the page's
        // top or foot are drawn here, only their lines on it; the layout
        // draws the rest of the page, between them.
        QAbstractTextDocumentLayout::PaintContext context;
        QRectF rest = area;
        const auto here = crossing.find(p);
        if (here != crossing.end()) {
            for (const QTextBlock& b : here->second) {
                const QRectF r = b.layout()->boundingRect().translated(b.layout()->position());
                if (r.top() < area.top()) rest.setTop(std::max(rest.top(), r.bottom() + 0.5));
                if (r.bottom() > area.bottom()) rest.setBottom(std::min(rest.bottom(), r.top() - 0.5));
            }
        }
        if (rest.height() > 0) {
            context.clip = rest;
            doc.documentLayout()->draw(&painter, context);
        }
        if (here != crossing.end()) {
            painter.setPen(context.palette.color(QPalette::Text));
            for (const QTextBlock& b : here->second) {
                const QTextLayout* layout = b.layout();
                for (int i = 0; i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    // Each line on the one page its middle is on.
                    const qreal middle = layout->position().y() + line.y() + line.height() / 2;
                    if (middle >= area.top() && middle < area.bottom()) line.draw(&painter, layout->position());
                }
            }
        }
        painter.restore();
    }
    // What the last page shows; a nearly full one is left for a new page.
    // (From its lines: the layout's rectangle for a paragraph moved whole
    // onto the next page ends short by how far it was moved.)
    const QTextLayout* last = doc.lastBlock().layout();
    const qreal bottom = last->position().y() + last->boundingRect().bottom() - (count - 1) * height;
    return bottom > 0 && bottom < height * 0.9 ? bottom : 0;
}

}  // namespace qbx
