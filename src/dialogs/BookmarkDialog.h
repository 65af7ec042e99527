// The bookmark dialog: a bookmark's name and its note, for adding one and for
// renaming it or editing its note later.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qbx {

class BookmarkDialog : public QDialog {
    Q_OBJECT
public:
    BookmarkDialog(const QString& name, const QString& note, QWidget* parent = nullptr);

    QString Name() const;
    QString Note() const;
    QLineEdit* NameEdit() const { return name_; }
    QPlainTextEdit* NoteEdit() const { return note_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLineEdit* name_;
    QPlainTextEdit* note_;
    QPushButton* ok_;
};

}  // namespace qbx
