#include "Desktop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {

QString FileTypeName(const QString& extension) {
    if (extension.size() < 2) return {};
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension);
    return mime.isDefault() ? QString() : mime.comment();
}

QIcon ThemeIcon(const char* name) {
    if (!*name) return {};
    static const bool searchPathsSet = [] {
        // Without a desktop session Qt looks for themes in its resources only.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
            if (!paths.contains(dir)) paths << dir;
        QIcon::setThemeSearchPaths(paths);
        return true;
    }();
    (void)searchPathsSet;
    const QString n = QString::fromLatin1(name);
    QIcon themed;
    const QString desktopTheme = QIcon::themeName();
    if (QIcon::hasThemeIcon(n)) {
        themed = QIcon::fromTheme(n);
    } else if (QIcon::hasThemeIcon(n + QStringLiteral("-symbolic"))) {
        themed = QIcon::fromTheme(n + QStringLiteral("-symbolic"));
    } else {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        themed = QIcon::fromTheme(n, QIcon::fromTheme(n + QStringLiteral("-symbolic")));
    }
    // Kept as pictures, so they stay when the theme goes back: every size a
    // list or dialog draws (a 32-pixel icon is never a smaller one padded),
    // each with an unavailable look that is plainly fainter — the toolkit's
    // greying leaves a grey symbolic icon looking the same in both states.
    QIcon icon;
    if (!themed.isNull())
        for (int size : {16, 22, 24, 32, 48, 64}) {
            const QPixmap normal = themed.pixmap(size, size);
            icon.addPixmap(normal);
            QPixmap faint(normal.size());
            faint.setDevicePixelRatio(normal.devicePixelRatio());
            faint.fill(Qt::transparent);
            QPainter painter(&faint);
            painter.setOpacity(0.3);
            painter.drawPixmap(0, 0, normal);
            painter.end();
            icon.addPixmap(faint, QIcon::Disabled);
        }
    QIcon::setThemeName(desktopTheme);
    return icon;
}

QIcon FileIcon(const QString& extension) {
    static QHash<QString, QIcon> cache;
    const QString key = extension.toLower();
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + key, QMimeDatabase::MatchExtension);
    QIcon icon = ThemeIcon(mime.iconName().toLatin1().constData());
    if (icon.isNull()) icon = ThemeIcon(mime.genericIconName().toLatin1().constData());
    if (icon.isNull()) icon = ThemeIcon("text-x-generic");
    return *cache.insert(key, icon);
}

QString SelectDirectory(QWidget* parent, QString& lastFolder) {
    const QString folder = Interaction().ExistingDirectory(parent, Message(Msg::ChooseFolder), lastFolder);
    if (!folder.isEmpty()) lastFolder = folder;
    return folder;
}

void OpenInBrowser(const QString& url) {
    const QUrl address = QUrl::fromUserInput(url);
    if (Interaction().OpenUrl(address)) return;
    const QString browser = qEnvironmentVariable("BROWSER");
    if (!browser.isEmpty()) QProcess::startDetached(browser, {address.toString()});
}

bool OpenFile(const QString& path) { return Interaction().OpenUrl(QUrl::fromLocalFile(path)); }

namespace {

// Ours and a real folder, not a link.
bool IsOwnFolder(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Ours, a real folder and not a link, and closed to others.
bool IsPrivateFolder(const QString& path) {
    if (!IsOwnFolder(path)) return false;
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return true;
}

// The user's folder under the temporary location, where each run makes its own.
QString UserTempDir() {
    static QString dir;
    if (!dir.isEmpty() && IsPrivateFolder(dir)) return dir;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString wanted = base + QStringLiteral("/quirebox-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(wanted).constData(), 0700);
    if (IsPrivateFolder(wanted)) {
        dir = wanted;
    } else {  // someone else's or a link: a fresh folder of our own instead
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/quirebox-XXXXXX"));
        dir = ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : base;
    }
    return dir;
}

QString& RunTempDir() {
    static QString dir;
    return dir;
}

}  // namespace

QString PrivateTempDir() {
    QString& dir = RunTempDir();
    if (!dir.isEmpty() && IsPrivateFolder(dir)) return dir + u'/';
    const QString user = UserTempDir();
    if (!QFileInfo(user).fileName().startsWith(QLatin1String("quirebox-"))) return user + u'/';  // no folder of ours
    const QString run = user + u'/' + QString::number(::getpid());
    static const bool cleaned = [&] {
        RemoveStaleTempFolders(user);
        // A folder with our number was left by an earlier run that had it.
        if (IsOwnFolder(run)) QDir(run).removeRecursively();
        return true;
    }();
    (void)cleaned;
    ::mkdir(QFile::encodeName(run).constData(), 0700);
    dir = IsPrivateFolder(run) ? run : user;
    return dir + u'/';
}

void RemovePrivateTempDir() {
    QString& dir = RunTempDir();
    if (!dir.isEmpty() && dir != UserTempDir() && IsOwnFolder(dir)) QDir(dir).removeRecursively();
    dir.clear();
    // A fresh folder made because the usual one was taken (by a link, by
    // someone else) served this run alone: it goes too.
    const QString user = UserTempDir();
    const QString usual = QStringLiteral("quirebox-%1").arg(::getuid());
    if (QFileInfo(user).fileName().startsWith(QLatin1String("quirebox-")) && QFileInfo(user).fileName() != usual &&
        IsOwnFolder(user))
        QDir(user).removeRecursively();
}

void RemoveStaleTempFolders(const QString& parent) {
    const QDir folder(parent);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (!ok || pid <= 0 || name != QString::number(pid)) continue;  // not a run's folder
        // A process we may not signal is running too (another user's).
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const QString path = folder.filePath(name);
        if (IsOwnFolder(path)) QDir(path).removeRecursively();  // links inside are removed, not followed
    }
}

TempFolder::TempFolder(const QString& parent, const QString& prefix) {
    QString folder = parent;
    if (folder.endsWith(u'/')) folder.chop(1);
    QByteArray pattern = QFile::encodeName(folder + u'/' + prefix + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data())) path_ = QFile::decodeName(pattern);  // mode 0700
}

TempFolder::~TempFolder() {
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

QString AttachmentPath(const QString& folder, const QString& name) {
    QString f = folder;
    if (!f.endsWith(u'/')) f += u'/';
    return f + SafeFileNameOfAttachment(name);
}

}  // namespace qbx
