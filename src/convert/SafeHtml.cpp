/*
 * Turns an HTML page into a restricted XHTML fragment. libxml2's HTML parser reads the page
 * forgivingly, then Writer walks the tree from body (or the root), asking RuleFor whether each
 * element is dropped with its content, opened up, or written under an allowed name. A Context
 * passed down each call says what the enclosing element's content model permits, so misplaced
 * blocks, rows or loose text are flattened or left out rather than written. Link and picture
 * targets go through SafeHref, which passes web links, refuses other schemes and fragments, and
 * hands relative ones to the caller's PageLinks.
 */
#include "SafeHtml.h"

#include <libxml/HTMLparser.h>

#include <QSet>
#include <memory>

#include "XhtmlWriter.h"

namespace qbx {

namespace {

// Drop loses the element and its content; Unwrap keeps only its content; the others say where in
// the content model the element may stand.
enum class Kind { Drop, Unwrap, Block, Phrasing, Inline, List, Item, Table, Section, Row, Cell, Void };

// One element's handling; for Drop and Unwrap `as` stays null, since no tag is written for them.
struct Rule {
    Kind kind;
    const char* as = nullptr;  // written under another name
};

// What each element becomes; unknown ones are opened up (their content stays).
Rule RuleFor(const QString& name) {
    // Built once, on the first call; the language makes the initialization of a function-local
    // static thread-safe.
    static const QHash<QString, Rule> rules = [] {
        QHash<QString, Rule> r;
        for (const char* n :
             {"script", "style", "iframe",   "frame",  "frameset", "object", "applet", "noscript", "param",
              "form",   "input", "button",   "select", "textarea", "link",   "meta",   "head",     "title",
              "svg",    "math",  "template", "audio",  "video",    "canvas", "base",   "map",      "area"})
            r.insert(QLatin1String(n), {Kind::Drop});
        // Empty elements the parser may take for open ones: the rest of the
        // page would be their content. Browsers show it, and so does a book.
        for (const char* n : {"embed", "bgsound"}) r.insert(QLatin1String(n), {Kind::Unwrap});
        // All of these become div except blockquote, which keeps its name: "section" gives {Block,
        // "div"}.
        for (const char* n : {"div", "blockquote", "center", "section", "article", "nav", "header", "footer", "main",
                              "aside", "figure", "figcaption", "address"})
            r.insert(QLatin1String(n), {Kind::Block, std::strcmp(n, "blockquote") == 0 ? "blockquote" : "div"});
        // `as` points at the string literal itself, which lives for the whole program, so the
        // pointer in the table stays valid.
        for (const char* n : {"p", "h1", "h2", "h3", "h4", "h5", "h6", "pre"})
            r.insert(QLatin1String(n), {Kind::Phrasing, n});
        for (const char* n : {"b", "strong", "i", "em", "u", "s", "del", "ins", "sub", "sup", "small", "code", "q",
                              "cite", "abbr", "span"})
            r.insert(QLatin1String(n), {Kind::Inline, n});
        // Old presentational tags are kept as the nearest allowed one: strike as s, big and font
        // as a plain span.
        r.insert(QStringLiteral("strike"), {Kind::Inline, "s"});
        r.insert(QStringLiteral("big"), {Kind::Inline, "span"});
        r.insert(QStringLiteral("font"), {Kind::Inline, "span"});
        r.insert(QStringLiteral("a"), {Kind::Inline, "a"});
        r.insert(QStringLiteral("ul"), {Kind::List, "ul"});
        r.insert(QStringLiteral("ol"), {Kind::List, "ol"});
        r.insert(QStringLiteral("li"), {Kind::Item, "li"});
        r.insert(QStringLiteral("table"), {Kind::Table, "table"});
        for (const char* n : {"thead", "tbody", "tfoot"}) r.insert(QLatin1String(n), {Kind::Section, n});
        r.insert(QStringLiteral("tr"), {Kind::Row, "tr"});
        r.insert(QStringLiteral("td"), {Kind::Cell, "td"});
        r.insert(QStringLiteral("th"), {Kind::Cell, "th"});
        r.insert(QStringLiteral("br"), {Kind::Void, "br"});
        r.insert(QStringLiteral("hr"), {Kind::Void, "hr"});
        r.insert(QStringLiteral("img"), {Kind::Void, "img"});
        return r;
    }();
    // The name is lower-cased first, so "DIV" finds the div rule; anything unlisted, custom
    // elements included, is opened up.
    return rules.value(name.toLower(), Rule{Kind::Unwrap});
}

// Where the writer is: what the XHTML content model allows next.
enum class Context { Flow, Phrasing, List, Table, Section, Row };

// The attribute's value, trimmed, or empty when absent; libxml2's copy is freed before returning.
QString Attr(xmlNode* node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s.trimmed();
}

// At most five digit characters, so a value is never empty, signed or fractional and stays far
// below int's range.
bool Digits(const QString& s) {
    if (s.isEmpty() || s.size() > 5) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// Tables deeper than this many levels inside one another are opened up.
constexpr int kMostNestedTables = 4;

// Appends the sanitized fragment to `out`; `link_` is a reference, so the PageLinks must outlive
// the writer.
class Writer {
public:
    explicit Writer(const PageLinks& link) : link_(link) {}

    void Children(xmlNode* parent, Context where, bool inLink) {
        for (xmlNode* n = parent->children; n; n = n->next) Node(n, where, inLink);
    }

    // <tag attributes>, the children in `inside`, </tag>.
    void Element(const QString& tag, xmlNode* n, Context inside, bool inLink, const QString& attributes = {}) {
        // `attributes` must already be escaped and begin with a space, as the cell code builds
        // them.
        out += u'<' + tag + attributes + u'>';
        Children(n, inside, inLink);
        out += QStringLiteral("</") + tag + u'>';
    }

    QString out;

private:
    // Text outside those contexts is escaped for XML.
    void Text(const QString& text, Context where) {
        // Tables and lists hold no loose text in XHTML.
        if (where == Context::List || where == Context::Table || where == Context::Section || where == Context::Row)
            return;
        out += XmlEscaped(text);
    }

    QString SafeHref(const QString& href, bool picture) const {
        if (const QString web = WebLinkOf(href); !web.isEmpty())
            return picture ? QString() : web;                                           // no remote pictures
        if (href.contains(u':') || href.startsWith(u'#') || href.isEmpty()) return {};  // javascript:, file:, ...
        return link_ ? link_(href, picture) : QString();
    }

    void Node(xmlNode* n, Context where, bool inLink) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            Text(QString::fromUtf8(reinterpret_cast<const char*>(n->content)), where);
            return;
        }
        // Comments, processing instructions and other non-element nodes are skipped.
        if (n->type != XML_ELEMENT_NODE) return;
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        const Rule rule = RuleFor(name);
        // Used below: a paragraph or heading opened up inside phrasing gets a line break so its
        // text does not run into what came before.
        const bool phrasing = where == Context::Phrasing;
        switch (rule.kind) {
        case Kind::Drop:
            return;
        case Kind::Unwrap:
            return Children(n, where, inLink);
        case Kind::Void:
            return Void(n, rule.as, where);
        case Kind::Inline: {
            // Inside lists and tables only the children go through, and there their loose text is
            // dropped by Text.
            if (where != Context::Flow && where != Context::Phrasing) return Children(n, where, inLink);
            QString open = QLatin1String(rule.as);
            if (std::strcmp(rule.as, "a") == 0) {
                // Inside a link no anchor is written, so anchors never nest; the inner one's text
                // stays.
                const QString href = inLink ? QString() : SafeHref(Attr(n, "href"), false);
                if (href.isEmpty()) return Children(n, where, inLink);  // no link, its text stays
                open = QStringLiteral("a href=\"%1\"").arg(XmlEscaped(href));
                inLink = true;
            }
            out += u'<' + open + u'>';
            // Flow becomes Phrasing, so a block inside an inline element is flattened rather than
            // written.
            Children(n, where == Context::Flow ? Context::Phrasing : where, inLink);
            out += QStringLiteral("</%1>").arg(QLatin1String(rule.as));
            return;
        }
        case Kind::Block:
        case Kind::Phrasing:
            if (where != Context::Flow) {
                if (phrasing && rule.kind != Kind::Block) out += QStringLiteral("<br/>");
                return Children(n, where, inLink);  // opened up where it may not stand
            }
            return Element(QLatin1String(rule.as), n, rule.kind == Kind::Block ? Context::Flow : Context::Phrasing,
                           inLink);
        case Kind::List:
            if (where != Context::Flow) return Children(n, where, inLink);
            return Element(QLatin1String(rule.as), n, Context::List, inLink);
        case Kind::Item:
            // An li outside any list becomes a paragraph; in other contexts only its children go
            // through.
            if (where == Context::List) return Element(QStringLiteral("li"), n, Context::Flow, inLink);
            if (where == Context::Flow) return Element(QStringLiteral("p"), n, Context::Phrasing, inLink);
            return Children(n, where, inLink);
        case Kind::Table: {
            if (where != Context::Flow) return Children(n, where, inLink);
            // Tables nested deeper are opened up: their cells' content stays,
            // and a page of a few hundred bytes cannot make a layout whose
            // time doubles with each level.
            if (tables_ >= kMostNestedTables) return Children(n, Context::Flow, inLink);
            // The count is restored after the table, so sibling tables each start from the same
            // depth.
            ++tables_;
            Element(QStringLiteral("table"), n, Context::Table, inLink);
            --tables_;
            return;
        }
        case Kind::Section:
            // A thead, tbody or tfoot is kept only directly inside a table, a row only inside a
            // table or one of those.
            if (where != Context::Table) return Children(n, where, inLink);
            return Element(QLatin1String(rule.as), n, Context::Section, inLink);
        case Kind::Row:
            if (where != Context::Table && where != Context::Section) return Children(n, where, inLink);
            return Element(QStringLiteral("tr"), n, Context::Row, inLink);
        case Kind::Cell: {
            if (where != Context::Row) return Children(n, where, inLink);
            QString attributes;
            // Only positive whole spans are kept: colspan "0", "2.5" or "-1" is left out.
            for (const char* a : {"colspan", "rowspan"})
                if (const QString v = Attr(n, a); Digits(v) && v.toInt() > 0)
                    attributes += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(a), v);
            // A cell's content is flow again, so it may hold blocks and tables.
            return Element(QLatin1String(rule.as), n, Context::Flow, inLink, attributes);
        }
        }
    }

