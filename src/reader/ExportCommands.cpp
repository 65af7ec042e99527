// Export of a branch or a leaf, printing, and the stand-alone book builder.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QTextEdit>
#include <QTreeView>

#include "ContentsModel.h"
#include "DocumentCommands.h"
#include "MainWindow.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/BranchExport.h"
#include "text/ContentLoader.h"
#include "text/ProgressiveLoader.h"
#include "text/RtfWriter.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

namespace qbx {
namespace {

struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void MainWindow::ExportSelection() {
    const int node = SelectedNode();
    if (!session_ || node < 0) return;
    const std::string title(model_->Catalog().Title(node));
    if (model_->Catalog().Nodes[static_cast<size_t>(node)].FirstChild >= 0) {
        const QString chosen = SelectDirectory(this, chosenFolder_);
        if (chosen.isEmpty()) return;
        const QString top = QDir(chosen).filePath(QString::fromStdString(ExportName(title, session_->Encoding())));
        if (QFileInfo::exists(top)) {
            Interaction().Message(this, Message(Msg::ExportFolderExists), Message(Msg::ProgramName),
                                  QMessageBox::Critical);
            return;
        }
        QDir().mkdir(top);
        std::vector<std::string> failures;
        {
            BusyCursor busy;
            failures = ExportBranch(*session_, node, QFile::encodeName(top).toStdString());
        }
        ReportFilesNotWritten(failures);
        return;
    }
    // A leaf: what the content view shows, as plain text or as RTF.
    const QString filter = Message(Msg::TextFilter) + u'|' + Message(Msg::RtfFilter);
    QString name = Interaction().SaveFileName(this, Message(Msg::SaveAsTitle),
                                              QString::fromStdString(ExportName(title, session_->Encoding())), filter,
                                              &exportFilterIndex_);
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");  // the default extension
    BodyLoader->Finish();
    const QByteArray bytes =
        exportFilterIndex_ == 0 ? PlainTextForSaving(*RichEdit->document()) : WriteRtf(*RichEdit->document());
    WriteFileSafely(QFile::encodeName(name).toStdString(), bytes.constData(), size_t(bytes.size()));
}

void MainWindow::ReportFilesNotWritten(const std::vector<std::string>& failures) {
    if (failures.empty()) return;
    QStringList lines;
    for (const std::string& why : failures) lines << QString::fromLocal8Bit(why);
    Interaction().Message(this, Message(Msg::FilesNotWritten) + u'\n' + lines.join(u'\n'), Message(Msg::ProgramName),
                          QMessageBox::Warning);
}

void MainWindow::PrintArticle() {
    try {
        QPrinter printer;
        printer.setDocName(TitleLabel->text());
        if (!Interaction().Print(this, &printer)) return;
        BodyLoader->Finish();
        RichEdit->document()->print(&printer);
    } catch (...) {
        // Printing errors are not reported.
    }
}

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void MainWindow::MakeBook() {
    const QString chosen =
        Interaction().OpenFileName(this, Message(Msg::OpenTitle), QString(), Message(Msg::OpenFilter));
    if (chosen.isEmpty()) return;
    // The name's last three characters become "exe" (novel.qbx gives novel.exe,
    // a.html a.hexe); a shorter name keeps its folder and gets ".exe".
    const QString output = QFileInfo(chosen).fileName().size() < 3 ? chosen + QStringLiteral(".exe")
                                                                   : chosen.chopped(3) + QStringLiteral("exe");
    auto refuse = [this](const QString& text) {
        Interaction().Message(this, text, Message(Msg::ProgramName), QMessageBox::Critical);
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
        Interaction().Message(this, Message(Msg::ExeExists) + u'\n' + output, Message(Msg::ProgramName),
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
        BusyCursor busy;
        std::optional<SafeFileWriter> book;
        try {
            book.emplace(QFile::encodeName(output).toStdString(), 0777);
        } catch (const QbxError&) {
            refuse(Message(Msg::ExeFailed));
            return;
        }
        book->CopyFrom(program.fd, 0, programSize, programPath.toStdString());
        book->CopyFrom(document.fd, 0, documentSize, chosen.toStdString());
        book->Commit();
    }
    if (Interaction().Message(this, Message(Msg::ExeMadeRunNow), Message(Msg::ProgramName), QMessageBox::Information,
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        Interaction().StartProgram(output);
}

}  // namespace qbx
