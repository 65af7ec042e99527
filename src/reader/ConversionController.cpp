// File › Convert document runs on a worker with a progress window whose Cancel
// stops it, and the window stays usable meanwhile; export, print and Make EXE
// run at once under a busy cursor.
#include "ConversionController.h"

#include "FailureReport.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <optional>

#include "BackgroundJob.h"
#include "DateTexts.h"
#include "WorkProgress.h"
#include "convert/BookFaces.h"
#include "convert/ConversionError.h"
#include "convert/Converter.h"
#include "convert/PdfBook.h"
#include "dialogs/ErrorReportDialog.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "settings/ErrorTexts.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/BranchExport.h"
#include "text/ContentLoader.h"
#include "text/RtfWriter.h"
#include "widgets/Interaction.h"
#include "widgets/WaitCursor.h"

namespace qbx {
namespace {

// In the order of the save dialog's filters.
constexpr BookFormat kFormats[] = {BookFormat::Epub, BookFormat::Html, BookFormat::Text, BookFormat::Pdf};
constexpr const char* kSuffixes[] = {".epub", "", ".txt", ".pdf"};
constexpr int kLastFormat = 3;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

ConversionController::ConversionController(Window window, QObject* parent) : QObject(parent), w_(std::move(window)) {}

ConversionController::~ConversionController() { Stop(); }

void ConversionController::ConvertDocument() {
    const DocumentSession* open = w_.session();
    if (!open || Converting()) return;
    const QString filter = Message(Msg::EpubFilter) + u'|' + Message(Msg::HtmlFilter) + u'|' +
                           Message(Msg::TextFilter) + u'|' + Message(Msg::PdfFilter);
    const QFileInfo source(QString::fromStdString(open->FileName()));
    int index = std::clamp(convertFilterIndex_, 0, kLastFormat);
    QString target = Interaction().SaveFileName(
        w_.parent, Message(Msg::ConvertTitle),
        source.absoluteDir().filePath(source.completeBaseName() + QLatin1String(kSuffixes[index])), filter, &index);
    if (target.isEmpty()) return;
    index = std::clamp(index, 0, kLastFormat);
    convertFilterIndex_ = index;
    // An extension typed names the format, whichever filter was left chosen;
    // a web page's names the site (a folder).
    const QString typed = QFileInfo(target).suffix().toLower();
    const BookFormat format = typed == QLatin1String("html") || typed == QLatin1String("htm")
                                  ? BookFormat::Html
                                  : BookFormatOfPath(target).value_or(kFormats[index]);
    if (format != BookFormat::Html && QFileInfo(target).suffix().isEmpty()) target += QLatin1String(kSuffixes[index]);

    // A file the save dialog has confirmed may go; a folder is asked for here,
    // since the site replaces all of it.
    bool replace = QFileInfo(target).isFile();
    if (QFileInfo(target).isDir()) {
        replace = Interaction().Message(w_.parent, Message(Msg::ReplaceExisting).arg(target), Message(Msg::ProgramName),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!replace) return;
    }

    // The worker reads through a session of its own over the same document
    // and tree (a rescued document's tree is not the stored one), so closing
    // the document here does not pull it away.
    auto session = std::make_shared<DocumentSession>(open->SharedDocument(), open->Catalog(), false);
    session->SetEncoding(open->Encoding());
    const ConversionRequest request{target, format, {false, w_.script()}, replace};
    BackgroundJob* job = BackgroundJob::Start(
        this,
        [session, request](JobControl& control) {
            return qbx::ConvertDocument(*session, request,
                                        [&control](int done, int total) { return control.Report(done, total); });
        },
        [this, target, format](const ConversionReport& report, const std::string& error) {
            if (report.cancelled) return;  // the partial book is gone already
            RunGuarded([&] {
                if (!error.empty()) {
                    Interaction().Message(w_.parent, LocalizedErrorText(QString::fromLocal8Bit(error.c_str())),
                                          Message(Msg::ProgramName), QMessageBox::Critical);
                    return;
                }
                QString text;
                if (!report.damaged.empty()) {
                    text = Message(Msg::ConvertedWithDamage).arg(report.damaged.size()) + u'\n';
                    for (const auto& [node, why] : report.damaged) text += node.number + u' ' + node.title + u'\n';
                    text += u'\n';
                }
                text += Message(Msg::ConvertedOpenIt).arg(target);
                const auto icon = report.damaged.empty() ? QMessageBox::Information : QMessageBox::Warning;
                if (Interaction().Message(w_.parent, text, Message(Msg::ProgramName), icon,
                                          QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                    Interaction().OpenUrl(QUrl::fromLocalFile(
                        format == BookFormat::Html ? target + QStringLiteral("/index.html") : target));
            });
        });
    job_ = job;
    ShowJobProgress(
        *job, w_.parent, QStringLiteral("ConvertProgress"), Message(Msg::ConvertTitle),
        CountItems([](int current, int total) { return Message(Msg::Converting).arg(current).arg(total); }));
}

void ConversionController::Stop() {
    if (!job_) return;
    job_->Abandon();
    job_->Wait();
}

QString ConversionController::ChooseFolder() { return SelectDirectory(w_.parent, chosenFolder_); }

void ConversionController::ExportSelection() {
    const DocumentSession* session = w_.session();
    const int node = w_.selectedNode();
    if (!session || node < 0) return;
    const QbxCatalog& catalog = w_.catalog();
    const std::string title(catalog.Title(node));
    if (catalog.Nodes[static_cast<size_t>(node)].FirstChild >= 0) {
        const QString chosen = ChooseFolder();
        if (chosen.isEmpty()) return;
        const QString top = QDir(chosen).filePath(QString::fromStdString(ExportName(title, session->Encoding())));
        if (QFileInfo::exists(top)) {
            Interaction().Message(w_.parent, Message(Msg::ExportFolderExists), Message(Msg::ProgramName),
                                  QMessageBox::Critical);
            return;
        }
        // The branch's own folder first: without it nothing can be written.
        const std::string folder = QFile::encodeName(top).toStdString();
        if (::mkdir(folder.c_str(), 0777) != 0) {
            const std::string why = std::strerror(errno);
            ReportFilesNotWritten(w_.parent, {"cannot create the folder \"" + folder + "\": " + why});
            return;
        }
        std::vector<std::string> failures;
        {
            WaitCursor wait;
            failures = ExportBranch(*session, node, folder);
        }
        ReportFilesNotWritten(w_.parent, failures);
        return;
    }
    // A leaf: what the content view shows, as plain text or as RTF.
    const QString filter = Message(Msg::TextFilter) + u'|' + Message(Msg::RtfFilter);
    QString name = Interaction().SaveFileName(w_.parent, Message(Msg::SaveAsTitle),
                                              QString::fromStdString(ExportName(title, session->Encoding())), filter,
                                              &exportFilterIndex_);
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");  // the default extension
    const QTextDocument& article = *w_.article();
    const QByteArray bytes = exportFilterIndex_ == 0 ? PlainTextForSaving(article) : WriteRtf(article);
    WriteFileSafely(QFile::encodeName(name).toStdString(), bytes.constData(), size_t(bytes.size()));
}

void ConversionController::PrintArticle() {
    QPrinter printer;
    printer.setDocName(w_.articleTitle());
    if (!Interaction().Print(w_.parent, &printer)) return;
    QTextDocument* article = w_.article();  // a body that cannot be read raises into the error report
    // Printing into a file that cannot be written ends without a word from
    // Qt: the file is tried first, and a printer that fails says so after.
    const QString file = printer.outputFileName();
    if (!file.isEmpty()) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
            throw QbxError(QbxError::Kind::Io, "cannot print to \"" + QFile::encodeName(file).toStdString() +
                                                   "\": " + out.errorString().toStdString());
    }
    // Printed from a copy that draws its Chinese in the document's own forms,
    // as a book does: the locale's fallback face would give another language's.
    const std::unique_ptr<QTextDocument> printed(article->clone());
    const DocumentSession* session = w_.session();
    PreferBookFaces(*printed, BookLanguage(w_.script(), session ? session->Encoding() : TextEncoding::Gb18030));
    printed->print(&printer);
    if (printer.printerState() == QPrinter::Error)
        throw QbxError(QbxError::Kind::Io, "printing \"" + w_.articleTitle().toStdString() + "\" failed");
    // A PDF's text names the characters printed, as a converted book's does.
    if (!file.isEmpty() && printer.outputFormat() == QPrinter::PdfFormat) {
        try {
            UnifyPdfText(file, article->toPlainText());
        } catch (const ConversionError& e) {
            throw QbxError(QbxError::Kind::Io, e.what());
        }
    }
}

void ConversionController::MakeBook() {
    QWidget* parent = w_.parent;
    const QString chosen =
        Interaction().OpenFileName(parent, Message(Msg::OpenTitle), QString(), Message(Msg::OpenFilter));
    if (chosen.isEmpty()) return;
    // The name's last three characters become "exe" (novel.qbx gives novel.exe,
    // a.html a.hexe); a shorter name keeps its folder and gets ".exe".
    const QString output = QFileInfo(chosen).fileName().size() < 3 ? chosen + QStringLiteral(".exe")
                                                                   : chosen.chopped(3) + QStringLiteral("exe");
    auto refuse = [parent](const QString& text) {
        Interaction().Message(parent, text, Message(Msg::ProgramName), QMessageBox::Critical);
    };
    // The document as it is now: a regular file (a FIFO is not waited on), of a length fixed here.
    int64_t documentSize = 0;
    const Descriptor document{OpenRegularFile(QFile::encodeName(chosen).toStdString(), &documentSize)};
    if (document.fd < 0) {
        refuse(errno == EINVAL || errno == EISDIR ? Message(Msg::NotARegularFile).arg(chosen)
                                                  : Message(Msg::ExeFailed));
        return;
    }
    // The book must never replace the document it is built from.
    if (IsFileOf(document.fd, QFile::encodeName(output).toStdString())) {
        refuse(Message(Msg::ExeFailed));
        return;
    }
    if (PathTaken(QFile::encodeName(output).toStdString()) &&
        Interaction().Message(parent, Message(Msg::ExeExists) + u'\n' + output, Message(Msg::ProgramName),
                              QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString programPath = QCoreApplication::applicationFilePath();
    int64_t programSize = 0;
    const Descriptor program{OpenRegularFile(QFile::encodeName(programPath).toStdString(), &programSize)};
    if (program.fd < 0) {
        refuse(Message(Msg::ExeFailed));
        return;
    }
    ::flock(document.fd, LOCK_SH);  // others may read it meanwhile, not write
    {
        // The program, then the document, into a new file that replaces any
        // old one (or a link there) only once it is complete.
        WaitCursor wait;
        // A failure says why (a folder or a FIFO at the name, a full disk) and
        // leaves no half book; an old one stays as it was.
        try {
            SafeFileWriter book(QFile::encodeName(output).toStdString(), 0777);
            book.CopyFrom(program.fd, 0, programSize, programPath.toStdString());
            book.CopyFrom(document.fd, 0, documentSize, chosen.toStdString());
            book.Commit();
        } catch (const QbxError& e) {
            refuse(Message(Msg::ExeFailed) + u'\n' + LocalizedErrorText(QString::fromLocal8Bit(e.what())));
            return;
        }
    }
    if (Interaction().Message(parent, Message(Msg::ExeMadeRunNow), Message(Msg::ProgramName), QMessageBox::Information,
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        Interaction().StartProgram(output);
}

}  // namespace qbx
