// qbxtool: the command-line companion of the reader. It prints what a document
// holds, extracts bodies and attachments, and runs the byte searches.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/InterruptCleanup.h"
#include "QbxToolCommands.h"
#include "TerminalText.h"
#include "Thumbnail.h"
#include "document/QbxError.h"
#include "text/TextShaping.h"

namespace {

// The help text: printed alone by --help, and after the message of every usage error.
constexpr const char* kUsage =
    "usage: qbxtool [--json] [--rescue] [--offset N|auto] [--password PW] [--node-password PW]\n"
    "               [--encoding auto|gb18030|big5|utf-8|shift_jis]\n"
    "               [--script stored|simplified|traditional] COMMAND ARGS\n"
    "  info DOC                     the header\n"
    "  tree DOC                     every node in pre-order\n"
    "  body DOC INDEX               the node's decoded body bytes to standard output\n"
    "  attachments DOC INDEX        the node's attachment list\n"
    "  extract DOC INDEX ATT FILE   write attachment ATT (0-based) of node INDEX to FILE\n"
    "  text DOC INDEX               the node's displayed text (UTF-8, \\n line ends)\n"
    "  export DOC INDEX DIR         the branch below INDEX into DIR/<title>, as the window exports it\n"
    "  search DOC KIND TEXT         KIND is title, keyword, full, or local with --node INDEX\n"
    "  convert DOC OUT              the whole document as a book: [--format txt|html|epub|pdf] (else by\n"
    "                               OUT's extension), [--include-recycle-bin], [--force] to replace OUT,\n"
    "                               [--title TEXT] (else the one top article's title or the file name)\n"
    "  library index DIR...         index the documents under the folders (new and changed ones;\n"
    "                               gone ones are removed) into [--index FILE] (default\n"
    "                               $XDG_CACHE_HOME/quirebox/library.sqlite)\n"
    "  library search TEXT          every indexed article holding TEXT, best first: [--index FILE]\n"
    "                               [--limit N]; with --json document, index, title, snippet,\n"
    "                               match_start and match_length. Documents changed since they were\n"
    "                               indexed are indexed again first, unless --no-refresh\n"
    "  bookmarks DOC                the bookmarks the reader keeps for DOC (name, note); a protected\n"
    "                               article's note only with --node-password\n"
    "  thumbnail DOC OUT SIZE       a PNG of the first page, at most SIZE pixels high, for file managers\n"
    "INDEX is the node's absolute index (its catalog line). Exit status: 0 done, 1 usage,\n"
    "2 the document cannot be read (or OUT not written), 3 a password is missing or wrong,\n"
    "4 converted with damaged articles left out, or --rescue lost something. --rescue reads what\n"
    "survives of a damaged document (articles found by their records; a report on standard error).\n"
    "--encoding says how the document's text reads; auto (the default) tells Big5 and UTF-8\n"
    "documents from GB18030 ones.\n"
    "--script shows tree, text and search in simplified or traditional Chinese; a search\n"
    "then finds the text in either script.\n";

// A whole number from 0 to `most`; anything else is `error`.
int64_t ParseCount(const std::string& text, int64_t most, const std::string& error) {
    // strtoll leaves `end` after the last digit it read, so "12x" stops at 'x' and is refused. The
    // explicit empty check is needed because for "" `end` already points at the terminating '\0'.
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > most) throw qbx::UsageError(error);
    return v;
}

