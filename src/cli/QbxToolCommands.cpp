#include "QbxToolCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "Json.h"
#include "TerminalText.h"
#include "Thumbnail.h"
#include "convert/ConversionError.h"
#include "convert/Converter.h"
#include "document/BodyStream.h"
#include "document/BookOffset.h"
#include "document/DocumentSession.h"
#include "document/QbxCatalog.h"
#include "document/QbxError.h"
#include "document/QbxSearch.h"
#include "document/QbxText.h"
#include "document/RescueRead.h"
#include "document/RescuedParts.h"
#include "settings/ReadingStore.h"
#include "text/BodyText.h"
#include "text/BranchExport.h"
#include "text/Cp936.h"
#include "text/RecycleBinName.h"
#include "text/TextSearch.h"

namespace qbx {
namespace {

// The titles a rescue read makes where the document gives none, in the
// language the locale starts in, as the recycle bin's name is chosen.
std::optional<std::string> RescueMadeTitle(const QbxCatalog& c, int index) {
    const bool chinese = StartsInChinese(QLocale::system());
    if (index == c.RecoveredTop) return chinese ? "恢复的文章" : "Recovered articles";
    if (!c.IsUntitled(index)) return std::nullopt;
    const std::string at = std::to_string(c.Nodes[static_cast<size_t>(index)].NodePos);
    return chinese ? "位置 " + at + " 处的文章" : "Article at position " + at;
}

std::string DateJson(double ole) {
    const std::string iso = OleDateToIso(ole);
    return iso.empty() ? "null" : JsonString(iso);
}

std::string DateText(double ole) {
    std::string iso = OleDateToIso(ole);
    if (iso.empty()) return "-";
    iso[10] = ' ';
    return iso;
}

int ParseIndex(const std::string& text, const char* what) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > INT32_MAX || errno != 0)
        throw UsageError(std::string(what) + " must be a number from 0, not \"" + text + "\"");
    return static_cast<int>(v);
}

// An open document with its catalog, as every command but `info` needs it.
struct OpenDoc {
    std::unique_ptr<DocumentSession> session;
    const QbxDocument& doc() const { return session->Document(); }
    const QbxCatalog& catalog() const { return session->Catalog(); }
    ChineseScript script = ChineseScript::Stored;
    TextEncoding encoding() const { return session->Encoding(); }
    std::string Utf8(std::string_view text) const { return DocumentTextToUtf8(encoding(), text); }
    // A title or property as the window shows it, in the chosen script.
    std::string Shown(std::string_view text) const {
        if (script == ChineseScript::Stored) return Utf8(text);
        return ConvertScript(script, QString::fromStdString(Utf8(text))).toStdString();
    }
};

// Where the document starts in `path`, refusing what is no regular file.
int64_t DocumentOffset(const ToolOptions& o, const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) ThrowIo("cannot open the document", path, errno);
    if (S_ISDIR(st.st_mode)) ThrowIo("cannot open the document", path, EISDIR);
    // A FIFO, device or socket is never waited on.
    if (!S_ISREG(st.st_mode))
        throw QbxError(QbxError::Kind::Io, "cannot open the document \"" + path + "\": not a regular file");
    return o.offset ? *o.offset : DocumentBaseOffset(path);
}

[[noreturn]] void ThrowCannotRead(const OpenResult& result, const std::string& path) {
    if (result.damaged) throw QbxError(QbxError::Kind::Damaged, result.message);
    ThrowIo("cannot open the document", path, result.systemError ? result.systemError : EACCES);
}

// The document whatever its password: `info` shows what its header holds. A
// header that does not fit raises.
std::shared_ptr<const QbxDocument> OpenFile(const ToolOptions& o, const std::string& path) {
    auto doc = QbxDocument::OpenFile(path, DocumentOffset(o, path));
    if (!doc) ThrowIo("cannot open the document", path, errno ? errno : EACCES);
    return doc;
}

// A rescue read in place of the ordinary one: its report goes to standard
// error, and a loss makes the command end with status 4.
DocumentSession::Opening Rescue(const ToolOptions& o, const std::string& path, int64_t offset,
                                const std::optional<std::string>& password) {
    RescueOpening rescued = RescueDocument(path, offset, password);
    if (rescued.result.status == OpenResult::Status::Opened) {
        std::cerr << TerminalText(rescued.report.Text(), true);
        if (o.rescueOutcome && rescued.report.SomethingLost()) o.rescueOutcome->lost = true;
    }
    return {std::move(rescued.result), std::move(rescued.session)};
}

