// Export of a branch or a leaf, printing, and the stand-alone book builder.
#include <sys/file.h>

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
        BusyCursor busy;
        ExportBranch(session_->Document(), model_->Catalog(), node, top.toStdString(), session_->Encoding());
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
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw QbxError(QbxError::Kind::Io, "cannot write the file \"" + name.toStdString() + "\"");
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

void MainWindow::MakeBook() {
    const QString chosen =
        Interaction().OpenFileName(this, Message(Msg::OpenTitle), QString(), Message(Msg::OpenFilter));
    if (chosen.isEmpty()) return;
    // The name's last three characters become "exe" (novel.qbx gives novel.exe,
    // a.html a.hexe); a shorter name keeps its folder and gets ".exe".
    const QString output = QFileInfo(chosen).fileName().size() < 3 ? chosen + QStringLiteral(".exe")
                                                                   : chosen.chopped(3) + QStringLiteral("exe");
    // The book must never replace the document it is built from.
    if (QFileInfo(output).absoluteFilePath() == QFileInfo(chosen).absoluteFilePath()) {
        Interaction().Message(this, Message(Msg::ExeFailed), Message(Msg::ProgramName), QMessageBox::Critical);
        return;
    }
    if (QFileInfo::exists(output) &&
        Interaction().Message(this, Message(Msg::ExeExists) + u'\n' + output, Message(Msg::ProgramName),
                              QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    QFile::remove(output);
    if (!QFile::copy(QCoreApplication::applicationFilePath(), output)) {
        Interaction().Message(this, Message(Msg::ExeFailed), Message(Msg::ProgramName), QMessageBox::Critical);
        return;
    }
    {
        QFile book(output);
        QFile document(chosen);
        if (!book.open(QIODevice::ReadWrite))
            throw QbxError(QbxError::Kind::Io, "cannot write \"" + output.toStdString() + "\"");
        if (!document.open(QIODevice::ReadOnly)) {
            book.close();
            QFile::remove(output);
            Interaction().Message(this, Message(Msg::ExeFailed), Message(Msg::ProgramName), QMessageBox::Critical);
            return;
        }
        ::flock(document.handle(), LOCK_SH);  // others may read it meanwhile, not write
        book.seek(book.size());
        BusyCursor busy;
        while (!document.atEnd()) {
            const QByteArray chunk = document.read(1 << 20);
            if (chunk.isEmpty() && document.error() != QFile::NoError)
                throw QbxError(QbxError::Kind::Io, "cannot read \"" + chosen.toStdString() + "\"");
            if (book.write(chunk) != chunk.size())
                throw QbxError(QbxError::Kind::Io, "cannot write \"" + output.toStdString() + "\"");
        }
    }
    QFile::setPermissions(output, QFile::permissions(output) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther |
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
    if (Interaction().Message(this, Message(Msg::ExeMadeRunNow), Message(Msg::ProgramName), QMessageBox::Information,
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        Interaction().StartProgram(output);
}

}  // namespace qbx
