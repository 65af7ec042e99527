#include "Converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <memory>

#include "BookFaces.h"
#include "BookWriter.h"
#include "ConversionError.h"
#include "EpubBook.h"
#include "HtmlBook.h"
#include "PdfBook.h"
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

// The book goes to a name of its own beside the target first (made here, so
// no link can stand in for it), and replaces the target only when finished.
class PendingOutput {
public:
    PendingOutput(const QString& target, bool folder) : target_(target), folder_(folder) {
        const QFileInfo t(target);
        // Short: the target's own name may be as long as names get.
        temporary_ =
            t.absoluteDir().filePath(QStringLiteral(".qbx-%1.partial").arg(QUuid::createUuid().toString(QUuid::Id128)));
        const QByteArray name = QFile::encodeName(temporary_);
        bool made = false;
        if (folder_) {
            made = ::mkdir(name.constData(), 0777) == 0;
        } else {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            made = fd >= 0 && ::close(fd) == 0;
        }
        if (!made) throw ConversionError::CannotWrite(target, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~PendingOutput() {
        if (committed_) return;
        if (folder_)
            QDir(temporary_).removeRecursively();
        else
            QFile::remove(temporary_);
    }
    const QString& Path() const { return temporary_; }
    // Renames the finished book into place; an old one stays until then, and
    // stays as it was when that fails. A link at the target is replaced, not followed.
    void Commit(bool replace) {
        const QFileInfo existing(target_);
        const bool taken = existing.exists() || existing.isSymLink();
        if (taken && !replace) throw ConversionError::CannotWrite(target_, QStringLiteral("it already exists"));
        if (!Replaceable(QFile::encodeName(target_).toStdString(), folder_))
            throw ConversionError::CannotWrite(target_, QStringLiteral("it is not a regular file"));
        const QByteArray from = QFile::encodeName(temporary_), to = QFile::encodeName(target_);
        auto fail = [&](const char* what) {
            throw ConversionError::CannotWrite(target_,
                                               QLatin1String(what) + QString::fromLocal8Bit(std::strerror(errno)));
        };
        if (!folder_) {
            const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            const bool synced = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0) ::close(fd);
            if (!synced) fail("cannot write the finished book: ");
            if (::rename(from.constData(), to.constData()) != 0) fail("cannot rename the finished book to it: ");
            committed_ = true;
            return;
        }
        // A folder cannot replace another in one step: the old one steps aside first.
        const QByteArray aside = QFile::encodeName(temporary_ + QStringLiteral(".old"));
        if (taken && ::rename(to.constData(), aside.constData()) != 0) fail("the old one cannot be moved: ");
        if (::rename(from.constData(), to.constData()) != 0) {
            const int err = errno;
            if (taken) ::rename(aside.constData(), to.constData());
            errno = err;
            fail("cannot rename the finished book to it: ");
        }
        committed_ = true;
        if (!taken) return;
        const QFileInfo old(QFile::decodeName(aside));
        if (old.isDir() && !old.isSymLink())
            QDir(old.filePath()).removeRecursively();
        else
            QFile::remove(old.filePath());
    }

private:
    QString target_, temporary_;
    bool folder_;
    bool committed_ = false;
};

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
    const std::vector<PlannedNode> plan = PlanConversion(session, request.options);
    PendingOutput output(request.target, request.format == BookFormat::Html);
    std::unique_ptr<BookWriter> writer = WriterFor(request.format, output.Path());

    BookContext context;
    context.session = &session;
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
    BlockLedger ledger;  // every block goes into the book once
    for (int i = 0; i < total; ++i) {
        current = i;
        if (progress && !progress(i, total)) {
            report.cancelled = true;
            return report;  // the pending output goes with it
        }
        const PlannedNode& node = plan[static_cast<size_t>(i)];
        if (node.locked) {
            writer->Article(node, nullptr, QString());
            continue;
        }
        std::optional<ArticleContent> content;
        QString damage;
        try {
            content = ReadArticle(session, node.node, request.options.script, ledger);
        } catch (const QbxError& e) {
            damage = QString::fromLocal8Bit(e.what());
            report.damaged.emplace_back(node, damage);
        }
        writer->Article(node, content ? &*content : nullptr, damage);
        if (stopped) {
            report.cancelled = true;
            return report;
        }
    }
    writer->Finish();
    if (stopped) {  // heard while the writer finished its last pages
        report.cancelled = true;
        return report;
    }
    output.Commit(request.replace);
    if (progress) progress(total, total);
    return report;
}

}  // namespace qbx
