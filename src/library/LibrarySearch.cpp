// A search of the library: the index gives the articles holding the query's
// pairs of characters, and each is read from its document to check the
// match, count it and show it.
#include <QFileInfo>
#include <algorithm>

#include "LibraryFiles.h"
#include "LibraryIndex.h"
#include "LibraryPairs.h"
#include "LibraryReading.h"
#include "Sqlite.h"
#include "document/QbxError.h"
#include "text/CodePageText.h"
#include "text/ScriptFold.h"

namespace qbx {

namespace {

constexpr int kSnippetLength = 80;

// Newlines and tabs read as spaces in one line of plain text.
QString OneLine(QString s) {
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u' ';
    return s;
}

qsizetype CodePoints(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s[i].isLowSurrogate()) ++n;
    return n;
}

// At most 80 characters of `source` around the match of `query` at `pos`.
void MakeSnippet(const QString& source, qsizetype pos, const QString& query, LibraryHit& hit) {
    const qsizetype length = query.size();
    hit.otherScript = QStringView(source).mid(pos, length).compare(query, Qt::CaseInsensitive) != 0;
    const qsizetype shown = std::min<qsizetype>(length, kSnippetLength);
    qsizetype from = std::max<qsizetype>(0, pos - (kSnippetLength - shown) / 2);
    const qsizetype to = std::min<qsizetype>(source.size(), from + kSnippetLength);
    from = std::max<qsizetype>(0, std::min(from, to - kSnippetLength));
    qsizetype start = from, end = to;
    if (start > 0 && source[start].isLowSurrogate()) ++start;  // whole characters only
    if (end < source.size() && source[end].isLowSurrogate()) --end;
    hit.snippet = OneLine(source.mid(start, end - start));
    hit.matchStart = int(CodePoints(QStringView(source).mid(start, pos - start)));
    hit.matchLength = int(CodePoints(QStringView(source).mid(pos, std::min(pos + length, end) - pos)));
}

// FoldScript(text), the first plane's characters looked up in a table made
// once: a candidate's whole text is folded to check it, and looking each
// character up in OpenCC's table took a third of a query's time.
QString FoldedScript(QStringView text) {
    static const std::vector<char16_t> firstPlane = [] {
        std::vector<char16_t> table(0x10000);
        for (size_t c = 0; c < table.size(); ++c) {
            const char16_t unit = char16_t(c);
            table[c] = FoldScript(QStringView(&unit, 1)).at(0).unicode();
        }
        return table;
    }();
    QString out = text.toString();
    char16_t* s = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (QChar::isHighSurrogate(s[i]) && i + 1 < out.size() && QChar::isLowSurrogate(s[i + 1])) {
            const QString pair = FoldScript(QStringView(s + i, 2));
            s[i] = pair[0].unicode();
            s[i + 1] = pair[1].unicode();
            ++i;
            continue;
        }
        s[i] = firstPlane[s[i]];
    }
    return out;
}

// An article the index found: where it is, and the document as indexed.
struct Candidate {
    qint64 document;
    QString path;
    int node;
    QString title;
    bool hasText;
    qint64 size, mtime;
    TextEncoding encoding;
};

// In the order of their documents and nodes.
std::vector<Candidate> Candidates(sqlite3* db, const QString& text) {
    Statement s(db,
                "SELECT d.id, d.path, a.node, a.title, a.has_text, d.size, d.mtime, d.encoding FROM articles a "
                "JOIN documents d ON d.id = a.document WHERE a.id = ?1");
    std::vector<Candidate> found;
    for (const qint64 id : CandidateArticles(db, text)) {
        s.Bind(1, id);
        if (s.Step())
            found.push_back({s.Int(0), s.Text(1), int(s.Int(2)), s.Text(3), s.Int(4) != 0, s.Int(5), s.Int(6),
                             TextEncoding(s.Int(7))});
        s.Reset();
    }
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.document != b.document ? a.document < b.document : a.node < b.node;
    });
    return found;
}

// Whether the document on disk is the one the index read.
bool AsIndexed(const Candidate& c) {
    const QFileInfo info(c.path);
    return info.isFile() && info.size() == c.size && ModifiedMs(info) == c.mtime;
}

struct Ranked {
    LibraryHit hit;
    bool inTitle;
    int count;
};

