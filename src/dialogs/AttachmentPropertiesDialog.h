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
    QLabel* IconImage() const { return iconImage_; }
    QLabel* FilenameLabel() const { return filenameLabel_; }
    QLabel* FileTypeLabel() const { return fileTypeLabel_; }
    QLabel* FileSizeLabel() const { return fileSizeLabel_; }
    QPushButton* OpenButton() const { return openButton_; }

signals:
    void OpenRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* iconImage_;
    QLabel* filenameLabel_;
    QLabel* fileTypeLabel_;
    QLabel* fileSizeLabel_;
    QLabel* fileTimeLabel_;
    QPushButton* openButton_;
    QPushButton* saveAsButton_;
    QPushButton* cancelButton_;
};

}  // namespace qbx