    void Void(xmlNode* n, const char* as, Context where) {
        // hr is kept only in flow, since phrasing may not hold it; br stands in both.
        if (where != Context::Flow && where != Context::Phrasing) return;
        if (std::strcmp(as, "hr") == 0) {
            if (where == Context::Flow) out += QStringLiteral("<hr/>");
            return;
        }
        if (std::strcmp(as, "br") == 0) {
            out += QStringLiteral("<br/>");
            return;
        }
        const QString alt = Attr(n, "alt");
        const QString src = SafeHref(Attr(n, "src"), true);
        // With no usable source, the alt text stands in for the picture.
        if (src.isEmpty()) {
            out += XmlEscaped(alt);
            return;
        }
        QString size;
        for (const char* a : {"width", "height"})
            if (const QString v = Attr(n, a); Digits(v)) size += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(a), v);
        out += QStringLiteral("<img src=\"%1\" alt=\"%2\"%3/>").arg(XmlEscaped(src), XmlEscaped(alt), size);
    }

    const PageLinks& link_;
    int tables_ = 0;  // tables open around the element being written
};

// Depth-first search in document order, names compared without case; the first match wins.
xmlNode* Find(xmlNode* from, const char* name) {
    for (xmlNode* n = from; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return n;
        if (xmlNode* inside = Find(n->children, name)) return inside;
    }
    return nullptr;
}

}  // namespace