// The article's title and text as the index read them; false when the
// document no longer has it open to everyone.
bool ReadArticle(const DocumentSession& session, const Candidate& c, QString& title, QString& text) {
    const QbxCatalog& catalog = session.Catalog();
    if (c.node < 0 || c.node >= catalog.Count() || session.IsRecycleBin(c.node)) return false;
    NodeRecord record;
    try {
        if (session.Protected(c.node)) return false;
        record = session.Document().ReadNode(session.RecordPosition(c.node));
    } catch (const std::exception&) {
        return false;
    }
    title = DecodeDocumentText(session.Encoding(), catalog.Title(c.node));
    if (c.hasText) {
        try {
            text = ArticleText(session, record);
        } catch (const std::exception&) {
            text.clear();  // read when it was indexed, and not now: its title is left
        }
    }
    return true;
}

}  // namespace

std::vector<LibraryHit> LibraryIndex::Search(const QString& text, int limit, Changed changed,
                                             const std::function<bool()>& keepGoing) {
    auto stopped = [&keepGoing] { return keepGoing && !keepGoing(); };
    if (text.isEmpty()) return {};
    std::vector<Candidate> found = Candidates(db_, text);
    if (changed == Changed::ReadAgain) {
        // A document changed since it was indexed is read again first (one
        // deleted is removed); one whose folder is gone is kept as it is.
        QStringList stale;
        for (size_t i = 0; i < found.size(); ++i)
            if ((i == 0 || found[i].document != found[i - 1].document) && !AsIndexed(found[i]) &&
                (QFileInfo::exists(found[i].path) || !FolderGone(found[i].path)))
                stale << found[i].path;
        for (const QString& path : stale) {
            if (stopped()) return {};
            Refresh(path);
        }
        if (!stale.isEmpty()) found = Candidates(db_, text);
    }

    std::vector<Ranked> ranked;
    for (size_t i = 0; i < found.size() && !stopped();) {
        // Each document is opened once: as it was indexed, or, when it
        // changed since and was not read again, as it is now (its hits are
        // then checked against its present text, which the index may not
        // know all of). The index's word alone stands only for a document
        // that cannot be read as it was indexed, or whose folder is gone.
        const Candidate& head = found[i];
        std::unique_ptr<DocumentSession> session;
        bool unchecked = false;
        const bool asIndexed = AsIndexed(head);
        if (asIndexed || QFileInfo(head.path).isFile()) {
            LibraryOpening opening = OpenForLibrary(head.path, true);
            if (opening.result == LibraryOpening::Result::Opened || opening.result == LibraryOpening::Result::Rescued)
                session = std::move(opening.session);
            if (session)
                session->SetEncoding(asIndexed
                                         ? head.encoding
                                         : ResolveEncoding(EncodingOf ? EncodingOf(head.path) : EncodingChoice::Auto,
                                                           session->TitleSample()));
            unchecked = asIndexed && !session;
        } else {
            unchecked = FolderGone(head.path);
        }
        const qint64 document = head.document;
        for (; i < found.size() && found[i].document == document; ++i) {
            const Candidate& c = found[i];
            Ranked r{{c.path, c.node, c.title, {}, 0, 0}, false, 0};
            if (!session) {
                if (!unchecked) continue;  // gone, or no longer readable as it was
                // Not readable as it was indexed: the index's word for it.
                const qsizetype inTitle = FindInEitherScript(c.title, text);
                r.inTitle = inTitle >= 0;
                if (r.inTitle) MakeSnippet(c.title, inTitle, text, r.hit);
                ranked.push_back(std::move(r));
                continue;
            }
            QString title, body;
            if (!ReadArticle(*session, c, title, body)) continue;
            // The pairs were all there; is the text, in either script?
            const QString foldedBody = FoldedScript(body);
            const qsizetype inTitle = FindInEitherScript(title, text);
            const qsizetype inBody = FindInEitherScript(body, foldedBody, text, 0);
            if (inTitle < 0 && inBody < 0) continue;
            r.hit.title = title;
            r.inTitle = inTitle >= 0;
            for (qsizetype at = inBody; at >= 0 && r.count < 100;
                 at = FindInEitherScript(body, foldedBody, text, at + 1))
                ++r.count;
            if (inBody >= 0)
                MakeSnippet(body, inBody, text, r.hit);
            else
                MakeSnippet(title, inTitle, text, r.hit);
            ranked.push_back(std::move(r));
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.inTitle != b.inTitle) return a.inTitle;
        if (a.count != b.count) return a.count > b.count;
        if (a.hit.document != b.hit.document) return a.hit.document < b.hit.document;
        return a.hit.index < b.hit.index;
    });
    std::vector<LibraryHit> hits;
    for (Ranked& r : ranked) {
        if (limit >= 0 && int(hits.size()) >= limit) break;
        hits.push_back(std::move(r.hit));
    }
    return hits;
}

}  // namespace qbx
