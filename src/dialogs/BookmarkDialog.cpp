/*
 * Builds the bookmark form from a name and a note. The note box is capped at the store's text
 * length, and a hidden notice appears once a note has been cut to that length. The caller shows
 * the dialog and, after it is accepted, reads Name() trimmed and Note() as typed.
 */
#include "BookmarkDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>

#include "ScreenCentred.h"
#include "settings/Localization.h"
#include "settings/Messages.h"
#include "settings/ReadingStore.h"
#include "widgets/DialogFlags.h"

namespace qbx {

BookmarkDialog::BookmarkDialog(const QString& name, const QString& note, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags) {
    setObjectName(QStringLiteral("BookmarkForm"));
    setWindowTitle(QStringLiteral("书签"));
    CentreOnScreenWhenShown(this);
    auto* nameLabel = new QLabel(QStringLiteral("名称(&N)："), this);
    nameLabel->setObjectName(QStringLiteral("BookmarkNameLabel"));
    name_ = new QLineEdit(name, this);
    name_->setObjectName(QStringLiteral("BookmarkNameEdit"));
    name_->setMinimumWidth(320);
    // setMaxLength limits the name both as typed and as given here, so the name needs no notice of
    // its own.
    name_->setMaxLength(ReadingStore::kMaxTextLength);
    nameLabel->setBuddy(name_);
    auto* noteLabel = new QLabel(QStringLiteral("备注(&M)："), this);
    noteLabel->setObjectName(QStringLiteral("BookmarkNoteLabel"));
    note_ = new QPlainTextEdit(note, this);
    note_->setObjectName(QStringLiteral("BookmarkNoteEdit"));
    note_->setTabChangesFocus(true);
    noteLabel->setBuddy(note_);
    // The store keeps this much of a note: more is stopped here, where the
    // user sees it, instead of being cut silently on saving.
    full_ = new QLabel(Message(Msg::BookmarkNoteFull).arg(ReadingStore::kMaxTextLength), this);
    full_->setObjectName(QStringLiteral("BookmarkNoteFullLabel"));
    full_->setWordWrap(true);
    full_->hide();
    // Every change to the note, typed or pasted, goes through KeepNoteWithinLimit.
    connect(note_, &QPlainTextEdit::textChanged, this, &BookmarkDialog::KeepNoteWithinLimit);
    auto* cancel =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("CancelSpeedButton"));
    ok_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确认(&O)"), this);
    ok_->setObjectName(QStringLiteral("OkSpeedButton"));
    ok_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addWidget(name_);
    layout->addWidget(noteLabel);
    layout->addWidget(note_);
    layout->addWidget(full_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // no resize handle, no empty strip below the buttons
    ApplyLanguage(this);
    // The name is selected so that typing replaces it at once.
    name_->selectAll();
    // A note passed in that is longer than the limit is cut here, and the notice shows as soon as
    // the dialog opens.
    KeepNoteWithinLimit();
}

// Removes everything past the limit and shows the notice. The removal changes the text and so
// calls this again, and that call finds the note within the limit and returns.
void BookmarkDialog::KeepNoteWithinLimit() {
    QTextDocument* text = note_->document();
    int limit = ReadingStore::kMaxTextLength;
    // With a limit of 10 and 12 characters typed, characterCount is 13. Since 12 exceeds 10,
    // positions 10 onward are removed.
    if (text->characterCount() - 1 <= limit) return;              // the count takes in the closing paragraph mark
    // If the last unit kept would be the high half of a surrogate pair, its low half sits at the
    // limit. Cutting one unit earlier drops the whole pair and keeps limit - 1 units.
    if (text->characterAt(limit - 1).isHighSurrogate()) --limit;  // never half a character
    QTextCursor cut(text);
    cut.setPosition(limit);
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    full_->show();
}

// Surrounding spaces are dropped from the name, while the note comes back exactly as typed, line
// breaks included.
QString BookmarkDialog::Name() const { return name_->text().trimmed(); }

QString BookmarkDialog::Note() const { return note_->toPlainText(); }

}  // namespace qbx
