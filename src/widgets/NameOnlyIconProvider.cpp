#include "NameOnlyIconProvider.h"

#include <QFileInfo>

namespace qbx {

QMimeType NameOnlyIconProvider::MimeOf(const QFileInfo& info) const {
    return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir()) return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
    const QMimeType mime = MimeOf(info);
    for (const QString& name : {mime.iconName(), mime.genericIconName()})
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return QFileIconProvider::icon(QAbstractFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (!info.isFile()) return QFileIconProvider::type(info);  // folders and drives: no content is read
    const QMimeType mime = MimeOf(info);
    return mime.isDefault() ? QString() : mime.comment();
}

}  // namespace qbx
