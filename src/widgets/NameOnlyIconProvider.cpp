/*
 * Gives the file dialogs their icons and type names by matching only the file name's extension
 * against a QMimeDatabase, so no file content is ever read.
 */
#include "NameOnlyIconProvider.h"

#include <QFileInfo>

#include "settings/Messages.h"

namespace qbx {

QMimeType NameOnlyIconProvider::MimeOf(const QFileInfo& info) const {
    return mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir()) return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
    const QMimeType mime = MimeOf(info);
    // Tries the type's own theme icon first, then its generic one, and falls back to the plain
    // file icon.
    for (const QString& name : {mime.iconName(), mime.genericIconName()})
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return QFileIconProvider::icon(QAbstractFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return Message(Msg::FolderType);         // in the window's language, not Qt's
    if (!info.isFile()) return QFileIconProvider::type(info);  // drives and the like: no content is read
    const QMimeType mime = MimeOf(info);
    // A name with no known extension yields the default type, shown as an empty type column.
    return mime.isDefault() ? QString() : mime.comment();
}

}  // namespace qbx