DocumentSession::Opening OpenSession(const ToolOptions& o, const std::string& path, int64_t offset,
                                     const std::optional<std::string>& password = std::nullopt) {
    return o.rescue ? Rescue(o, path, offset, password) : DocumentSession::Open(path, offset, password);
}

// Through the window's own open path: the document password first, then the
// catalog. The password is encoded as the titles are, so their encoding is
// settled first.
OpenDoc OpenWithPassword(const ToolOptions& o, const std::string& path) {
    const int64_t offset = DocumentOffset(o, path);
    DocumentSession::Opening opening = OpenSession(o, path, offset);
    std::optional<TextEncoding> encoding;
    if (opening.result.status == OpenResult::Status::NeedsPassword && o.password) {
        encoding = ResolveEncoding(o.encoding, opening.result.titleSample);
        opening = OpenSession(o, path, offset, Utf8ToDocumentText(*encoding, *o.password));
    }
    switch (opening.result.status) {
    case OpenResult::Status::Opened:
        break;
    case OpenResult::Status::NeedsPassword:
        throw PasswordError("the document has a password: give it with --password");
    case OpenResult::Status::WrongPassword:
        throw PasswordError("wrong document password");
    case OpenResult::Status::CannotRead:
        ThrowCannotRead(opening.result, path);
    }
    DocumentSession& session = *opening.session;
    session.SetEncoding(encoding ? *encoding : ResolveEncoding(o.encoding, session.TitleSample()));
    const bool chinese = StartsInChinese(QLocale::system());
    SetCutMark(session.Document(), session.Encoding(),
               Utf8ToDocumentText(session.Encoding(), chinese ? "【正文在此截断，其余部分已丢失】"
                                                              : "[the text breaks off here: the rest of it was lost]"));
    return {std::move(opening.session), o.script};
}

const CatalogNode& NodeAt(const OpenDoc& d, const std::string& indexText) {
    const int index = ParseIndex(indexText, "INDEX");
    if (index >= d.catalog().Count())
        throw UsageError("there is no node " + indexText + " (the document has " + std::to_string(d.catalog().Count()) +
                         " nodes)");
    return d.catalog().Nodes[static_cast<size_t>(index)];
}

// The recycle bin never asks (the session knows which node that is, as in
// the window); every other node with a password does.
void CheckNodePassword(const ToolOptions& o, const OpenDoc& d, const CatalogNode& node) {
    const std::string stored = d.session->NodePassword(static_cast<int>(&node - d.catalog().Nodes.data()));
    if (stored.empty()) return;
    if (!o.nodePassword) throw PasswordError("the node has a password: give it with --node-password");
    if (Utf8ToDocumentText(d.encoding(), *o.nodePassword) != stored) throw PasswordError("wrong node password");
}

// Whether the node's password stands between the user and its record: the
// window shows such a node's title alone until its password is given.
bool Locked(const ToolOptions& o, const OpenDoc& d, int node) {
    const std::string stored = d.session->NodePassword(node);
    if (stored.empty()) return false;
    return !o.nodePassword || Utf8ToDocumentText(d.encoding(), *o.nodePassword) != stored;
}

void Expect(const ToolOptions& o, size_t count, const char* shape) {
    if (o.args.size() != count) throw UsageError(o.command + " takes " + shape);
}

