// The attachment property dialog: the selected attachment's icon, name, type,
// exact size and save time, with Open, Save as and Cancel.
#pragma once

#include <QDialog>
#include <QIcon>

class QAction;
class QLabel;
class QPushButton;

namespace qbx {

class AttachmentPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    struct Item {
        QString name, typeName, sizeText, timeText;
        QIcon icon;
    };
    // `saveAs` is the main window's Save as command, which the Save button runs.
    AttachmentPropertiesDialog(const Item& item, QAction* saveAs, QWidget* parent = nullptr);
    QLabel* IconImage;
    QLabel* FilenameLabel;
    QLabel* FileTypeLabel;
    QLabel* FileSizeLabel;
    QLabel* FileTimeLabel;
    QPushButton* OpenButton;
    QPushButton* SaveAsButton;
    QPushButton* CancelButton;

signals:
    void OpenRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qbx
