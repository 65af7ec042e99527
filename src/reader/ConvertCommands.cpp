// File › Convert document: the whole document as an EPUB book, an HTML site
// or a text file, written on a worker thread with a progress window whose
// Cancel stops it; the window stays usable meanwhile.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QUrl>
#include <atomic>

#include "DocumentController.h"
#include "MainWindow.h"
#include "WorkProgress.h"
#include "convert/Converter.h"
#include "dialogs/ErrorReportDialog.h"
#include "settings/ErrorTexts.h"
#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {

namespace {

// What the worker and the window share while a conversion runs.
struct ConversionRun : WorkCounts {
    ConversionReport report;
    QString error;
};

// In the order of the save dialog's filters.
constexpr BookFormat kFormats[] = {BookFormat::Epub, BookFormat::Html, BookFormat::Text, BookFormat::Pdf};
constexpr const char* kSuffixes[] = {".epub", "", ".txt", ".pdf"};
constexpr int kLastFormat = 3;

}  // namespace

bool MainWindow::Converting() const { return !convertThread_.isNull(); }

void MainWindow::ConvertDocumentCommand() {
    if (!Session() || Converting()) return;
    const QString filter = Message(Msg::EpubFilter) + u'|' + Message(Msg::HtmlFilter) + u'|' +
                           Message(Msg::TextFilter) + u'|' + Message(Msg::PdfFilter);
    const QFileInfo source(QString::fromStdString(Session()->FileName()));
    int index = std::clamp(convertFilterIndex_, 0, kLastFormat);
    QString target = Interaction().SaveFileName(
        this, Message(Msg::ConvertTitle),
        source.absoluteDir().filePath(source.completeBaseName() + QLatin1String(kSuffixes[index])), filter, &index);
    if (target.isEmpty()) return;
    index = std::clamp(index, 0, kLastFormat);
    convertFilterIndex_ = index;
    const BookFormat format = kFormats[index];
    if (format != BookFormat::Html && QFileInfo(target).suffix().isEmpty()) target += QLatin1String(kSuffixes[index]);

    // A file the save dialog has confirmed may go; a folder is asked for here,
    // since the site replaces all of it.
    bool replace = QFileInfo(target).isFile();
    if (QFileInfo(target).isDir()) {
        replace = Interaction().Message(this, Message(Msg::ReplaceExisting).arg(target), Message(Msg::ProgramName),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!replace) return;
    }

    // The worker reads through a session of its own over the same document,
    // so closing the document here does not pull it away.
    auto session = std::make_shared<DocumentSession>(Session()->SharedDocument());
    session->SetEncoding(Session()->Encoding());
    const ConversionRequest request{target, format, {false, documents_->Script()}, replace};
    auto run = std::make_shared<ConversionRun>();

    convertCancel_ = run->cancel;
    QProgressDialog* progress =
        ShowWorkProgress(this, QStringLiteral("ConvertProgress"), Message(Msg::ConvertTitle), run,
                         [](int done, int total) { return Message(Msg::Converting).arg(done).arg(total); });

    QThread* worker = QThread::create([session, request, run] {
        try {
            run->report = ConvertDocument(*session, request, [run](int done, int total) {
                run->done = done;
                run->total = total;
                return !*run->cancel;
            });
        } catch (const std::exception& e) {
            run->error = QString::fromLocal8Bit(e.what());
        }
    });
    convertThread_ = worker;
    connect(worker, &QThread::finished, this,
            [this, worker, run, progress = QPointer<QProgressDialog>(progress), target, format] {
                worker->deleteLater();
                if (progress) progress->close();
                if (run->report.cancelled || closing_) return;  // the partial book is gone already
                RunGuarded([&] {
                    if (!run->error.isEmpty()) {
                        Interaction().Message(this, LocalizedErrorText(run->error), Message(Msg::ProgramName),
                                              QMessageBox::Critical);
                        return;
                    }
                    QString text;
                    if (!run->report.damaged.empty()) {
                        text = Message(Msg::ConvertedWithDamage).arg(run->report.damaged.size()) + u'\n';
                        for (const auto& [node, why] : run->report.damaged)
                            text += node.number + u' ' + node.title + u'\n';
                        text += u'\n';
                    }
                    text += Message(Msg::ConvertedOpenIt).arg(target);
                    const auto icon = run->report.damaged.empty() ? QMessageBox::Information : QMessageBox::Warning;
                    if (Interaction().Message(this, text, Message(Msg::ProgramName), icon,
                                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                        Interaction().OpenUrl(QUrl::fromLocalFile(
                            format == BookFormat::Html ? target + QStringLiteral("/index.html") : target));
                });
            });
    worker->start();
}

// Closing the window stops a conversion and waits for it (its partial book is removed).
void MainWindow::StopConversion() {
    if (!Converting()) return;
    closing_ = true;
    if (convertCancel_) *convertCancel_ = true;
    convertThread_->wait();
}

}  // namespace qbx
