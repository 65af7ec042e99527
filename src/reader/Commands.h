// Every command of the main window, declared once: name, caption, hint
// ("tool tip|status text"), shortcut, icon, what it runs, and when it is
// enabled, checked and shown. Menus and toolbars are laid out from
// MenuLayout's tables; the window applies DecideCommand to every row when the
// event loop is about to wait.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "EditCommands.h"
#include "text/ChineseScript.h"
#include "text/TextEncoding.h"

namespace qbx {

class MainWindow;

// Runs work that the event loop started (a click, a key): an error ends in
// the error report, and the commands' states follow what the work changed.
using CommandRunner = std::function<void(const std::function<void()>&)>;

// What the enabled, checked and shown states depend on, read from the window
// in one go.
struct CommandState {
    bool documentOpen = false;
    bool rescued = false;   // the document was opened by a rescue read
    int selectedNodes = 0;  // selected tree rows; 0 when there is no current node
    int contentLength = 0;  // the article's characters
    int contentSelection = 0;
    int selectedAttachments = 0;
    bool webPageAvailable = false;  // the node has an attachment the web view can take
    bool webViewShown = false;
    // The focused text control, for the standard edit commands.
    FocusedTextState focused;
    // The window's layout.
    bool statusBarShown = true;
    bool leftPaneShown = true;
    bool fileToolbarShown = true;
    bool viewToolbarShown = true;
    bool otherToolbarShown = true;
    bool wordWrap = true;
    bool fullScreen = false;
    bool readBookOpen = false;
    int attachmentViewStyle = 0;  // large icons, small icons, list, details
    EncodingChoice encodingChoice = EncodingChoice::Auto;
    ChineseScript chineseScript = ChineseScript::Stored;
    int theme = 0;                   // the reading theme chosen: light, sepia, dark, the system's
    int language = 1;                // the interface: 0 English, 1 simplified, 2 traditional Chinese
    unsigned bookmarkSlotsHeld = 0;  // bit n: slot n + 1 holds a node
    bool contentFocused = false;     // the article's text view has the focus
    bool canGoBack = false;          // the reading history has an article before or after this one
    bool canGoForward = false;
};

struct CommandStatus {
    bool enabled = true;
    std::optional<bool> checked;  // nothing: not checkable
    bool visible = true;
};

struct Command {
    const char* name;      // the action's object name, which the language files address
    const char* caption;   // UTF-8
    const char* hint;      // UTF-8, "tool tip|status text"
    const char* shortcut;  // QKeySequence text, or ""
    const char* icon;      // freedesktop icon name
    void (*run)(MainWindow& window);
    bool (*enabledWhen)(const CommandState& state);
    bool (*checkedWhen)(const CommandState& state) = nullptr;  // set: a checkable command
    int group = 0;  // checkable commands of one group (above 0) are exclusive
    bool (*visibleWhen)(const CommandState& state) = nullptr;
};

// A numbered run of like items — the bookmark slots, the recent files — in
// one row: the item's position (0 first) goes to what it runs and to its states.
struct CommandRange {
    const char* menu;  // the menu the items are made in
    int count;
    QString (*name)(int position);  // the object name the language files address
    QString (*caption)(int position);
    QString (*shortcut)(int position);  // nullptr: none
    void (*run)(MainWindow& window, int position);
    bool (*enabledWhen)(const CommandState& state);
    bool (*checkedWhen)(const CommandState& state, int position) = nullptr;
};

const std::vector<Command>& Commands();
const std::vector<CommandRange>& CommandRanges();
const Command* FindCommand(const char* name);

// What the states depend on, read from the window's parts.
CommandState ReadCommandState(const MainWindow& window);

// The one rule for every command's states.
CommandStatus DecideCommand(const Command& command, const CommandState& state);

}  // namespace qbx