void Info(const ToolOptions& o, std::ostream& out) {
    Expect(o, 1, "DOC");
    // A rescue asks for the document password as reading the articles does.
    const std::unique_ptr<DocumentSession> rescued = o.rescue ? OpenWithPassword(o, o.args[0]).session : nullptr;
    const std::shared_ptr<const QbxDocument> doc = rescued ? rescued->SharedDocument() : OpenFile(o, o.args[0]);
    const DocumentHeader& h = doc->Header();
    // The node count needs the catalog, which holds no secret of the password.
    const DocumentSession session = rescued ? DocumentSession(doc, rescued->Catalog(), false) : DocumentSession(doc);
    const QbxCatalog& catalog = session.Catalog();
    const TextEncoding encoding = ResolveEncoding(o.encoding, session.TitleSample());
    const std::string author = DocumentTextToUtf8(encoding, doc->AuthorText());
    const std::string encodingName(TextEncodingName(encoding));
    std::vector<int64_t> bookmarks(std::begin(h.Bookmarks), std::end(h.Bookmarks));
    if (o.json) {
        out << JsonObject()
                   .Add("author", author)
                   .Add("has_password", !doc->PasswordText().empty())
                   .AddRaw("build_date", DateJson(h.BuildDate))
                   .AddRaw("edit_date", DateJson(h.EditDate))
                   .Add("catalog_pos", h.CatalogPos)
                   .Add("nodes", catalog.Count())
                   .AddRaw("bookmarks", JsonIntArray(bookmarks))
                   .Add("base_offset", doc->BaseOffset())
                   .Add("encoding", encodingName)
                   .Text()
            << "\n";
        return;
    }
    out << "Author:       " << TerminalText(author) << "\n"
        << "Password:     " << (doc->PasswordText().empty() ? "no" : "yes") << "\n"
        << "Build date:   " << DateText(h.BuildDate) << "\n"
        << "Modify date:  " << DateText(h.EditDate) << "\n"
        << "Catalog at:   " << h.CatalogPos << "\n"
        << "Nodes:        " << catalog.Count() << "\n"
        << "Bookmarks:   ";
    for (int32_t b : h.Bookmarks) out << " " << b;
    out << "\nBase offset:  " << doc->BaseOffset() << "\n"
        << "Encoding:     " << encodingName << "\n";
}

int AttachmentCount(const QbxDocument& doc, int32_t attachPos) {
    return attachPos == 0 ? 0 : static_cast<int>(doc.ReadAttachments(attachPos).size());
}

// Every node in pre-order. A node whose password was not given shows what
// the window shows of it: its place in the tree and its title, nothing of
// its record (properties, body, attachments).
void Tree(const ToolOptions& o, std::ostream& out) {
    Expect(o, 1, "DOC");
    OpenDoc d = OpenWithPassword(o, o.args[0]);
    std::vector<std::string> rows;
    for (int i = 0; i < d.catalog().Count(); ++i) {
        const CatalogNode& n = d.catalog().Nodes[static_cast<size_t>(i)];
        const NodeRecord r = d.doc().ReadNode(n.NodePos);
        const bool hasPassword = d.session->Protected(i);
        const bool locked = hasPassword && Locked(o, d, i);
        const int attachments = locked ? 0 : AttachmentCount(d.doc(), r.AttachPos);
        const std::string title = RescueMadeTitle(d.catalog(), i).value_or(d.Shown(d.catalog().Title(i)));
        if (!o.json) {
            out << std::string(static_cast<size_t>(n.Level) * 2, ' ') << TerminalText(title) << "  [" << i << "]"
                << (d.session->IsRecycleBin(i) ? " (recycle bin)" : "") << (hasPassword ? " (password)" : "");
            if (!locked)
                out << (r.ContentFlag == kContentBody ? "" : " (no body)")
                    << (attachments ? " (" + std::to_string(attachments) + " attachments)" : "");
            out << "\n";
            continue;
        }
        JsonObject row;
        row.Add("index", i)
            .Add("depth", n.Level)
            .Add("parent", n.Parent)
            .Add("title", title)
            .Add("icon", n.IconIndex)
            .Add("pos", n.NodePos)
            .Add("recycle_bin", d.session->IsRecycleBin(i));
        if (!locked)
            row.Add("content_flag", r.ContentFlag)
                .Add("content_format", r.ContentFormat)
                .Add("author", d.Shown(FieldText(r.Author)))
                .Add("keyword", d.Shown(FieldText(r.Keyword)));
        row.Add("has_password", hasPassword);
        if (!locked)
            row.AddRaw("pub_date", DateJson(r.PubDate)).Add("attach_pos", r.AttachPos).Add("attachments", attachments);
        rows.push_back(row.Text());
    }
    if (o.json) out << JsonArray(rows) << "\n";
}

// The record of node INDEX (the command's second argument) when it has a
// body, through the node's password.
std::optional<NodeRecord> BodyRecord(const ToolOptions& o, const OpenDoc& d) {
    const CatalogNode& n = NodeAt(d, o.args[1]);
    CheckNodePassword(o, d, n);
    const NodeRecord record = d.doc().ReadNode(n.NodePos);
    if (record.ContentFlag != kContentBody) return std::nullopt;
    return record;
}

