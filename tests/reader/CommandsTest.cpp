// The rule that decides every command's enabled, checked and shown state,
// checked on plain states without a window.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "reader/Commands.h"

namespace qbx {
namespace {

// The window with nothing open: a value-initialised CommandState, so each row built from it
// differs only where the rule under test reads.
CommandState NoDocument() { return {}; }

// The usual baseline of an open document, with one node selected and an article 100 long. A row's
// change then sets only what it tests; for example, contentSelection = 100 equals contentLength,
// which makes the "everything selected" row for SelAllAction.
CommandState WithDocument(const std::function<void(CommandState&)>& change = {}) {
    CommandState s;
    s.documentOpen = true;
    s.selectedNodes = 1;
    s.contentLength = 100;
    // The change runs after the baseline so that it can override it, as selectedNodes = 2 and 0 do
    // in the print and export rows. An empty function leaves the baseline as it is.
    if (change) change(s);
    return s;
}

// One row of the table: a label printed when the row fails, the input state, the command's name
// and the status expected for it.
struct Case {
    const char* what;
    CommandState state;
    const char* command;
    bool enabled;
    // nullopt expects the decided status to carry no checked value at all, which is not the same
    // as an unchecked false.
    std::optional<bool> checked = std::nullopt;
    // Most rows expect a shown command. Only the attachment-open and view-style rows set this
    // false.
    bool visible = true;
};

TEST(CommandsTest, StatesFollowTheWindow) {
    const Case cases[] = {
        {"open needs no document", NoDocument(), "OpenAction", true},
        {"the favourite's shortcut works without a document", NoDocument(), "MyLoveAction", true},
        {"close needs a document", NoDocument(), "CloseAction", false},
        {"close with one", WithDocument(), "CloseAction", true},
        {"the rescue report needs a rescued document", WithDocument(), "RescueReportAction", false},
        {"the rescue report of a rescued one", WithDocument([](auto& s) { s.rescued = true; }), "RescueReportAction",
         true},
        {"read-book mode needs a document", NoDocument(), "SliderAction", false, false},
        {"read-book mode is checked while open", WithDocument([](auto& s) { s.readBookOpen = true; }), "SliderAction",
         true, true},
        {"print: one node", WithDocument(), "PrintAction", true},
        {"print: two nodes", WithDocument([](auto& s) { s.selectedNodes = 2; }), "PrintAction", false},
        {"export: no current node", WithDocument([](auto& s) { s.selectedNodes = 0; }), "ExportAction", false},
        {"export without a document, even with a stale selection",
         [] {
             // A selected node with documentOpen left unset. Export must still be disabled, so the
             // rule cannot go by selectedNodes alone.
             CommandState s;
             s.selectedNodes = 1;
             return s;
         }(),
         "ExportAction", false},
        {"copy: nothing selected", WithDocument(), "CopyAction", false},
        {"copy: a selection", WithDocument([](auto& s) { s.contentSelection = 5; }), "CopyAction", true},
        {"select all: part selected", WithDocument([](auto& s) { s.contentSelection = 5; }), "SelAllAction", true},
        {"select all: everything selected", WithDocument([](auto& s) { s.contentSelection = 100; }), "SelAllAction",
         false},
        {"select all: an empty article", WithDocument([](auto& s) { s.contentLength = 0; }), "SelAllAction", false},
        {"web view: nothing to show", WithDocument(), "HtmlViewAction", false, false},
        {"web view: a page, shown", WithDocument([](auto& s) { s.webPageAvailable = s.webViewShown = true; }),
         "HtmlViewAction", true, true},
        {"attachment property: one selected", WithDocument([](auto& s) { s.selectedAttachments = 1; }),
         "PropertyAttachmentAction", true, std::nullopt, true},
        {"attachment property: two selected", WithDocument([](auto& s) { s.selectedAttachments = 2; }),
         "PropertyAttachmentAction", false, std::nullopt, true},
        {"attachment open: hidden without a selection", WithDocument(), "OpenAttachmentAction", true, std::nullopt,
         false},
        {"view style: shown without a selection", WithDocument(), "BigIconAction", true, true, true},
        {"view style: hidden with a selection", WithDocument([](auto& s) { s.selectedAttachments = 1; }),
         "DetailAction", true, false, false},
        {"view style: the details style checked", WithDocument([](auto& s) { s.attachmentViewStyle = 3; }),
         "DetailAction", true, true, true},
        {"status bar check follows the bar", WithDocument([](auto& s) { s.statusBarShown = false; }), "StatusAction",
         true, false},
        {"left pane check", NoDocument(), "TitleAction", true, true},
        {"a toolbar hidden some other way", WithDocument([](auto& s) { s.viewToolbarShown = false; }), "ViewToolAction",
         true, false},
        {"word wrap off", WithDocument([](auto& s) { s.wordWrap = false; }), "WordWrapAction", true, false},
        {"full screen", NoDocument(), "FullScreen", true, false},
        {"edit copy: focus without selection", WithDocument([](auto& s) { s.focused.text = true; }), "EditCopy", false},
        {"edit cut: a read-only selection", WithDocument([](auto& s) { s.focused.text = s.focused.selection = true; }),
         "EditCut", false},
        {"edit cut: an editable selection",
         WithDocument([](auto& s) { s.focused.text = s.focused.selection = s.focused.editable = true; }), "EditCut",
         true},
        {"edit paste: an empty clipboard", WithDocument([](auto& s) { s.focused.text = s.focused.editable = true; }),
         "EditPaste", false},
        {"edit paste: text on the clipboard",
         WithDocument([](auto& s) { s.focused.text = s.focused.editable = s.focused.clipboardHasText = true; }),
         "EditPaste", true},
        {"edit select all works without a document when a text box has the focus",
         [] {
             // Only a focused text box and no document. EditSelectAll must still be enabled, so
             // that edit command does not wait on documentOpen.
             CommandState s;
             s.focused.text = true;
             return s;
         }(),
         "EditSelectAll", true},
        {"edit undo: nothing to undo", WithDocument([](auto& s) { s.focused.text = s.focused.editable = true; }),
         "EditUndo", false},
    };
    // Each row looks its command up by name, decides it against the row's state and compares all
    // three parts, printing the row's label on a mismatch.
    for (const Case& c : cases) {
        const Command* command = FindCommand(c.command);
        // A name that finds no command ends the whole test here, and the rows after it are not
        // checked.
        ASSERT_NE(command, nullptr) << c.command;
        // The decision reads only the command and the plain state, so no window or widgets are
        // needed.
        const CommandStatus status = DecideCommand(*command, c.state);
        EXPECT_EQ(status.enabled, c.enabled) << c.what;
        EXPECT_EQ(status.checked, c.checked) << c.what;
        EXPECT_EQ(status.visible, c.visible) << c.what;
    }
}

// Every row can run and decide; names are unique (the language files address them).
TEST(CommandsTest, EveryRowIsComplete) {
    // Collects every command name. insert reports false in .second for a name already seen, which
    // flags a duplicate.
    std::set<std::string> names;
    for (const Command& c : Commands()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_NE(c.run, nullptr) << c.name;
        EXPECT_NE(c.enabledWhen, nullptr) << c.name;
        // A command with a group number above zero must have a checkedWhen rule. Group 0 asks for
        // none, and such a command may still have one.
        if (c.group > 0) {
            EXPECT_NE(c.checkedWhen, nullptr) << c.name << ": a group's commands are checkable";
        }
    }
}

}  // namespace
}  // namespace qbx
