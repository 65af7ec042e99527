// The bookmark dialog: a bookmark's name and its note, for adding one and for
// renaming it or editing its note later. A name or a note stops at the
// length the reading store keeps, and the dialog says so.
#pragma once

#include <QDialog>

class QLabel;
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
    QLabel* NoteFullLabel() const { return full_; }

private:
    void KeepNoteWithinLimit();

    QLineEdit* name_;
    QPlainTextEdit* note_;
    QPushButton* ok_;
    QLabel* full_;
};

}  // namespace qbx