// The decoded body, piece by piece: a body of any size goes out in bounded memory.
void Body(const ToolOptions& o, std::ostream& out) {
    Expect(o, 2, "DOC INDEX");
    const OpenDoc d = OpenWithPassword(o, o.args[0]);
    const auto record = BodyRecord(o, d);
    if (!record) return;
    SetCutMark(d.doc(), TextEncoding::Gb18030, {});  // the stored bytes alone: a cut body gets no mark
    BodyStream stream(d.doc(), *record);
    while (!stream.AtEnd()) {
        const Bytes piece = stream.Next();
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
    }
}

std::vector<AttachmentEntry> NodeAttachments(const ToolOptions& o, OpenDoc& d, const std::string& indexText) {
    const CatalogNode& n = NodeAt(d, indexText);
    CheckNodePassword(o, d, n);
    const NodeRecord record = d.doc().ReadNode(n.NodePos);
    if (record.AttachPos == 0) return {};
    return d.doc().ReadAttachments(record.AttachPos);
}

void Attachments(const ToolOptions& o, std::ostream& out) {
    Expect(o, 2, "DOC INDEX");
    OpenDoc d = OpenWithPassword(o, o.args[0]);
    const std::vector<AttachmentEntry> items = NodeAttachments(o, d, o.args[1]);
    std::vector<std::string> rows;
    for (size_t i = 0; i < items.size(); ++i) {
        const AttachmentEntry& a = items[i];
        if (o.json) {
            rows.push_back(JsonObject()
                               .Add("index", static_cast<int64_t>(i))
                               .Add("name", d.Utf8(a.Name))
                               .Add("size", a.Size)
                               .Add("size_text", a.SizeText)
                               .AddRaw("save_time", DateJson(a.SaveTime))
                               .Add("key", a.Key)
                               .Add("data_pos", a.DataPos)
                               .Text());
            continue;
        }
        char line[128];
        std::snprintf(line, sizeof line, "%4zu  %12s  %-19s  %10u  %10d  ", i, a.SizeText.c_str(),
                      DateText(a.SaveTime).c_str(), a.Key, a.DataPos);
        out << line << TerminalText(d.Utf8(a.Name)) << "\n";
    }
    if (o.json) out << JsonArray(rows) << "\n";
}

void Extract(const ToolOptions& o, std::ostream&) {
    Expect(o, 4, "DOC INDEX ATT FILE");
    OpenDoc d = OpenWithPassword(o, o.args[0]);
    const std::vector<AttachmentEntry> items = NodeAttachments(o, d, o.args[1]);
    const int att = ParseIndex(o.args[2], "ATT");
    if (static_cast<size_t>(att) >= items.size())
        throw UsageError("node " + o.args[1] + " has no attachment " + o.args[2] + " (it has " +
                         std::to_string(items.size()) + ")");
    d.doc().ExtractAttachment(o.args[3], items[static_cast<size_t>(att)]);
}

// The English texts of the window's messages for these two refusals.
constexpr const char* kMustSelectNode = "You must select a node";
constexpr const char* kNodeNeedsChildren = "Selecting node must have children nodes";

void Search(const ToolOptions& o, std::ostream& out) {
    Expect(o, 3, "DOC KIND TEXT");
    const std::string& kind = o.args[1];
    if (kind != "title" && kind != "keyword" && kind != "local" && kind != "full")
        throw UsageError("KIND must be title, keyword, local or full, not \"" + kind + "\"");
    OpenDoc d = OpenWithPassword(o, o.args[0]);
    SearchRequest request;
    request.text = QString::fromStdString(o.args[2]);
    request.recycleBinName = Utf8ToDocumentText(d.encoding(), RecycleBinName().toStdString());
    request.encoding = d.encoding();
    request.kind = kind == "title"     ? SearchKind::Title
                   : kind == "keyword" ? SearchKind::Keyword
                   : kind == "local"   ? SearchKind::Local
                                       : SearchKind::FullText;
    if (kind == "local") {
        if (!o.node) throw Refusal(kMustSelectNode);
        const CatalogNode& node = NodeAt(d, *o.node);
        if (node.FirstChild < 0) throw Refusal(kNodeNeedsChildren);
        const int index = static_cast<int>(&node - d.catalog().Nodes.data());
        request.first = index + 1;
        request.end = d.catalog().SubtreeEnd(index);
    }
    // A hit found only in the other Chinese script is marked: "other script" in
    // a third column, "other_script": true in JSON.
    const std::vector<SearchHit> hits = RunSearch(d.doc(), d.catalog(), request);
    std::vector<std::string> rows;
    for (const SearchHit& hit : hits) {
        const int i = hit.node;
        const std::string title = d.Shown(d.catalog().Title(i));
        if (o.json) {
            JsonObject row;
            row.Add("index", i).Add("title", title);
            if (hit.otherForm) row.Add("other_script", true);
            rows.push_back(row.Text());
        } else
            out << i << "\t" << TerminalText(title) << (hit.otherForm ? "\tother script" : "") << "\n";
    }
    if (o.json) out << JsonArray(rows) << "\n";
}

