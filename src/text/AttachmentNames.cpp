/*
 * Turns the file names stored with attachments into names that can be written inside a folder.
 * Each name is reduced to its last path part and cut to kMaxFileNameBytes. AttachmentFileNames
 * then makes the names of a list unique without regard to case by numbering repeats, keeping each
 * extension.
 */
#include "AttachmentNames.h"

#include <QSet>
#include <algorithm>

#include "document/SafeFile.h"

namespace qbx {
namespace {

// `name` cut to `maxBytes` of UTF-8, keeping its extension.
QString Fit(const QString& name, size_t maxBytes) {
    return QString::fromStdString(FitFileName(name.toStdString(), maxBytes));
}

}  // namespace

QString SafeFileNameOfAttachment(const QString& name) {
    QString plain = name;
    plain.remove(QChar(0));
    // Takes whichever separator comes last, so "C:\dir/a.txt" becomes "a.txt".
    const qsizetype cut = std::max(plain.lastIndexOf(u'/'), plain.lastIndexOf(u'\\'));
    if (cut >= 0) plain = plain.mid(cut + 1);  // drives and folders go with the separators
    // A drive-relative name such as "C:a.txt" loses its drive as well.
    if (plain.size() >= 2 && plain[1] == u':') plain = plain.mid(2);
    if (plain.trimmed().isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QStringLiteral("attachment");
    return Fit(plain, kMaxFileNameBytes);
}

std::vector<QString> AttachmentFileNames(const std::vector<QString>& names) {
    std::vector<QString> out;
    QSet<QString> taken;
    for (const QString& stored : names) {
        const QString name = SafeFileNameOfAttachment(stored);
        QString unique = name;
        // Compares in lower case, so "a.txt" then "A.TXT" gives "a.txt" and "A-2.TXT".
        for (int n = 2; taken.contains(unique.toLower()); ++n) {
            const qsizetype dot = name.lastIndexOf(u'.');
            // A name whose only dot is its first character, such as ".rc", counts as having no
            // extension and becomes ".rc-2".
            const QString extension = dot > 0 ? name.mid(dot) : QString();
            const QString suffix = QStringLiteral("-%1").arg(n) + extension;
            // The number must fit too: the stem gives way to it.
            const size_t room = kMaxFileNameBytes - size_t(suffix.toUtf8().size());
            // Each attempt starts again from the base name, so the third "a.txt" becomes
            // "a-3.txt", not "a-2-3.txt".
            unique = Fit(dot > 0 ? name.left(dot) : name, room) + suffix;
        }
        taken.insert(unique.toLower());
        out.push_back(unique);
    }
    return out;
}

}  // namespace qbx
