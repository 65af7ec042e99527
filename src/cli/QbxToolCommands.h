// The commands of qbxtool, reading through the same open path, catalog and
// search as the window.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/ChineseScript.h"
#include "text/TextEncoding.h"

namespace qbx {

enum ToolExit { kExitDone = 0, kExitUsage = 1, kExitUnreadable = 2, kExitPassword = 3, kExitDamagedLeftOut = 4 };

// Whether a rescue read lost something; set while a command runs.
struct RescueOutcome {
    bool lost = false;
};

struct ToolOptions {
    bool json = false;
    bool rescue = false;  // read what survives of a damaged document
    RescueOutcome* rescueOutcome = nullptr;
    std::optional<int64_t> offset;                      // nothing: found from the file
    std::optional<std::string> password, nodePassword;  // UTF-8 as typed
    std::optional<std::string> node;                    // --node INDEX of a local search
    EncodingChoice encoding = EncodingChoice::Auto;     // how the document's text reads
    ChineseScript script = ChineseScript::Stored;       // the script titles and text are shown in
    std::optional<std::string> format;                  // convert: txt, html, epub
    bool includeRecycleBin = false;                     // convert
    std::optional<std::string> title;                   // convert: the book's title
    bool force = false;                                 // convert: replace an existing target
    std::optional<std::string> index;                   // library: the index file
    std::optional<int> limit;                           // library search: at most this many hits
    bool refresh = true;                                // library search: changed documents indexed first
    std::string command;
    std::vector<std::string> args;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A request the command refuses, ending with the usage status but without the usage text.
struct Refusal : UsageError {
    using UsageError::UsageError;
};
struct PasswordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The command did its work but left damaged articles out (named on standard error).
struct DamagedLeftOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs one command; raises UsageError, PasswordError or QbxError.
void RunToolCommand(const ToolOptions& options, std::ostream& out);

// `library index DIR...` and `library search TEXT`.
void Library(const ToolOptions& options, std::ostream& out);

}  // namespace qbx