// Options may stand anywhere; the other arguments are the command and its own.
qbx::ToolOptions ParseArguments(int argc, char** argv) {
    // Options and plain words may be mixed in any order. Each option is handled where it stands,
    // and the plain words are collected in order for the command.
    qbx::ToolOptions o;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument as this option's value and advances `i`, so the loop does not
        // read it again. The value is not checked for a leading "--": "--password --json" makes
        // "--json" the password.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw qbx::UsageError(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--json") {
            o.json = true;
        } else if (a == "--rescue") {
            o.rescue = true;
        } else if (a == "--offset") {
            const std::string v = value();
            // "auto" leaves the offset empty, to be found by the reader. Anything else must be a
            // whole byte count from 0 up.
            o.offset =
                v == "auto"
                    ? std::nullopt
                    : std::optional<int64_t>(ParseCount(v, INT64_MAX, "--offset takes a byte count or \"auto\""));
        } else if (a == "--password") {
            o.password = value();
        } else if (a == "--node-password") {
            o.nodePassword = value();
        } else if (a == "--node") {
            o.node = value();
        } else if (a == "--encoding") {
            const std::string v = value();
            // An unknown encoding name gives no choice and becomes a usage error that quotes the
            // name given.
            const auto choice = qbx::EncodingChoiceNamed(v);
            if (!choice)
                throw qbx::UsageError("--encoding takes auto, gb18030, big5, utf-8 or shift_jis, not \"" + v + "\"");
            o.encoding = *choice;
        } else if (a == "--format") {
            o.format = value();
        } else if (a == "--title") {
            o.title = value();
        } else if (a == "--include-recycle-bin") {
            o.includeRecycleBin = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--index") {
            o.index = value();
        } else if (a == "--no-refresh") {
            o.refresh = false;
        } else if (a == "--limit") {
            const std::string v = value();
            // The bound INT32_MAX keeps the cast to int from overflowing. For example, "--limit
            // 20" gives 20, and "--limit -1" is refused.
            o.limit = int(ParseCount(v, INT32_MAX, "--limit takes a number of hits, not \"" + v + "\""));
        } else if (a == "--script") {
            const std::string v = value();
            const auto script = qbx::ChineseScriptNamed(v);
            if (!script) throw qbx::UsageError("--script takes stored, simplified or traditional, not \"" + v + "\"");
            o.script = *script;
        } else if (a == "--help") {
            // Help ends the run at once with the success status, even if later arguments are
            // wrong. An error in an earlier argument has already been thrown by then.
            std::cout << kUsage;
            std::exit(qbx::kExitDone);
        } else if (a.starts_with("--")) {
            throw qbx::UsageError("unknown option " + std::string(a));
        } else {
            words.emplace_back(a);
        }
    }
    // The first plain word is the command and the rest are its arguments. For example, "qbxtool
    // --json info a.qbx" gives the command "info" and the args {"a.qbx"}.
    if (words.empty()) throw qbx::UsageError("no command given");
    o.command = words.front();
    o.args.assign(words.begin() + 1, words.end());
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    // C++ streams are no longer kept in step with C stdio, which speeds up large outputs such as
    // body dumps to standard output.
    std::ios::sync_with_stdio(false);
    try {
        const qbx::ToolOptions options = ParseArguments(argc, argv);
        // Books lay out text and read pictures: that takes fonts, which take
        // a GUI application (off screen, nothing is shown).
        std::unique_ptr<QGuiApplication> app;
        qbx::KeepShapingLanguageNeutral();  // a book's glyph forms are its language's
        // The thumbnail bounds are set before the GUI application is made, so its start-up counts
        // against them too.
        if (options.command == "thumbnail") qbx::BoundThumbnailWork();
        if (options.command == "convert") qbx::RemoveTemporariesOnInterrupt();
        if (options.command == "convert" || options.command == "thumbnail") {
            // The platform is only forced to offscreen when none is set, so a platform chosen in
            // the environment is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
        qbx::RunToolCommand(options, std::cout);
        std::cout.flush();
        // A write failure on standard output, such as a closed pipe or a full disk, shows only
        // after the flush. It ends with status 2, like an unwritten OUT.
        return std::cout ? qbx::kExitDone : qbx::kExitUnreadable;
    } catch (const qbx::Refusal& e) {
        std::cerr << "qbxtool: " << qbx::TerminalText(e.what()) << "\n";
        return qbx::kExitUsage;
    } catch (const qbx::UsageError& e) {
        // Only a usage error repeats the usage text after its message.
        std::cerr << "qbxtool: " << qbx::TerminalText(e.what()) << "\n" << kUsage;
        return qbx::kExitUsage;
    } catch (const qbx::DamagedLeftOut& e) {
        std::cerr << "qbxtool: " << qbx::TerminalText(e.what()) << "\n";
        return qbx::kExitDamagedLeftOut;
    } catch (const qbx::PasswordError& e) {
        std::cerr << "qbxtool: " << qbx::TerminalText(e.what()) << "\n";
        return qbx::kExitPassword;
    } catch (const qbx::QbxError& e) {
        std::cerr << "qbxtool: " << qbx::TerminalText(e.what()) << "\n";
        return qbx::kExitUnreadable;
    } catch (const std::exception& e) {
        std::cerr << "qbxtool: " << qbx::TerminalText(e.what()) << "\n";
        return qbx::kExitUnreadable;
    }
}
