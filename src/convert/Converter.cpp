#include "Converter.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "BookFaces.h"
#include "BookWriter.h"
#include "ConversionError.h"
#include "EpubBook.h"
#include "HtmlBook.h"
#include "OutputBudget.h"
#include "PdfBook.h"
#include "PendingOutput.h"
#include "TextBook.h"
#include "document/QbxError.h"
#include "document/QbxText.h"
#include "document/SafeFile.h"
#include "text/CodePageText.h"

namespace qbx {

std::optional<BookFormat> BookFormatNamed(const QString& name) {
    if (name == QLatin1String("txt")) return BookFormat::Text;
    if (name == QLatin1String("html")) return BookFormat::Html;
    if (name == QLatin1String("epub")) return BookFormat::Epub;
    if (name == QLatin1String("pdf")) return BookFormat::Pdf;
    return std::nullopt;
}

std::optional<BookFormat> BookFormatOfPath(const QString& path) {
    // A site is a folder: no extension names it.
    const auto format = BookFormatNamed(QFileInfo(path).suffix().toLower());
    return format == BookFormat::Html ? std::nullopt : format;
}

namespace {

// The title asked for; else the title of the one node at the top, which
// names a document that is a single book; else the file's name.
QString TitleOf(const DocumentSession& session, const ConversionOptions& options,
                const std::vector<PlannedNode>& plan) {
    if (!options.title.trimmed().isEmpty()) return options.title.trimmed();
    const auto top = std::count_if(plan.begin(), plan.end(), [](const PlannedNode& n) { return n.depth == 0; });
    if (top == 1 && !plan.front().title.trimmed().isEmpty()) return plan.front().title.trimmed();
    QString name = QFileInfo(QString::fromStdString(session.FileName())).fileName();
    if (name.endsWith(QLatin1String(".qbx"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

BookInfo InfoOf(const DocumentSession& session, const ConversionOptions& options,
                const std::vector<PlannedNode>& plan) {
    BookInfo info;
    info.title = TitleOf(session, options, plan);
    info.author =
        ConvertScript(options.script, DecodeDocumentText(session.Encoding(), session.Document().AuthorText()));
    info.built = QString::fromStdString(OleDateToIso(session.Document().Header().BuildDate)).left(10);
    info.edited = QString::fromStdString(OleDateToIso(session.Document().Header().EditDate)).left(10);
    info.language = BookLanguage(options.script, session.Encoding());
    info.encoding = session.Encoding();
    info.script = options.script;
    return info;
}

// Why a write failed, told of the target: a full disk says so, whichever
// temporary file it filled.
QString WhyNotWritten(const ConversionError& e, const PendingOutput& output) {
    QString why = e.Why().isEmpty() ? QString::fromLocal8Bit(e.what()) : e.Why();
    // Not every writer keeps the error it met (Qt's PDF writer, a buffered
    // file): a disk left with almost nothing free was full.
    struct statvfs disk;
    const bool full = why.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) ||
                      why.contains(QString::fromLocal8Bit(std::strerror(EDQUOT))) ||
                      (::statvfs(QFile::encodeName(output.Folder()).constData(), &disk) == 0 &&
                       int64_t(disk.f_bavail) * int64_t(disk.f_frsize) < (int64_t{1} << 20));
    if (full && !why.startsWith(QLatin1String("the disk is full"))) return QStringLiteral("the disk is full");
    return why.replace(output.Folder(), QStringLiteral("…"));
}

std::unique_ptr<BookWriter> WriterFor(BookFormat format, const QString& path) {
    switch (format) {
    case BookFormat::Html:
        return std::make_unique<HtmlBook>(path);
    case BookFormat::Epub:
        return std::make_unique<EpubBook>(path);
    case BookFormat::Pdf:
        return std::make_unique<PdfBook>(path);
    case BookFormat::Text:
        break;
    }
    return std::make_unique<TextBook>(path);
}

// Writes the book into `output` and renames it into place; false when cancelled.
bool WriteBook(const DocumentSession& session, const ConversionRequest& request, const std::vector<PlannedNode>& plan,
               PendingOutput& output, OutputBudget& budget, const std::function<bool(int, int)>& progress,
               ConversionReport& report) {
    std::unique_ptr<BookWriter> writer = WriterFor(request.format, output.Path());
    // The PDF writer's lanes write on threads of their own: what they wrote
    // is measured between articles instead.
    const bool measured = request.format == BookFormat::Pdf;
    BookContext context;
    context.session = &session;
    context.budget = &budget;
    context.damaged = [&report](const PlannedNode& node, const QString& why) {
        report.damaged.emplace_back(node, why);
    };
    const int total = static_cast<int>(plan.size());
    int current = 0;
    bool stopped = false;  // a writer heard the cancel in the middle of an article
    context.keepGoing = [&progress, &current, &stopped, total] {
        stopped = stopped || (progress && !progress(current, total));
        return !stopped;
    };
    writer->Begin(InfoOf(session, request.options, plan), plan, context);
    BookBlocks blocks;  // every block goes into the book once
    // A PDF lays each article out in full: a repeated attachment would be laid
    // out again every time, so it stays damaged there.
    blocks.referenceRepeats = request.format != BookFormat::Pdf;
    for (int i = 0; i < total; ++i) {
        current = i;
        if (progress && !progress(i, total)) return false;  // the pending output goes with it
        const PlannedNode& node = plan[static_cast<size_t>(i)];
        if (node.locked) {
            writer->Article(node, nullptr, QString());
            continue;
        }
        std::optional<ArticleContent> content;
        QString damage;
        try {
            content = ReadArticle(session, node.node, request.options.script, blocks);
        } catch (const QbxError& e) {
            damage = QString::fromLocal8Bit(e.what());
            report.damaged.emplace_back(node, damage);
        }
        writer->Article(node, content ? &*content : nullptr, damage);
        if (stopped) return false;
        if (measured) budget.Measured(output.BytesWritten());
    }
    writer->Finish();
    if (stopped) return false;  // heard while the writer finished its last pages
    if (measured) budget.Measured(output.BytesWritten());
    writer.reset();  // its own temporaries go before the book takes the target's name
    output.Commit(request.replace);
    return true;
}

}  // namespace

ConversionReport ConvertDocument(const DocumentSession& session, const ConversionRequest& request,
                                 const std::function<bool(int, int)>& progress) {
    ConversionReport report;
    const QFileInfo target(request.target);
    if ((target.exists() || target.isSymLink()) && !request.replace)
        throw ConversionError::CannotWrite(request.target, QStringLiteral("it already exists"));
    if (session.Document().IsOwnFile(QFile::encodeName(request.target).toStdString()))
        throw ConversionError::CannotWrite(request.target, QStringLiteral("it is the document being converted"));
    // A device, FIFO or socket (or a link to one) is never replaced, whatever --force says.
    if (!Replaceable(QFile::encodeName(request.target).toStdString(), request.format == BookFormat::Html))
        throw ConversionError::CannotWrite(request.target, QStringLiteral("it is not a regular file"));
    // --force replaces an older site, never a folder of the user's.
    if (request.format == BookFormat::Html && !SiteMayReplace(request.target))
        throw ConversionError::CannotWrite(request.target,
                                           QStringLiteral("it is a folder that holds more than a site"));
    const std::vector<PlannedNode> plan = PlanConversion(session, request.options);
    PendingOutput output(request.target, request.format == BookFormat::Html);
    try {
        OutputBudget budget(request.target, session.Document().Size(), output.Folder());
        if (!WriteBook(session, request, plan, output, budget, progress, report)) report.cancelled = true;
    } catch (const ConversionError& e) {
        throw ConversionError::CannotWrite(request.target, WhyNotWritten(e, output));
    }
    if (!report.cancelled && progress) progress(int(plan.size()), int(plan.size()));
    return report;
}

}  // namespace qbx
