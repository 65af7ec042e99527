#include "AttachmentNames.h"

#include <algorithm>

namespace qbx {

QString SafeFileNameOfAttachment(const QString& name) {
    QString plain = name;
    plain.remove(QChar(0));
    const qsizetype cut = std::max(plain.lastIndexOf(u'/'), plain.lastIndexOf(u'\\'));
    if (cut >= 0) plain = plain.mid(cut + 1);  // drives and folders go with the separators
    if (plain.size() >= 2 && plain[1] == u':') plain = plain.mid(2);
    if (plain.trimmed().isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QStringLiteral("attachment");
    return plain;
}

}  // namespace qbx
