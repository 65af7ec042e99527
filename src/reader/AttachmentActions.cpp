#include "AttachmentActions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include "ArticlePresenter.h"
#include "ArticleView.h"
#include "DocumentController.h"
#include "FailureReport.h"
#include "dialogs/AttachmentPropertiesDialog.h"
#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/AttachmentNames.h"
#include "widgets/Interaction.h"
#include "widgets/WaitCursor.h"

namespace qbx {

AttachmentActions::AttachmentActions(ArticlePresenter& article, DocumentController& documents, QAction* saveAsAction,
                                     std::function<QString()> chooseFolder, QWidget* window)
    : QObject(window),
      article_(article),
      documents_(documents),
      saveAsAction_(saveAsAction),
      window_(window),
      chooseFolder_(std::move(chooseFolder)) {}

void AttachmentActions::OpenSelected() {
    if (!documents_.IsOpen()) return;
    QTreeWidget* list = article_.View().Attachments();
    // Into the document's private folder, for this user only, under names
    // that do not overwrite each other; they stay while the document is open,
    // for the programs they are opened with.
    std::vector<QString> stored;
    for (int i = 0; i < list->topLevelItemCount(); ++i) stored.push_back(list->topLevelItem(i)->text(0));
    const std::vector<QString> names = AttachmentFileNames(stored);
    const QString folder = documents_.TemporaryFolder();
    // One that cannot be written is not opened (a file of that name may be
    // another node's attachment); the failures are said together.
    std::vector<std::string> failures;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (!list->topLevelItem(i)->isSelected()) continue;
        const QString file = QDir(folder).filePath(names[static_cast<size_t>(i)]);
        try {
            article_.ExtractAttachment(QFile::encodeName(file).toStdString(), i, 0600);
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
            continue;
        }
        OpenFile(file);
    }
    ReportFilesNotWritten(window_, failures);
}

void AttachmentActions::SaveSelected() {
    if (!documents_.IsOpen()) return;
    QTreeWidget* list = article_.View().Attachments();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.size() == 1) {
        int filterIndex = 0;
        const QString name = Interaction().SaveFileName(window_, Message(Msg::SaveAsTitle),
                                                        SafeFileNameOfAttachment(selected[0]->text(0)),
                                                        Message(Msg::AllFilesFilter), &filterIndex);
        if (name.isEmpty()) return;
        WaitCursor wait;
        article_.ExtractAttachment(QFile::encodeName(name).toStdString(), list->indexOfTopLevelItem(selected[0]));
        return;
    }
    const QString folder = chooseFolder_();
    if (folder.isEmpty()) return;
    // Names that collide within the selection get distinct names; one that is
    // taken in the folder (a file, a link, anything) is replaced only when the
    // user says so; a file that fails does not stop the others.
    std::vector<int> indexes;
    std::vector<QString> stored;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (!list->topLevelItem(i)->isSelected()) continue;
        indexes.push_back(i);
        stored.push_back(list->topLevelItem(i)->text(0));
    }
    const std::vector<QString> names = AttachmentFileNames(stored);
    std::vector<std::pair<int, std::string>> writes;
    for (size_t k = 0; k < indexes.size(); ++k) {
        const QString path = QDir(folder).filePath(names[k]);
        const std::string file = QFile::encodeName(path).toStdString();
        if (PathTaken(file) &&
            Interaction().Message(window_, Message(Msg::ReplaceExisting).arg(path), Message(Msg::ProgramName),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            continue;
        writes.emplace_back(indexes[k], file);
    }
    std::vector<std::string> failures;
    {
        WaitCursor wait;
        for (const auto& [index, file] : writes) {
            try {
                article_.ExtractAttachment(file, index);
            } catch (const std::exception& e) {
                failures.emplace_back(e.what());
            }
        }
    }
    ReportFilesNotWritten(window_, failures);
}

void AttachmentActions::ShowProperties() {
    const QList<QTreeWidgetItem*> selected = article_.View().Attachments()->selectedItems();
    if (selected.size() != 1) return;
    const QTreeWidgetItem* it = selected[0];
    AttachmentPropertiesDialog::Item item{it->text(0), it->text(2), QString::number(it->data(2, Qt::UserRole).toInt()),
                                          it->text(3), it->icon(0)};
    AttachmentPropertiesDialog form(item, saveAsAction_, window_);
    // Its Open button opens the attachment, as the list's Open command does.
    connect(&form, &AttachmentPropertiesDialog::OpenRequested, this, &AttachmentActions::OpenSelected);
    Interaction().Exec(&form);
}

void AttachmentActions::OpenActivated() {
    if (article_.SelectedAttachments() > 0) OpenSelected();
}

}  // namespace qbx
