// Commands on the shown node's attachment list: open (into the document's
// private temporary folder, then with the desktop's program), save as (one
// through the save dialog, several into a chosen folder) and properties.
// Names become plain file names first, so no attachment writes outside the
// folder.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace qbx {

class ArticlePresenter;
class DocumentController;

class AttachmentActions : public QObject {
    Q_OBJECT
public:
    // The properties dialog offers `saveAsAction`; dialogs belong to `window`.
    // `chooseFolder` asks where several attachments go.
    AttachmentActions(ArticlePresenter& article, DocumentController& documents, QAction* saveAsAction,
                      std::function<QString()> chooseFolder, QWidget* window);

    void OpenSelected();
    void SaveSelected();
    void ShowProperties();
    // A double click or Enter on the list: the selected ones open.
    void OpenActivated();

private:
    ArticlePresenter& article_;
    DocumentController& documents_;
    QAction* saveAsAction_;
    QWidget* window_;
    std::function<QString()> chooseFolder_;
};

}  // namespace qbx
