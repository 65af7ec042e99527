/*
 * Translates an English error message by matching it against a table of fixed shapes. Shapes()
 * compiles each shape once into an anchored regular expression and a string of part kinds.
 * Translate tries the shapes in table order and translates each %s part by calling itself. It then
 * fills the matched message's %1, %2, ... placeholders with Fill. Text that fits no shape, or
 * nests deeper than the limit, comes back unchanged.
 */
#include "ErrorTexts.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "Messages.h"

namespace qbx {

namespace {

// In a shape, "%s" is a part that has a shape of its own (translated in
// turn), "%d" a number and "%q" any text kept as it is; the message's %1, %2,
// ... take the parts in order. The first shape that matches the whole text
// wins, so longer shapes stand before the shorter ones they contain.
struct Shape {
    // Each marker is a percent sign and one letter; Shapes() reads the letter right after each '%'
    // and resumes two characters later.
    const char* english;
    Msg message;
};

// Order matters: "body of the node at position 12" meets PartBody before the general "%s at
// position %d". In the other order its part "body of the node" would fit no shape and stay in
// English.
constexpr Shape kShapes[] = {
    {"damaged document: %s", Msg::ErrDamaged},
    {"%s: compressed block is shorter than its 4-byte length", Msg::ErrShortCompressedBlock},
    {"%s: compressed block declares %d bytes, more than its %d compressed bytes can hold", Msg::ErrDeclaresTooMuch},
    {"%s: compressed data ends after %d of its declared %d bytes", Msg::ErrEndsEarly},
    {"%s: compressed data is invalid (%q)", Msg::ErrInvalidBecause},
    {"%s: compressed data is invalid", Msg::ErrInvalid},
    {"%s: compressed data breaks off after %d of %d bytes", Msg::ErrBreaksOff},
    {"%s: entry %d of %d runs past the end of the file", Msg::ErrEntryPastEnd},
    {"the document offset %d lies beyond the end of the file", Msg::ErrOffsetBeyondEnd},
    {"%s has a negative position (%d)", Msg::ErrNegativePosition},
    {"%s has a negative length (%d)", Msg::ErrNegativeLength},
    {"%s has a negative entry count (%d)", Msg::ErrNegativeEntryCount},
    {"%s (%d bytes) runs past the end of the file (%d bytes)", Msg::ErrPastEndSized},
    {"%s runs past the end of the file", Msg::ErrPastEnd},
    {"%s shares its stored bytes with the %s", Msg::ErrSharesBytes},
    {"%s holds %d bytes; more than %d MiB is not read at once", Msg::ErrTooLarge},
    {"out of memory inflating %s", Msg::ErrOutOfMemory},
    {"cannot read %s of \"%q\": %s", Msg::ErrCannotReadOf},
    {"cannot create the file \"%q\": %s", Msg::ErrCannotCreateFile},
    {"cannot write the file \"%q\": %s", Msg::ErrCannotWriteFileBecause},
    {"cannot write the file \"%q\"", Msg::ErrCannotWriteFile},
    {"cannot open the document \"%q\": %s", Msg::ErrCannotOpenDocument},
    {"cannot create the folder \"%q\": %s", Msg::ErrCannotCreateFolder},
    {"cannot open the file \"%q\"", Msg::ErrCannotOpenFile},
    {"cannot write \"%q\"", Msg::ErrCannotWrite},
    {"cannot read \"%q\"", Msg::ErrCannotRead},
    {"there is no attachment %d", Msg::ErrNoAttachment},
    {"rescued: articles found: %d; bodies cut: %d; attachments damaged: %d; records lost: %d", Msg::ErrRescued},
    {"%s; articles that could not be read: %d", Msg::ErrAlsoUnreadable},
    {"articles that could not be read: %d", Msg::ErrUnreadableArticles},
    // The parts of a document the messages above name.
    {"header", Msg::PartHeader},
    {"catalog", Msg::PartCatalog},
    {"catalog text", Msg::PartCatalogText},
    {"catalog entry array", Msg::PartCatalogEntries},
    {"node record", Msg::PartNodeRecord},
    {"body of the node at position %d", Msg::PartBody},
    {"attachment table at position %d", Msg::PartAttachmentTable},
    {"data of attachment \"%q\" at position %d", Msg::PartAttachmentData},
    {"%s at position %d", Msg::PartAt},
    // The system's reasons (strerror in English).
    {"No such file or directory", Msg::SysNoEntry},
    {"Permission denied", Msg::SysAccess},
    {"No space left on device", Msg::SysNoSpace},
    {"Is a directory", Msg::SysIsDirectory},
    {"Not a directory", Msg::SysNotDirectory},
    {"Too many levels of symbolic links", Msg::SysLoop},
    {"Read-only file system", Msg::SysReadOnly},
    {"Input/output error", Msg::SysIo},
    {"Disk quota exceeded", Msg::SysQuota},
    {"File exists", Msg::SysExists},
    {"Operation not permitted", Msg::SysNotPermitted},
};

// The capture groups follow the markers in order, so group i + 1 belongs to kinds[i].
struct CompiledShape {
    QRegularExpression pattern;
    QString kinds;  // 's', 'd' or 'q' for each captured part
    Msg message;
};

const std::vector<CompiledShape>& Shapes() {
    // Built on the first call only; the language makes a local static's initialization run once
    // even with concurrent callers.
    static const std::vector<CompiledShape> shapes = [] {
        std::vector<CompiledShape> out;
        for (const Shape& shape : kShapes) {
            const QString english = QString::fromUtf8(shape.english);
            QString pattern = QStringLiteral("^");
            QString kinds;
            qsizetype from = 0;
            for (qsizetype at = english.indexOf(u'%'); at >= 0; at = english.indexOf(u'%', from)) {
                // The literal text between markers is escaped, so brackets, dots and quotes in a
                // shape match themselves.
                pattern += QRegularExpression::escape(english.mid(from, at - from));
                const QChar kind = english.at(at + 1);
                // %d takes an optional minus and digits. %s needs at least one character, because
                // the part is translated in turn. Any other letter takes any text, even none.
                pattern += kind == u'd'   ? QStringLiteral("(-?\\d+)")
                           : kind == u's' ? QStringLiteral("(.+)")
                                          : QStringLiteral("(.*)");
                kinds += kind;
                from = at + 2;
            }
            // The closing $, like the opening ^, makes the shape match the whole text, not a piece
            // of it.
            pattern += QRegularExpression::escape(english.mid(from)) + u'$';
            out.push_back(
                {QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption), kinds, shape.message});
        }
        return out;
    }();
    return shapes;
}

// %1 .. %9 of `format` replaced by `parts` in one pass, so a part that holds
// "%2" is left as it is.
QString Fill(const QString& format, const QStringList& parts) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Only a single digit is read, so %1 to %9 are the only placeholders.
        if (c == u'%' && i + 1 < format.size() && format.at(i + 1) >= u'1' && format.at(i + 1) <= u'9') {
            const qsizetype n = format.at(i + 1).unicode() - u'1';
            // A number past the parts, such as %3 with two parts, is not replaced: the '%' is kept
            // here and the digit is copied on the next pass.
            if (n < parts.size()) {
                out += parts[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString Translate(const QString& text, int depth) {
    if (depth > 8) return text;  // messages nest a few parts deep, never more
    for (const CompiledShape& shape : Shapes()) {
        const QRegularExpressionMatch m = shape.pattern.match(text);
        if (!m.hasMatch()) continue;
        QStringList parts;
        for (int i = 0; i < shape.kinds.size(); ++i) {
            const QString part = m.captured(i + 1);
            // Example: "damaged document: header runs past the end of the file" matches ErrDamaged
            // with its part "header runs past the end of the file". That part matches ErrPastEnd
            // with "header", and "header" matches PartHeader. Each level fills its own message.
            parts << (shape.kinds.at(i) == u's' ? Translate(part, depth + 1) : part);
        }
        // The table entry's text in the interface language, with the parts filled in.
        return Fill(Message(shape.message), parts);
    }
    return text;
}

}  // namespace

// Depth starts at zero, and each nested %s part adds one.
QString LocalizedErrorText(const QString& english) { return Translate(english, 0); }

}  // namespace qbx