// The branch below INDEX into DIR/<title>, as the window's export writes it.
void Export(const ToolOptions& o, std::ostream&) {
    Expect(o, 3, "DOC INDEX DIR");
    OpenDoc d = OpenWithPassword(o, o.args[0]);
    const CatalogNode& n = NodeAt(d, o.args[1]);
    const int index = static_cast<int>(&n - d.catalog().Nodes.data());
    if (n.FirstChild < 0) throw Refusal("node " + o.args[1] + " has no children to export");
    const std::string top = o.args[2] + "/" + ExportName(d.catalog().Title(index), d.encoding());
    struct stat st {};
    if (::stat(top.c_str(), &st) == 0)
        throw QbxError(QbxError::Kind::Io, "The directory of exportment has already existed!");
    if (::mkdir(top.c_str(), 0777) != 0) ThrowIo("cannot create the folder", top, errno);
    const std::vector<std::string> failures = ExportBranch(*d.session, index, top);
    // Whatever could not be written is named, and the export does not count as done.
    for (const std::string& why : failures) std::fprintf(stderr, "qbxtool: %s\n", why.c_str());
    if (!failures.empty())
        throw QbxError(QbxError::Kind::Io, std::to_string(failures.size()) + " item(s) of the branch were not written");
}

// The node's displayed text, as the content view shows it, in UTF-8.
void Text(const ToolOptions& o, std::ostream& out) {
    Expect(o, 2, "DOC INDEX");
    const OpenDoc d = OpenWithPassword(o, o.args[0]);
    if (const auto record = BodyRecord(o, d)) {
        const Bytes body = d.doc().ReadBody(*record);
        const QString text = BodyDisplayedText({reinterpret_cast<const char*>(body.data()), body.size()}, d.encoding());
        out << TerminalText(ConvertScript(o.script, text).toStdString(), true);
    }
}

// The whole document as a book; a progress line on a terminal.
void Convert(const ToolOptions& o, std::ostream&) {
    Expect(o, 2, "DOC OUT");
    ConversionRequest request;
    request.target = QString::fromStdString(o.args[1]);
    // A name that is not UTF-8 would come back as another name (its bytes
    // replaced), and the book land there, over whatever has that name.
    if (request.target.toStdString() != o.args[1])
        throw ConversionError::CannotWrite(request.target, QStringLiteral("its name is not valid UTF-8"));
    if (o.format) {
        const auto format = BookFormatNamed(QString::fromStdString(*o.format));
        if (!format) throw UsageError("--format takes txt, html, epub or pdf, not \"" + *o.format + "\"");
        request.format = *format;
    } else {
        const auto format = BookFormatOfPath(request.target);
        if (!format)
            throw UsageError("give --format: \"" + o.args[1] +
                             "\" ends in no known extension (.txt, .epub, .pdf; an HTML site is a folder, made with "
                             "--format html)");
        request.format = *format;
    }
    request.options.includeRecycleBin = o.includeRecycleBin;
    request.options.script = o.script;
    if (o.title) request.options.title = QString::fromStdString(*o.title);
    request.replace = o.force;
    const OpenDoc d = OpenWithPassword(o, o.args[0]);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    const ConversionReport report = ConvertDocument(*d.session, request, [terminal](int done, int total) {
        if (terminal && total >= 200 && (done % 50 == 0 || done == total))
            std::fprintf(stderr, "\rconverting: %d of %d articles", done, total);
        if (terminal && total >= 200 && done == total) std::fputc('\n', stderr);
        return true;
    });
    for (const auto& [node, why] : report.damaged)
        std::fprintf(stderr, "qbxtool: node %d (%s) left out: %s\n", node.node,
                     TerminalText(node.title.toStdString()).c_str(), TerminalText(why.toStdString()).c_str());
    if (!report.damaged.empty()) throw DamagedLeftOut("converted, with damaged articles left out");
}

