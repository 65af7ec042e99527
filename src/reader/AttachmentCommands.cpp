// Commands on the attachment list: open (into the private temporary folder,
// then with the desktop's program) and save as (one through the save dialog,
// several into a chosen folder). Names become plain file names first, so no
// attachment can write outside the folder.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "ConversionController.h"
#include "DocumentCommands.h"
#include "MainWindow.h"
#include "dialogs/AttachmentPropertiesDialog.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/AttachmentNames.h"
#include "widgets/Interaction.h"

namespace qbx {

void MainWindow::OpenAttachments() {
    if (!session_) return;
    // Into the document's private folder, for this user only, under names
    // that do not overwrite each other; they stay while the document is open,
    // for the programs they are opened with.
    std::vector<QString> stored;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) stored.push_back(ListView->topLevelItem(i)->text(0));
    const std::vector<QString> names = AttachmentFileNames(stored);
    const QString folder = DocumentFolder();
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        if (!ListView->topLevelItem(i)->isSelected()) continue;
        const QString file = QDir(folder).filePath(names[static_cast<size_t>(i)]);
        try {
            ExtractAttachment(QFile::encodeName(file).toStdString(), i, 0600);
        } catch (const std::exception&) {
            // Ignored: an earlier copy may still be there to open.
        }
        OpenFile(file);
    }
}

void MainWindow::SaveAttachments() {
    if (!session_) return;
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (selected.size() == 1) {
        int filterIndex = 0;
        const QString name =
            Interaction().SaveFileName(this, Message(Msg::SaveAsTitle), SafeFileNameOfAttachment(selected[0]->text(0)),
                                       Message(Msg::AllFilesFilter), &filterIndex);
        if (name.isEmpty()) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        ExtractAttachment(QFile::encodeName(name).toStdString(), ListView->indexOfTopLevelItem(selected[0]));
        return;
    }
    const QString folder = conversion_->ChooseFolder();
    if (folder.isEmpty()) return;
    // Names that collide within the selection get distinct names; one that is
    // taken in the folder (a file, a link, anything) is replaced only when the
    // user says so; a file that fails does not stop the others.
    std::vector<int> indexes;
    std::vector<QString> stored;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        if (!ListView->topLevelItem(i)->isSelected()) continue;
        indexes.push_back(i);
        stored.push_back(ListView->topLevelItem(i)->text(0));
    }
    const std::vector<QString> names = AttachmentFileNames(stored);
    std::vector<std::pair<int, std::string>> writes;
    for (size_t k = 0; k < indexes.size(); ++k) {
        const QString path = QDir(folder).filePath(names[k]);
        const std::string file = QFile::encodeName(path).toStdString();
        if (PathTaken(file) &&
            Interaction().Message(this, Message(Msg::ReplaceExisting).arg(path), Message(Msg::ProgramName),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            continue;
        writes.emplace_back(indexes[k], file);
    }
    std::vector<std::string> failures;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        for (const auto& [index, file] : writes) {
            try {
                ExtractAttachment(file, index);
            } catch (const std::exception& e) {
                failures.emplace_back(e.what());
            }
        }
    }
    ReportFilesNotWritten(this, failures);
}

void MainWindow::ShowAttachmentProperties() {
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (selected.size() != 1) return;
    const QTreeWidgetItem* it = selected[0];
    AttachmentPropertiesDialog::Item item{it->text(0), it->text(2), QString::number(it->data(2, Qt::UserRole).toInt()),
                                          it->text(3), it->icon(0)};
    AttachmentPropertiesDialog form(item, Action(QStringLiteral("SaveAsAttachmentAction")), this);
    // Its Open button opens the attachment, as the list's Open command does.
    connect(&form, &AttachmentPropertiesDialog::OpenRequested, this, &MainWindow::OpenAttachments);
    Interaction().Exec(&form);
}

void MainWindow::OpenActivatedAttachment() {
    if (!ListView->selectedItems().isEmpty()) OpenAttachments();
}

void MainWindow::ExtractAttachment(const std::string& fileName, int index, mode_t mode) const {
    if (!session_ || index < 0 || static_cast<size_t>(index) >= attachments_.size())
        throw QbxError(QbxError::Kind::Io, "there is no attachment " + std::to_string(index));
    session_->Document().ExtractAttachment(fileName, attachments_[static_cast<size_t>(index)], mode);
}

}  // namespace qbx
