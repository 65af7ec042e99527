// The standard edit actions, which act on the focused text control, and the
// state every command's enabled and checked states are decided from.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "ArticleView.h"
#include "Commands.h"
#include "MainWindow.h"

namespace qbx {
namespace {

// At most one pointer is set, since the three classes are unrelated; any() tells whether a text
// control has the focus at all.
struct FocusedText {
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;
    bool any() const { return line || rich || plain; }
};

FocusedText Focused() {
    FocusedText f;
    QWidget* w = QApplication::focusWidget();
    // An editable combo box holds the focus itself, and its inner line edit is what the commands
    // act on; a combo that is not editable has no line edit, so no control is found.
    if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
    f.line = qobject_cast<QLineEdit*>(w);
    f.rich = qobject_cast<QTextEdit*>(w);
    f.plain = qobject_cast<QPlainTextEdit*>(w);
    return f;
}

}  // namespace

// Each name runs the same operation on whichever control was found; an unknown name or no focused
// text control does nothing.
void MainWindow::EditCommand(const QString& name) {
    const FocusedText f = Focused();
    if (name == QLatin1String("EditCopy")) {
        if (f.line) f.line->copy();
        if (f.rich) f.rich->copy();
        if (f.plain) f.plain->copy();
    } else if (name == QLatin1String("EditCut")) {
        if (f.line) f.line->cut();
        if (f.rich) f.rich->cut();
        if (f.plain) f.plain->cut();
    } else if (name == QLatin1String("EditPaste")) {
        if (f.line) f.line->paste();
        if (f.rich) f.rich->paste();
        if (f.plain) f.plain->paste();
    } else if (name == QLatin1String("EditSelectAll")) {
        if (f.line) f.line->selectAll();
        if (f.rich) f.rich->selectAll();
        if (f.plain) f.plain->selectAll();
    } else if (name == QLatin1String("EditUndo")) {
        if (f.line) f.line->undo();
        if (f.rich) f.rich->undo();
        if (f.plain) f.plain->undo();
    }
}

CommandState MainWindow::CurrentCommandState() const {
    CommandState state;
    state.documentOpen = documentOpen_;
    // Selected rows are counted only when some node is selected, otherwise the count is zero.
    state.selectedNodes = SelectedNode() >= 0 ? static_cast<int>(TreeView->selectionModel()->selectedRows().size()) : 0;
    const QTextCursor cursor = RichEdit->textCursor();
    // characterCount includes the document's closing paragraph separator, so an empty content view
    // gives 0 after the subtraction.
    state.contentLength = RichEdit->document()->characterCount() - 1;
    // The content view's selection length, 0 with no selection, whether or not that view has the
    // focus.
    state.contentSelection = cursor.selectionEnd() - cursor.selectionStart();
    state.selectedAttachments = static_cast<int>(ListView->selectedItems().size());
    state.webPageAvailable = webPageAvailable_;
    state.webViewShown = !article_->ShowingText();

    const FocusedText f = Focused();
    state.focusedText = f.any();
    state.focusedSelection = (f.line && f.line->hasSelectedText()) || (f.rich && f.rich->textCursor().hasSelection()) ||
                             (f.plain && f.plain->textCursor().hasSelection());
    state.focusedEditable =
        (f.line && !f.line->isReadOnly()) || (f.rich && !f.rich->isReadOnly()) || (f.plain && !f.plain->isReadOnly());
    // A line edit keeps its own undo stack; the two document-based controls ask their document.
    state.focusedUndo = (f.line && f.line->isUndoAvailable()) || (f.rich && f.rich->document()->isUndoAvailable()) ||
                        (f.plain && f.plain->document()->isUndoAvailable());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // The clipboard may have no data, hence the null check before hasText.
    state.clipboardHasText = clip && clip->hasText();

    // The view and toggle states below come from the window's own fields and panes, not from the
    // focus.
    state.statusBarShown = StatusBarVisible();
    state.leftPaneShown = LeftPaneVisible();
    state.fileToolbarShown = Toolbar(QStringLiteral("FileToolBar")).Visible;
    state.viewToolbarShown = Toolbar(QStringLiteral("ViewToolBar")).Visible;
    state.otherToolbarShown = Toolbar(QStringLiteral("OtherToolBar")).Visible;
    state.wordWrap = WordWrap();
    state.fullScreen = fullScreen_;
    state.readBookOpen = readBookOpen_;
    state.attachmentViewStyle = listViewStyle_;
    state.encodingChoice = static_cast<int>(encodingChoice_);
    state.chineseScript = static_cast<int>(chineseScript_);
    return state;
}

}  // namespace qbx