QString WebLinkOf(const QString& url) {
    const QString trimmed = url.trimmed(), lower = trimmed.toLower();
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (lower.startsWith(QLatin1String(scheme))) return trimmed;
    return {};
}

SafePage SanitizeWebPage(const QByteArray& html, const char* encoding, const PageLinks& link) {
    SafePage page;
    // A page that names its charset is read in it; others in the document's encoding.
    const bool named = html.left(4096).toLower().contains("charset");
    // Recover keeps parsing broken markup, and NONET keeps the parser from fetching anything over
    // the network.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // The parser takes an int length, so a larger page is cut at INT_MAX bytes.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        htmlReadMemory(html.constData(), int(std::min<qsizetype>(html.size(), INT_MAX)), "page.htm",
                       named ? nullptr : encoding, options),
        xmlFreeDoc);
    // A page the parser cannot read gives an empty title and body.
    if (!doc) return page;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) return page;
    if (xmlNode* title = Find(root, "title")) {
        xmlChar* text = xmlNodeGetContent(title);
        page.title = QString::fromUtf8(reinterpret_cast<const char*>(text)).simplified();
        xmlFree(text);
    }
    Writer writer(link);
    xmlNode* body = Find(root, "body");
    // Without a body the whole tree is walked; head and title are Drop rules, so they add nothing.
    writer.Children(body ? body : root, Context::Flow, false);
    page.body = writer.out;
    return page;
}

}  // namespace qbx
