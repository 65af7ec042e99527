// The standard edit commands, which act on whichever text control has the
// focus (the search box, the content view, a line of the properties page),
// and what their enabled states depend on.
#pragma once

namespace qbx {

enum class EditOperation { Copy, Cut, Paste, SelectAll, Undo };

void RunEditOperation(EditOperation operation);

struct FocusedTextState {
    bool text = false;  // a text control has the focus
    bool selection = false;
    bool editable = false;
    bool undo = false;
    bool clipboardHasText = false;
};

FocusedTextState FocusedText();

}  // namespace qbx