// The password of a bookmarked article, or nothing when its record cannot be
// read (damaged, or lost to a rescue read): such an article cannot be
// unlocked, and its note stays hidden as the window hides it.
std::optional<std::string> BookmarkedPassword(const OpenDoc& d, int node) {
    const RescuedParts* rescued = d.doc().Rescued();
    try {
        if (rescued && !d.session->IsRecycleBin(node) && rescued->lostRecords.contains(d.session->RecordPosition(node)))
            return std::nullopt;
        return d.session->NodePassword(node);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The lasting bookmarks the reader keeps for the document in the user's data
// folder. A protected article's note shows only with --node-password; a
// password that opens none of the protected articles is refused, as `text`
// refuses it. A store that cannot be read is a failure, not "no bookmarks".
void Bookmarks(const ToolOptions& o, std::ostream& out) {
    Expect(o, 1, "DOC");
    const OpenDoc d = OpenWithPassword(o, o.args[0]);
    ReadingStore store;
    ReadingRecord record;
    if (!store.ReadRecord(ReadingKey(*d.session), record))
        throw QbxError(QbxError::Kind::Io, store.LastError().toStdString());
    enum class Note { Shown, Locked, Unreadable };
    std::vector<std::pair<const StoredBookmark*, Note>> listed;
    bool anyProtected = false, anyOpened = false;
    for (const StoredBookmark& b : record.bookmarks) {
        if (b.article >= d.catalog().Count()) continue;  // kept for another version of the document
        const std::optional<std::string> password = BookmarkedPassword(d, b.article);
        Note note = Note::Shown;
        if (!password) {
            note = Note::Unreadable;
        } else if (!password->empty()) {
            anyProtected = true;
            const bool opens = o.nodePassword && Utf8ToDocumentText(d.encoding(), *o.nodePassword) == *password;
            anyOpened = anyOpened || opens;
            if (!opens) note = Note::Locked;
        }
        listed.emplace_back(&b, b.note.isEmpty() ? Note::Shown : note);
    }
    if (o.nodePassword && anyProtected && !anyOpened) throw PasswordError("wrong node password");
    std::vector<std::string> rows;
    for (const auto& [b, note] : listed) {
        const bool hidden = note != Note::Shown;
        const std::string title = d.Shown(d.catalog().Title(b->article));
        if (!o.json) {
            out << "[" << b->article << "] " << TerminalText(b->name.toStdString());
            if (b->name.toStdString() != title) out << "  (" << TerminalText(title) << ")";
            out << "\n";
            if (note == Note::Locked)
                out << "    (note hidden: give the article's password with --node-password)\n";
            else if (note == Note::Unreadable)
                out << "    (note hidden: the article's record cannot be read)\n";
            else if (!b->note.isEmpty())
                for (const QString& line : b->note.split(u'\n'))  // each line escaped on its own, indented
                    out << "    " << TerminalText(line.toStdString()) << "\n";
            continue;
        }
        JsonObject row;
        row.Add("index", b->article)
            .Add("title", title)
            .Add("name", b->name.toStdString())
            .Add("position", b->position);
        if (hidden)
            row.AddRaw("note", "null");
        else
            row.Add("note", b->note.toStdString());
        row.Add("note_hidden", hidden).Add("added", static_cast<int64_t>(b->added));
        rows.push_back(row.Text());
    }
    if (o.json) out << JsonArray(rows) << "\n";
}

}  // namespace

void RunToolCommand(const ToolOptions& o, std::ostream& out) {
    static const std::map<std::string, std::function<void(const ToolOptions&, std::ostream&)>> commands = {
        {"info", Info},       {"tree", Tree},       {"body", Body},           {"attachments", Attachments},
        {"extract", Extract}, {"search", Search},   {"text", Text},           {"export", Export},
        {"convert", Convert}, {"library", Library}, {"thumbnail", Thumbnail}, {"bookmarks", Bookmarks},
    };
    const auto it = commands.find(o.command);
    if (it == commands.end()) throw UsageError("unknown command \"" + o.command + "\"");
    if (o.rescue && o.command == "library") throw UsageError("--rescue reads one document, not the library");
    ToolOptions run = o;
    RescueOutcome outcome;
    run.rescueOutcome = &outcome;
    it->second(run, out);
    if (outcome.lost) {
        out.flush();
        throw DamagedLeftOut("rescued what survives; the report above says what was lost");
    }
}

}  // namespace qbx
