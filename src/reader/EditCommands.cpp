/*
 * Runs the standard edit operations on the focused text control and reports what that control
 * allows. Focused finds the control, seeing through an editable combo box to its line edit;
 * RunEditOperation hands each of the three pointers to Apply, and FocusedText reads selection,
 * read-only, undo and clipboard state from the same lookup. Nothing is kept between calls: each
 * call asks the application for the focus widget again.
 */
#include "EditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qbx {
namespace {

struct FocusedControl {
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;
};

FocusedControl Focused() {
    FocusedControl f;
    QWidget* w = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
    f.line = qobject_cast<QLineEdit*>(w);
    f.rich = qobject_cast<QTextEdit*>(w);
    f.plain = qobject_cast<QPlainTextEdit*>(w);
    return f;
}

// Generic over the three control classes, which share these method names; a null pointer, as at
// least two of the three always are, is skipped.
template <typename Control>
void Apply(Control* control, EditOperation operation) {
    if (!control) return;
    switch (operation) {
    case EditOperation::Copy:
        control->copy();
        break;
    case EditOperation::Cut:
        control->cut();
        break;
    case EditOperation::Paste:
        control->paste();
        break;
    case EditOperation::SelectAll:
        control->selectAll();
        break;
    case EditOperation::Undo:
        control->undo();
        break;
    }
}

}  // namespace

void RunEditOperation(EditOperation operation) {
    const FocusedControl f = Focused();
    Apply(f.line, operation);
    Apply(f.rich, operation);
    // At most one pointer is non-null, so an operation never runs twice.
    Apply(f.plain, operation);
}

FocusedTextState FocusedText() {
    const FocusedControl f = Focused();
    FocusedTextState state;
    state.text = f.line || f.rich || f.plain;
    state.selection = (f.line && f.line->hasSelectedText()) || (f.rich && f.rich->textCursor().hasSelection()) ||
                      (f.plain && f.plain->textCursor().hasSelection());
    state.editable =
        (f.line && !f.line->isReadOnly()) || (f.rich && !f.rich->isReadOnly()) || (f.plain && !f.plain->isReadOnly());
    state.undo = (f.line && f.line->isUndoAvailable()) || (f.rich && f.rich->document()->isUndoAvailable()) ||
                 (f.plain && f.plain->document()->isUndoAvailable());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    state.clipboardHasText = clip && clip->hasText();
    return state;
}

}  // namespace qbx
