#include "PageView.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qbx {
namespace {

// `path` cleaned of "." and ".." lies inside `folder` (the folder itself
// would show as a listing).
bool PathInside(const QString& path, const QString& folder) {
    const QString f = QDir::cleanPath(folder);
    return !f.isEmpty() && QDir::cleanPath(path).startsWith(f.endsWith(u'/') ? f : f + u'/');
}

}  // namespace

bool PageMayLoad(const QUrl& url, const QString& folder) {
    if (url.scheme() == QLatin1String("about")) return url.path() == QLatin1String("blank");
    if (!url.isLocalFile() || !url.host().isEmpty() || folder.isEmpty()) return false;
    const QString path = url.toLocalFile();
    if (!PathInside(path, folder)) return false;
    // A link inside the folder may lead out of it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() || PathInside(canonical, QFileInfo(folder).canonicalFilePath());
}

bool IsWebLink(const QUrl& url) {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    return schemes.contains(url.scheme().toLower());
}

}  // namespace qbx
