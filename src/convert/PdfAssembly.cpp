/*
 * Merges the PDF files that Qt's writer left for each lane into one book. LaneFile reads a lane's
 * trailer and cross-reference table to find its objects, catalog, information and page tree.
 * AssemblePdf reserves a book number for each lane object and copies the object through Renumbered
 * so its references use the book's numbers. It substitutes replaced streams and adds a page
 * number, with its font, to every page after the first. It then writes the page tree in the book's
 * order, the outline, the catalog and the information, and BookFile::Finish builds the
 * cross-reference table from the offsets that Begin recorded.
 */
#include "PdfAssembly.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BookWriter.h"
#include "ConversionError.h"

namespace qbx {

namespace {

bool IsSpace(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
// The nonzero test matters because strchr also finds the terminating NUL, which would make '\0' a
// delimiter.
bool IsDelimiter(char c) { return c && std::strchr("()<>[]{}/%", c); }

// `text` from `at` with each reference "N G R" renumbered by `map` (a
// reference it has no number for becomes null), up to the keyword "stream"
// or "endobj", whose place is left in `end` (the text's end without one).
template <typename Map>
QByteArray Renumbered(QByteArrayView text, qsizetype at, const Map& map, qsizetype* end) {
    const char* p = text.data();
    const qsizetype size = text.size();
    QByteArray out;
    // `copied` marks how far `text` has gone into `out`: bytes between it and a rewritten
    // reference are appended unchanged.
    qsizetype copied = at, i = at;
    *end = size;
    // The last two tokens, and whether each was a whole number.
    struct Token {
        qsizetype start = 0;
        bool whole = false;
        long value = 0;
    } before, last;
    // Shifts `last` into `before`, so the pair "N G" is at hand when an "R" follows.
    auto push = [&](qsizetype start, bool whole = false, long value = 0) {
        before = last;
        last = {start, whole, value};
    };
    while (i < size) {
        const char c = p[i];
        const qsizetype start = i;
        if (IsSpace(c)) {
            ++i;
        } else if (c == '%') {  // a comment runs to the line's end
            while (i < size && p[i] != '\n' && p[i] != '\r') ++i;
        } else if (c == '(') {  // a string: nested brackets, escapes
            // The opening '(' makes depth 1, and a backslash skips the next byte. For "(a(b)c)"
            // depth goes 1, 2, 1, 0, and the scan ends after the last ')'. An unclosed string runs
            // to the text's end.
            for (int depth = 0; i < size; ++i) {
                if (p[i] == '\\') {
                    ++i;
                } else if (p[i] == '(') {
                    ++depth;
                } else if (p[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
            push(start);
        } else if ((c == '<' || c == '>') && i + 1 < size && p[i + 1] == c) {
            i += 2;
            push(start);
        } else if (c == '<') {  // a hex string
            while (i < size && p[i] != '>') ++i;
            // When the '>' is missing, i stays at the end instead of going past it.
            i = std::min(i + 1, size);
            push(start);
        } else if (c == '/') {
            for (++i; i < size && !IsSpace(p[i]) && !IsDelimiter(p[i]);) ++i;
            push(start);
        } else if (IsDelimiter(c)) {
            ++i;
            push(start);
        } else {
            while (i < size && !IsSpace(p[i]) && !IsDelimiter(p[i])) ++i;
            const QByteArrayView token(p + start, i - start);
            // Stopping here keeps stream data from being scanned as tokens, and `end` tells the
            // caller where to copy the raw bytes from.
            if (token == "stream" || token == "endobj") {
                *end = start;
                break;
            }
            // For "5 0 R" with map(5) = 12, the bytes up to "5" are copied and "12 0 R" is
            // written. The generation is always written as 0, and a map result of 0 gives "null".
            // Clearing both tokens keeps a later "R" from reusing them.
            if (token == "R" && before.whole && last.whole) {
                out.append(p + copied, before.start - copied);
                const int to = map(before.value);
                out += to > 0 ? QByteArray::number(to) + " 0 R" : QByteArray("null");
                copied = i;
                before = last = {};
                continue;
            }
            // Only all-digit tokens count, so "-1", "1.5" or a name are never read as reference
            // numbers.
            bool whole = !token.empty();
            for (const char d : token) whole = whole && d >= '0' && d <= '9';
            // Tokens of ten or more digits get -1, so toLong cannot overflow, and map(-1) turns
            // such a reference into null.
            push(start, whole, whole && token.size() < 10 ? token.toLong() : -1);
        }
    }
    out.append(p + copied, *end - copied);
    return out;
}

// A lane's file as Qt's writer leaves it: objects one after another, a
// cross-reference table, a trailer naming the catalog and the information.
class LaneFile {
public:
    // The offset after "startxref" is searched for in the last 64 bytes only.
    LaneFile(const QString& path, const QString& to) : file_(path), to_(to) {
        if (!file_.open(QIODevice::ReadOnly)) throw ConversionError::CannotWrite(to_, file_);
        const qint64 size = file_.size();
        file_.seek(std::max<qint64>(0, size - 64));
        const QByteArray tail = file_.read(64);
        const qsizetype mark = tail.lastIndexOf("startxref");
        if (mark < 0) Fail();
        // The text after the keyword's 9 bytes, up to the first line end, is the table's offset.
        xref_ = tail.mid(mark + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
        if (xref_ <= 0 || xref_ >= size) Fail();
        file_.seek(xref_);
        const QByteArray table = file_.read(size - xref_);
        const QList<QByteArray> tokens = table.simplified().split(' ');
        qsizetype t = 0;
        if (tokens.value(t++) != "xref") Fail();
        // Each subsection is "first count" followed by three tokens per entry. For "0 3", objects
        // 0, 1 and 2 are read, and only in-use ("n") entries are kept.
        while (t + 1 < tokens.size() && tokens[t] != "trailer") {
            const int first = tokens[t].toInt(), count = tokens[t + 1].toInt();
            t += 2;
            for (int n = first; n < first + count && t + 2 < tokens.size(); ++n, t += 3)
                if (tokens[t + 2] == "n") objects_.push_back({tokens[t].toLongLong(), n});
        }
        // Sorting by offset lets Object(i) end each object where the next one begins.
        std::sort(objects_.begin(), objects_.end());
        const QByteArray trailer = table.mid(table.indexOf("trailer"));
        root_ = Reference(trailer, "/Root");
        info_ = Reference(trailer, "/Info");
        // The page tree is found through the catalog. If the root is not listed, IndexOf returns
        // the list's size and Object fails.
        pages_ = Reference(Object(IndexOf(root_)), "/Pages");
        if (objects_.empty() || root_ <= 0 || pages_ <= 0) Fail();
        // Highest sizes the number map that AssemblePdf builds.
        for (const auto& [offset, number] : objects_) highest_ = std::max(highest_, number);
    }

    // The objects in the file's order, as (offset, number).
    const std::vector<std::pair<qint64, int>>& Objects() const { return objects_; }
    int Highest() const { return highest_; }
    int Root() const { return root_; }
    int Info() const { return info_; }
    int Pages() const { return pages_; }

    // The bytes of the `i`th object, from its "N G obj" to the next object.
    QByteArray Object(size_t i) {
        if (i >= objects_.size()) Fail();
        // The last object ends where the cross-reference table begins.
        const qint64 from = objects_[i].first, to = i + 1 < objects_.size() ? objects_[i + 1].first : xref_;
        if (to <= from || !file_.seek(from)) Fail();
        QByteArray bytes = file_.read(to - from);
        // A short read means the table points past the real data.
        if (bytes.size() != to - from) Fail();
        return bytes;
    }

    [[noreturn]] void Fail() const {
        throw ConversionError::CannotWrite(to_, QStringLiteral("a page file is damaged: ") + file_.fileName());
    }

private:
    size_t IndexOf(int number) const {
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].second == number) return i;
        return objects_.size();
    }
    // The object number `key` refers to in `text` ("/Root 2 0 R"); 0 when none.
    static int Reference(const QByteArray& text, const char* key) {
        const qsizetype at = text.indexOf(key);
        if (at < 0) return 0;
        // The 40 bytes after the key are split into words. "/Root 2 0 R>>" gives "2", "0", "R>>",
        // so startsWith accepts a reference that runs into ">>".
        const QList<QByteArray> words = text.mid(at + qsizetype(std::strlen(key)), 40).simplified().split(' ');
        return words.size() >= 3 && words[2].startsWith('R') ? words[0].toInt() : 0;
    }

    QFile file_;
    QString to_;
    qint64 xref_ = 0;
    std::vector<std::pair<qint64, int>> objects_;
    int root_ = 0, info_ = 0, pages_ = 0, highest_ = 0;
};

// A text string: UTF-16 with its byte order mark, in hex.
QByteArray TextString(const QString& text) {
    QByteArray out = "<FEFF";
    // Each UTF-16 unit becomes four uppercase hex digits: "A" gives <FEFF0041>. Surrogate pairs
    // pass through as two units.
    for (const QChar unit : text) out += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

QByteArray Ref(int number) { return QByteArray::number(number) + " 0 R"; }

class BookFile {
public:
    explicit BookFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ConversionError::CannotWrite(path, file_);
        // The header is followed by a comment line of non-ASCII bytes.
        Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }
    // Object numbers start at 1, and number n's offset lives at offsets_[n - 1]. It stays -1 until
    // Begin writes the object.
    int Reserve() {
        offsets_.push_back(-1);
        return int(offsets_.size());
    }
    void Begin(int number) {
        offsets_[size_t(number - 1)] = file_.pos();
        Write(QByteArray::number(number) + " 0 obj\n");
    }
    void Add(int number, const QByteArray& body) {
        Begin(number);
        Write(body + "\nendobj\n");
    }
    void AddStream(int number, const QByteArray& data, const QByteArray& keys = {}) {
        Begin(number);
        // `keys` goes inside the dictionary after /Length, e.g. " /Filter /FlateDecode".
        Write("<< /Length " + QByteArray::number(data.size()) + keys + " >>\nstream\n");
        Write(data);
        Write("\nendstream\nendobj\n");
    }
    void Write(QByteArrayView bytes) {
        if (file_.write(bytes.data(), bytes.size()) != bytes.size())
            throw ConversionError::CannotWrite(file_.fileName(), file_);
    }
    // The cross-reference table and trailer; every reserved object must be written.
    void Finish(int root, int info) {
        const qint64 xref = file_.pos();
        // One subsection from 0 holds the free entry for object 0 and then one entry per reserved
        // object, so /Size is their count plus one.
        QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(offsets_.size()) + 1) + "\n0000000000 65535 f \n";
        for (const qint64 offset : offsets_) {
            char entry[32];
            // Each entry is a 10-digit offset, a 5-digit generation and "n" ending in space and
            // newline, 20 bytes in all. An unwritten offset (-1) is written as 0.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(std::max<qint64>(offset, 0)));
            table += entry;
        }
        table += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets_.size()) + 1) + " /Root " + Ref(root) +
                 " /Info " + Ref(info) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        Write(table);
        // Flush and close errors are checked so a full disk fails the conversion instead of
        // leaving a truncated book.
        if (!file_.flush()) throw ConversionError::CannotWrite(file_.fileName(), file_);
        file_.close();
        if (file_.error() != QFileDevice::NoError) throw ConversionError::CannotWrite(file_.fileName(), file_);
    }

private:
    QFile file_;
    std::vector<qint64> offsets_;
};

// "/Contents 10 0 R" in a page with the saved state and its number around it.
QByteArray WithNumber(const QByteArray& page, int save, int number) {
    // With save = 5 and a number stream of 40, "/Contents 10 0 R" becomes "/Contents [5 0 R 10 0 R
    // 40 0 R]".
    const qsizetype at = page.indexOf("/Contents");
    if (at < 0) return page;
    const qsizetype r = page.indexOf(" R", at);
    // The words between "/Contents" and " R" must be one number and a generation. An array such as
    // "[10 0" fails toInt, so the page is left as it is.
    const QList<QByteArray> words = page.mid(at + 9, r - at - 9).simplified().split(' ');
    bool one = false;
    if (r >= 0 && words.size() == 2) words[0].toInt(&one);
    if (!one) return page;  // not one stream: left unnumbered
    return page.left(at) + "/Contents [" + Ref(save) + ' ' + words[0] + " 0 R " + Ref(number) + ']' + page.mid(r + 2);
}

// The page number's font beside the page's own.
QByteArray WithNumberFont(const QByteArray& resources, int font) {
    const qsizetype at = resources.indexOf("/Font");
    // The entry goes first in the inline font dictionary after "/Font". Without one, the resources
    // are returned unchanged.
    const qsizetype open = at < 0 ? -1 : resources.indexOf("<<", at);
    if (open < 0) return resources;
    return resources.left(open + 2) + "\n/QbxPageNumber " + Ref(font) + resources.mid(open + 2);
}

QByteArray NumberContent(const QRectF& box, int number) {
    const QByteArray text = QByteArray::number(number);
    // For page 123 the width is 0.556 × 9 × 3 ≈ 15 points, centred on the box. y is the box's top
    // plus 20 mm (56.7 points) plus 9.
    const double size = 9, width = 0.556 * size * double(text.size());  // Helvetica's digits
    // The band is the 24 points above the 20 mm margin at the foot.
    const double x = box.center().x() - width / 2, y = box.top() + 20 / 25.4 * 72 + 9;
    char content[160];
    // The leading Q ends the shared "q" stream's state, which the page drew inside, and q … Q
    // keeps the number's own state from leaking.
    std::snprintf(content, sizeof content, "Q q BT /QbxPageNumber %g Tf 0.4 g %.2f %.2f Td (%s) Tj ET Q", size, x, y,
                  text.constData());
    return content;
}

}  // namespace

void AssemblePdf(const std::vector<PdfLaneParts>& lanes, const std::vector<PdfBookPage>& pages,
                 const std::vector<PdfOutlineEntry>& outline, const PdfBookMeta& meta, const QString& to) {
    BookFile book(to);
    // On a fresh file these are objects 1 to 5, so lane objects are numbered after them.
    const int catalog = book.Reserve(), tree = book.Reserve(), info = book.Reserve(), font = book.Reserve(),
              save = book.Reserve();
    // Helvetica is a standard Type 1 font, so no font file is embedded.
    book.Add(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // The page's own drawing leaves its coordinates changed: it goes inside
    // q ... Q, the q a stream all pages share.
    book.AddStream(save, "q");

    std::vector<PdfBookPage> order = pages;
    // With no pages, lane 0's first page stands in, so the page tree is never empty.
    if (order.empty()) order.push_back({0, 0});  // a book has a page
    // Each lane's page objects by their number in the book.
    std::vector<std::map<int, int>> pageAt(lanes.size());
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
        LaneFile file(lanes[lane].path, to);
        // An entry of 0 means the object is not carried over: the lane's catalog and information,
        // which the book writes itself, and numbers not in use.
        std::vector<int> map(size_t(file.Highest()) + 1, 0);  // the lane's object numbers -> the book's
        for (const auto& [offset, number] : file.Objects())
            if (number != file.Root() && number != file.Info() && number != file.Pages())
                map[size_t(number)] = book.Reserve();
        // The lane's page tree maps to the book's tree, so each page's /Parent points at the
        // book's tree.
        map[size_t(file.Pages())] = tree;
        // Out-of-range numbers, including the -1 from Renumbered, map to 0 and become null.
        const auto mapped = [&](long n) { return n >= 0 && size_t(n) < map.size() ? map[size_t(n)] : 0; };
        // The pages this lane gives the book, in the book's order, numbered after the first.
        std::map<int, int> numbers;  // page object -> the page's number in the book
        std::map<int, const PdfLanePage*> numbered;
        std::map<int, bool> resources;
        // Place i in the book's order is page number i + 1, and the first place gets no number. A
        // lane page at order[2] is numbered 3.
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i].lane != int(lane)) continue;
            const std::vector<PdfLanePage>& own = lanes[lane].pages;
            if (order[i].page < 0 || size_t(order[i].page) >= own.size()) file.Fail();
            const PdfLanePage& page = own[size_t(order[i].page)];
            if (i > 0) {
                numbers[page.object] = int(i) + 1;
                numbered[page.object] = &page;
                // A page without a separate resources object (0) keeps its resources inline, so
                // the page object itself gets the font.
                resources[page.resources ? page.resources : page.object] = true;
            }
        }
        std::map<int, int> numberStreams;  // page object -> its number's stream
        for (const auto& [page, n] : numbers) numberStreams[page] = book.Reserve();
        for (size_t i = 0; i < file.Objects().size(); ++i) {
            const int number = file.Objects()[i].second;
            const int target = mapped(number);
            // The lane's catalog and information, and its page tree, are never copied.
            if (target <= 0 || target == tree) continue;
            if (const auto replaced = lanes[lane].streams.find(number); replaced != lanes[lane].streams.end()) {
                // qCompress puts a 4-byte length before zlib's data, and dropping it leaves a
                // stream that FlateDecode reads.
                const QByteArray deflated = qCompress(replaced->second).mid(4);  // zlib's stream without Qt's size
                book.AddStream(target, deflated, " /Filter /FlateDecode");
                continue;
            }
            const QByteArray object = file.Object(i);
            // The header "N G obj" is dropped because Begin writes one with the book's number.
            const qsizetype body = object.indexOf("obj");
            if (body < 0) file.Fail();
            qsizetype end = 0;
            QByteArray text = Renumbered(object, body + 3, mapped, &end);
            if (resources.count(number)) text = WithNumberFont(text, font);
            if (const auto n = numberStreams.find(number); n != numberStreams.end())
                text = WithNumber(text, save, n->second);
            book.Begin(target);
            book.Write(text);
            // When Renumbered stopped at "stream", the rest of the original object, with its data
            // and closing keywords, is copied byte for byte. Otherwise it stopped at "endobj",
            // which is written anew.
            if (object.mid(end, 6) == "stream")
                book.Write(QByteArrayView(object).sliced(end));
            else
                book.Write("endobj\n");
        }
        for (const auto& [page, stream] : numberStreams)
            book.AddStream(stream, NumberContent(numbered[page]->box, numbers[page]));
        // pageAt lets the page tree find each page's book number by its object number in the lane.
        for (const PdfLanePage& page : lanes[lane].pages) pageAt[lane][page.object] = mapped(page.object);
    }
    std::vector<int> kids;
    // Kids follow the book's order. Entries naming an unknown lane or page are skipped here.
    for (const PdfBookPage& page : order) {
        if (page.lane < 0 || size_t(page.lane) >= lanes.size()) continue;
        const auto& own = lanes[size_t(page.lane)].pages;
        if (page.page >= 0 && size_t(page.page) < own.size())
            kids.push_back(pageAt[size_t(page.lane)][own[size_t(page.page)].object]);
    }
    if (kids.empty()) throw ConversionError::CannotWrite(to, QStringLiteral("the book has no pages"));

    // The outline: one entry per heading, nested by depth, each leading to its page.
    const int outlines = book.Reserve();
    std::vector<int> items;
    for (size_t i = 0; i < outline.size(); ++i) items.push_back(book.Reserve());
    struct Item {
        int parent = 0, prev = 0, next = 0, first = 0, last = 0, count = 0;
    };
    std::map<int, Item> tied;  // by object
    // The top of `open` is the parent that the next entry is added to, starting with the outline's
    // root.
    std::vector<int> open{outlines};
    // The entry becomes its parent's last child: it is linked after the previous last child, and
    // the parent's count grows by one. A branch is pushed so the entries after it nest under it
    // until the closing callback pops it.
    const auto add = [&](size_t i, bool branch) {
        const int item = items[i], parent = open.back();
        Item& p = tied[parent];
        tied[item].parent = parent;
        if (p.last) {
            tied[p.last].next = item;
            tied[item].prev = p.last;
        } else {
            p.first = item;
        }
        p.last = item;
        ++p.count;
        if (branch) open.push_back(item);
    };
    WalkContents(
        outline.size(), [&](size_t i) { return outline[i].depth; }, add, [&] { open.pop_back(); });
    // /First, /Last and /Count appear only on entries that have children, and /Count is the number
    // of direct children.
    const auto links = [&](const Item& t) {
        QByteArray keys;
        if (t.first)
            keys += " /First " + Ref(t.first) + " /Last " + Ref(t.last) + " /Count " + QByteArray::number(t.count);
        if (t.prev) keys += " /Prev " + Ref(t.prev);
        if (t.next) keys += " /Next " + Ref(t.next);
        return keys;
    };
    book.Add(outlines, "<< /Type /Outlines" + links(tied[outlines]) + " >>");
    for (size_t i = 0; i < outline.size(); ++i) {
        // An outline page past the end goes to the last kid: page 7 with 5 kids leads to kid 4.
        const int page = std::clamp(outline[i].page, 0, int(kids.size()) - 1);
        book.Add(items[i], "<< /Title " + TextString(outline[i].title) + " /Parent " + Ref(tied[items[i]].parent) +
                               " /Dest [" + Ref(kids[size_t(page)]) + " /Fit]" + links(tied[items[i]]) + " >>");
    }

    QByteArray list;
    for (const int kid : kids) list += Ref(kid) + ' ';
    // The page tree is written last among the page objects, once every kid's book number is known.
    book.Add(tree, "<< /Type /Pages /Kids [" + list + "] /Count " + QByteArray::number(qsizetype(kids.size())) + " >>");
    book.Add(catalog, "<< /Type /Catalog /Pages " + Ref(tree) + " /Outlines " + Ref(outlines) +
                          " /PageMode /UseOutlines /Lang " + TextString(meta.language) + " >>");
    QByteArray about = "<< /Title " + TextString(meta.title) + " /Creator " + TextString(QStringLiteral("Quirebox"));
    if (!meta.author.isEmpty()) about += " /Author " + TextString(meta.author);
    book.Add(info, about + " >>");
    // Every reserved number has been written by now, as Finish requires.
    book.Finish(catalog, info);
}

}  // namespace qbx
