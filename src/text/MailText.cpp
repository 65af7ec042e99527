/*
 * Turns a single-part mail message into readable text. The header is split off at the first empty
 * line and its folded lines are joined. The body is undone from base64 or quoted-printable,
 * decoded in its charset, and flattened to plain text if it is HTML. From, To, Date and Subject
 * are put above it, with their encoded words decoded. A multipart message, or one with no header
 * fields, gives nothing.
 */
#include "MailText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>
#include <vector>

#include "CodePageText.h"
#include "Iconv.h"

namespace qbx {

namespace {

// One header field after unfolding, so lookups match "Content-Type" and "content-type" alike.
struct Field {
    QByteArray name;  // lower case
    QByteArray value;
};

// `charset` as the mail names it; unknown ones read as UTF-8.
QString Decode(const QByteArray& bytes, QByteArray charset) {
    // All the GB names go to the GB18030 reader and big5 goes to code page 950. Any other name is
    // tried with iconv, while an empty name, utf-8 and us-ascii read as UTF-8.
    charset = charset.trimmed().toLower();
    if (charset == "gb2312" || charset == "gbk" || charset == "gb18030" || charset == "x-gbk" || charset == "cp936")
        return Cp936ToUnicode(bytes);
    if (charset == "big5") return DecodeCodePage(950, std::string_view(bytes.constData(), bytes.size()));
    if (!charset.isEmpty() && charset != "utf-8" && charset != "us-ascii") {
        try {
            IconvConverter to("UTF-8", charset.constData());
            return QString::fromStdString(to.Convert(std::string_view(bytes.constData(), bytes.size()), "\xEF\xBF\xBD",
                                                     IconvConverter::Input::Bytes));
        } catch (const std::exception&) {
            // An unknown character set: read as UTF-8 below.
        }
    }
    return QString::fromUtf8(bytes);
}

QByteArray QuotedPrintable(const QByteArray& in, bool underscoreIsBlank) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // Only in encoded words does "_" stand for a blank; in a body it stays as it is.
        if (c == '_' && underscoreIsBlank) {
            out += ' ';
        } else if (c == '=' && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            // "=" before CR LF or a bare LF is a soft break: the equals sign and the line end are
            // both dropped.
            i += 2;  // a soft line break
        } else if (c == '=' && i + 1 < in.size() && in[i + 1] == '\n') {
            i += 1;
        } else if (c == '=' && i + 2 < in.size() && isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            // Two hex digits give one byte, so "=3D" gives "=". An "=" not followed by two hex
            // digits is kept as it is.
            out += static_cast<char>(QByteArray::fromHex(in.mid(i + 1, 2)).at(0));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A header value with its encoded words (=?charset?B|Q?text?=) decoded; the
// blanks between two encoded words go.
QString HeaderText(const QByteArray& value) {
    // The groups are the charset, B or Q, and the encoded text; none of them may hold "?" or a
    // blank.
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)"));
    const QString raw = QString::fromLatin1(value);
    QString out;
    qsizetype from = 0;
    bool afterWord = false;
    for (auto it = word.globalMatch(raw); it.hasNext();) {
        const auto m = it.next();
        const QString between = raw.mid(from, m.capturedStart() - from);
        // Text that is only blanks between two encoded words is dropped, so adjacent words join
        // without a space. Other text, and text before the first word, is kept.
        if (!(afterWord && between.trimmed().isEmpty())) out += Decode(between.toLatin1(), "utf-8");
        const QByteArray text = m.captured(3).toLatin1();
        const QByteArray bytes =
            m.captured(2).toUpper() == u'B' ? QByteArray::fromBase64(text) : QuotedPrintable(text, true);
        out += Decode(bytes, m.captured(1).toLatin1());
        from = m.capturedEnd();
        afterWord = true;
    }
    out += Decode(raw.mid(from).toLatin1(), "utf-8");
    return out;
}

// A parameter of a header value: charset="gb2312" gives gb2312.
QByteArray Parameter(const QByteArray& value, const char* name) {
    // Built on each call because the name is spliced in. The value may be quoted, and it stops at
    // a quote, a semicolon or a blank.
    const QRegularExpression re(QStringLiteral(R"(;\s*%1\s*=\s*"?([^";\s]*))").arg(QLatin1String(name)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(QString::fromLatin1(value)).captured(1).toLatin1();
}

}  // namespace

std::optional<QString> OnePartMailText(const QByteArray& message) {
    // The header ends at the first empty line; its lines may be folded.
    qsizetype split = message.indexOf("\r\n\r\n");
    qsizetype bodyAt = split + 4;
    const qsizetype lf = message.indexOf("\n\n");
    if (split < 0 || (lf >= 0 && lf < split)) {
        split = lf;
        bodyAt = lf + 2;
    }
    // With no empty line the whole message is header and the body is empty.
    if (split < 0) split = bodyAt = message.size();
    std::vector<Field> fields;
    for (const QByteArray& line : message.left(split).split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // A line starting with a blank continues the previous field, joined by one space. Before
        // any field exists, such a line is parsed like any other.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !fields.empty()) {
            fields.back().value += ' ' + l.trimmed();
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        // A line with no colon, or with nothing before it, is not a field and is skipped.
        if (colon <= 0) continue;
        fields.push_back({l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed()});
    }
    // When a name repeats, the first field with that name wins.
    auto value = [&fields](const char* name) {
        for (const Field& f : fields)
            if (f.name == name) return f.value;
        return QByteArray();
    };
    if (fields.empty()) return std::nullopt;
    const QByteArray type = value("content-type").toLower();
    // A multipart message gives nothing; its parts are not read here.
    if (type.contains("multipart/")) return std::nullopt;

    QByteArray body = message.mid(bodyAt);
    const QByteArray encoding = value("content-transfer-encoding").trimmed().toLower();
    if (encoding == "base64") body = QByteArray::fromBase64(body);
    if (encoding == "quoted-printable") body = QuotedPrintable(body, false);
    // When Content-Type has no charset parameter, the name is empty and the body reads as UTF-8.
    QString text = Decode(body, Parameter(value("content-type"), "charset"));
    if (type.trimmed().startsWith("text/html")) {
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text.remove(QChar::ObjectReplacementCharacter);  // a picture stands in the text as one
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    QString head;
    for (const char* name : {"from", "to", "date", "subject"}) {
        const QByteArray v = value(name);
        if (v.isEmpty()) continue;
        QString label = QString::fromLatin1(name);
        // "from" becomes "From". Only fields with a value are listed, in this fixed order.
        label[0] = label[0].toUpper();
        head += label + QStringLiteral(": ") + HeaderText(v) + u'\n';
    }
    // An empty line separates the header lines from the text; when none of the four fields is
    // present, the text stands alone.
    return head.isEmpty() ? text : head + u'\n' + text;
}

}  // namespace qbx
