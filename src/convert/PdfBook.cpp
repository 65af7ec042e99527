#include "PdfBook.h"

#include <QFile>
#include <QPageLayout>
#include <QRectF>
#include <QThread>
#include <algorithm>

#include "BookText.h"
#include "ConversionError.h"
#include "PdfLane.h"

namespace qbx {

namespace {

// How many runs of pages a lane may have queued, and how many bytes of
// body it may hold: enough to keep it busy, few enough that the bodies
// waiting stay a small part of memory (a lane with a long body takes the
// next when it is done).
constexpr size_t kQueuedPerLane = 2;
constexpr size_t kQueuedBytesPerLane = size_t(4) << 20;

}  // namespace

PdfBook::PdfBook(const QString& path) : path_(path) {}

PdfBook::~PdfBook() {
    stop_ = true;
    std::vector<QString> files;
    for (const auto& lane : lanes_) files.push_back(lane->File());
    lanes_.clear();  // each waits for its thread
    for (const QString& file : files) QFile::remove(file);
}

void PdfBook::Begin(const BookInfo& info, const std::vector<PlannedNode>&, const BookContext& context) {
    info_ = info;
    context_ = context;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                             QPageLayout::Millimeter);
    page_.resolution = 300;
    // The text takes the page but for a band at its foot for the page number.
    const QRectF area = layout.paintRectPixels(int(page_.resolution));
    page_.text = QSizeF(area.width(), area.height() - page_.Points(24));
    // Two lanes where there are two cores: each more copies the fonts again
    // for a smaller gain.
    for (int i = 0; i < std::clamp(QThread::idealThreadCount(), 1, 2); ++i)
        lanes_.push_back(
            std::make_unique<PdfLane>(path_ + QStringLiteral(".lane%1").arg(i), info_, context_, page_, stop_));
    Post(PdfArticle{.titlePage = true});
}

bool PdfBook::Cancelled() {
    if (!stop_ && context_.keepGoing && !context_.keepGoing()) stop_ = true;
    return stop_;
}

bool PdfBook::Post(PdfArticle article) {
    PdfLane* lane = lanes_.front().get();
    for (const auto& l : lanes_)
        if (l->Load() < lane->Load()) lane = l.get();
    while (!lane->WaitBelow(kQueuedPerLane, kQueuedBytesPerLane, 50))
        if (Cancelled()) return false;
    lane->Post(runs_++, std::move(article));
    return true;
}

void PdfBook::Article(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    PdfHeading heading{node.number + u' ' + node.title, QString(), false, node.depth};
    if (!damage.isEmpty()) {
        heading.under = DamageNotice(damage);
        heading.damaged = true;
    } else if (!content) {
        heading.under = Word(info_, BookWord::Protected);
    } else {
        heading.under = PropertiesLine(*content);
    }
    // The heading begins the run of pages the next article makes.
    outline_.push_back({heading.text, node.depth, runs_});
    pending_.push_back(heading);
    const bool body = content && damage.isEmpty() && content->hasBody;
    const bool attachments = content && damage.isEmpty() && !content->attachments.empty();
    // A heading without an article of its own (a folder, a protected or
    // damaged node) flows into the next article instead of taking a page.
    if (!body && !attachments) return;
    PdfArticle article{.headings = std::move(pending_), .node = node, .content = *content};
    pending_.clear();
    Post(std::move(article));
}

void PdfBook::Finish() {
    // Headings at the end, with no article after them, share a page.
    if (!pending_.empty()) {
        PdfArticle last{.headings = std::move(pending_)};
        pending_.clear();
        if (!Post(std::move(last))) return;
    }
    for (const auto& lane : lanes_) {
        while (!lane->WaitIdle(50))
            if (Cancelled()) return;
    }
    for (const auto& lane : lanes_) lane->Finish();
    if (Cancelled()) return;
    std::vector<PdfLaneFile> files;
    std::vector<PdfRun> runs(runs_);
    for (size_t i = 0; i < lanes_.size(); ++i) {
        files.push_back({lanes_[i]->File(), &lanes_[i]->Shown()});
        for (const PdfLane::Run& r : lanes_[i]->Runs()) runs[r.index] = {int(i), r.first, r.count};
    }
    FinishPdf(files, runs, path_, outline_, info_);
}

}  // namespace qbx
