// qbxtool library: the index of every document under the user's folders.
#include <unistd.h>

#include <QFileInfo>
#include <cstdio>

#include "Json.h"
#include "QbxToolCommands.h"
#include "TerminalText.h"
#include "document/QbxError.h"
#include "library/LibraryIndex.h"

namespace qbx {

namespace {

// --index overrides the default place of the index file.
QString IndexPath(const ToolOptions& o) {
    return o.index ? QString::fromStdString(*o.index) : LibraryIndex::DefaultPath();
}

// Every state other than Password and Damaged reads as "indexed".
const char* StateWord(LibraryDocument::State s) {
    return s == LibraryDocument::State::Password  ? "password"
           : s == LibraryDocument::State::Damaged ? "damaged"
                                                  : "indexed";
}

// args[0] is the word "index", so the folders start at args[1]. A path that is not a folder fails
// before the index is opened.
void Index(const ToolOptions& o, std::ostream& out) {
    if (o.args.size() < 2) throw UsageError("library index needs DIR...");
    QStringList folders;
    for (size_t i = 1; i < o.args.size(); ++i) {
        const QFileInfo folder(QString::fromStdString(o.args[i]));
        if (!folder.isDir()) throw QbxError(QbxError::Kind::Io, "no such folder: " + o.args[i]);
        // Stored in canonical form, with links and dots resolved, because the prefix test below
        // compares these strings with the document paths.
        folders << folder.canonicalFilePath();
    }
    LibraryIndex index(IndexPath(o));
    // Progress is written only when standard error is a terminal and there are at least 20
    // documents. "\r" keeps redrawing one line, and a newline ends it at the last document. The
    // callback returns true on every call.
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    const IndexSummary summary = index.Update(folders, [terminal](const IndexProgress& p) {
        if (terminal && p.total >= 20) {
            std::fprintf(stderr, "\rindexing: %d of %d documents", p.done, p.total);
            if (p.done == p.total) std::fputc('\n', stderr);
        }
        return true;
    });
    // What the index now knows under these folders.
    std::vector<std::string> rows;
    for (const LibraryDocument& d : index.Documents()) {
        const bool under =
            std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return d.path.startsWith(f + u'/'); });
        if (!under) continue;
        // JSON lists every document under the folders. Plain text lists only rescued and not
        // indexed ones, and the counts go to standard error.
        if (o.json) {
            rows.push_back(JsonObject()
                               .Add("document", d.path.toStdString())
                               .Add("state", d.rescued ? "rescued" : StateWord(d.state))
                               .Add("reason", d.reason.toStdString())
                               .Add("articles", int64_t{d.articles})
                               .Add("rescued", d.rescued)
                               .Text());
        } else if (d.rescued) {
            // The reason starts with "rescued:" itself.
            out << TerminalText(d.reason.toStdString()) << "\t" << TerminalText(d.path.toStdString()) << "\n";
        } else if (d.state != LibraryDocument::State::Indexed) {
            out << "not indexed: " << StateWord(d.state)
                << (d.reason.isEmpty() ? std::string() : " (" + TerminalText(d.reason.toStdString()) + ")") << "\t"
                << TerminalText(d.path.toStdString()) << "\n";
        }
    }
    if (o.json) {
        out << JsonArray(rows) << "\n";
    } else {
        std::fprintf(
            stderr, "%d indexed (%d of them rescued), %d unchanged, %d removed, %d with a password, %d damaged\n",
            summary.indexed, summary.rescued, summary.unchanged, summary.removed, summary.passwords, summary.damaged);
    }
}

void Search(const ToolOptions& o, std::ostream& out) {
    // args[0] is "search", so the text must be exactly one further argument; text with spaces has
    // to be quoted.
    if (o.args.size() != 2) throw UsageError("library search needs TEXT (one argument)");
    const QString path = IndexPath(o);
    // Checked before a LibraryIndex is built on the path, so a mistyped --index is reported as
    // missing.
    if (!QFileInfo(path).isFile())
        throw QbxError(QbxError::Kind::Io,
                       "no library index at \"" + path.toStdString() + "\" (run qbxtool library index DIR first)");
    LibraryIndex index(path);
    // Never an answer from stale text: what changed since it was indexed is
    // read again (a document whose folder is gone is kept as it was). Left
    // as it is, a changed document's hits are checked against its present
    // text, and the user is told that its new text is not searched.
    if (o.refresh) {
        index.RefreshChanged();
    } else {
        int changed = 0;
        // Counts documents that still exist but whose entry is not current. A document whose file
        // is gone is not counted; the bool adds as 0 or 1.
        for (const LibraryDocument& d : index.Documents())
            changed += QFileInfo(d.path).isFile() && !index.IsCurrent(d.path);
        if (changed > 0)
            std::fprintf(stderr,
                         "documents changed since they were indexed: %d; what the index finds in them is checked "
                         "against them as they are now, but their new text is not searched (leave out "
                         "--no-refresh to index them again)\n",
                         changed);
    }
    // -1 is passed when --limit is absent. How changed documents are treated follows the same
    // --no-refresh choice as above.
    const std::vector<LibraryHit> hits =
        index.Search(QString::fromStdString(o.args[1]), o.limit ? *o.limit : -1,
                     o.refresh ? LibraryIndex::Changed::ReadAgain : LibraryIndex::Changed::AsIndexed);
    std::vector<std::string> rows;
    for (const LibraryHit& h : hits) {
        // A match in the other script is said, as `search` says it.
        if (o.json) {
            JsonObject row;
            row.Add("document", h.document.toStdString())
                .Add("index", int64_t{h.index})
                .Add("title", h.title.toStdString())
                .Add("snippet", h.snippet.toStdString())
                .Add("match_start", int64_t{h.matchStart})
                .Add("match_length", int64_t{h.matchLength});
            // other_script appears only when true, so consumers must treat a missing key as false.
            if (h.otherScript) row.Add("other_script", true);
            rows.push_back(row.Text());
        } else {
            out << TerminalText(h.document.toStdString()) << "\t" << h.index << "\t"
                << TerminalText(h.title.toStdString()) << "\t" << TerminalText(h.snippet.toStdString())
                << (h.otherScript ? "\tother script" : "") << "\n";
        }
    }
    if (o.json) out << JsonArray(rows) << "\n";
}

}  // namespace

void Library(const ToolOptions& o, std::ostream& out) {
    // With no arguments, what is empty, and the error quotes "".
    const std::string what = o.args.empty() ? std::string() : o.args[0];
    if (what == "index") return Index(o, out);
    if (what == "search") return Search(o, out);
    throw UsageError("library takes index or search, not \"" + what + "\"");
}

}  // namespace qbx
