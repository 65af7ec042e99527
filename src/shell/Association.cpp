#include "Association.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "document/QbxError.h"
#include "settings/IniFile.h"
#include "settings/Messages.h"

// Resources of a static library are registered by name, from outside any namespace.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace qbx {
namespace {

constexpr const char* kIconName = "quirebox";
constexpr const char* kMenuCategories = "Office;Viewer;";

QString DataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString MimePackage() { return DataHome() + QStringLiteral("/mime/packages/quirebox-qbx.xml"); }
QString DesktopFile() { return DataHome() + QStringLiteral("/applications/") + QString::fromLatin1(kDesktopFileName); }
QString MimeApps() { return DataHome() + QStringLiteral("/applications/mimeapps.list"); }

[[noreturn]] void CannotWrite(const QString& path) {
    throw QbxError(QbxError::Kind::Io, "cannot write the file \"" + path.toStdString() + "\"");
}

// Writes the file whole or raises an error naming it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) CannotWrite(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) CannotWrite(path);
}

void WriteText(const QString& path, const QString& text) { WriteBytes(path, text.toUtf8()); }

// Our icon, for the desktop entry and the document type, in the user's icon theme folder.
void InstallIcon() {
    InitShellResources();
    QFile icon(QStringLiteral(":/quirebox/quirebox.svg"));
    if (!icon.open(QIODevice::ReadOnly)) return;
    const QByteArray svg = icon.readAll();
    const QString theme = DataHome() + QStringLiteral("/icons/hicolor/scalable/");
    WriteBytes(theme + QStringLiteral("apps/quirebox.svg"), svg);
    WriteBytes(theme + QStringLiteral("mimetypes/application-x-quirebox.svg"), svg);
}

QString XmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

// Tells the desktop's mime database about the change; without the tool the
// package still takes effect at its next update.
void UpdateMimeDatabase() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!tool.isEmpty()) QProcess::execute(tool, {DataHome() + QStringLiteral("/mime")});
}

QString DesktopEntry(const QString& name, const QString& comment, const QString& exec, const QString& extra) {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=%3\nTerminal=false\n%4")
        .arg(name, comment, exec, extra);
}

}  // namespace

QString DesktopExec(const QString& program, const QString& argument) {
    // Quoted, with the characters the desktop entry format reserves escaped,
    // then backslashes doubled once more for the string value.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    QString exec = u'"' + quoted + u'"';
    if (!argument.isEmpty()) exec += u' ' + argument;
    return exec;
}

void SetAssociation(bool on, const QString& executable) {
    IniFile apps(MimeApps());
    if (!on) {
        QFile::remove(MimePackage());
        QFile::remove(DesktopFile());
        if (apps.ReadString("Default Applications", kQbxMimeType, QString()) == QLatin1String(kDesktopFileName)) {
            apps.WriteString("Default Applications", kQbxMimeType, QString());
            apps.Save();
        }
        UpdateMimeDatabase();
        return;
    }
    InstallIcon();
    WriteText(MimePackage(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n    <icon name=\"%3\"/>\n"
                             "    <glob pattern=\"*.qbx\"/>\n  </mime-type>\n</mime-info>\n")
                  .arg(QString::fromLatin1(kQbxMimeType), XmlEscaped(Message(Msg::DocumentKind)),
                       QString::fromLatin1(kIconName)));
    // The document type's handler, not a menu entry of its own (NoDisplay).
    WriteText(DesktopFile(), DesktopEntry(Message(Msg::ProgramName), Message(Msg::DocumentKind),
                                          DesktopExec(executable, QStringLiteral("%f")),
                                          QStringLiteral("Icon=%1\nNoDisplay=true\nMimeType=%2;\n")
                                              .arg(QString::fromLatin1(kIconName), QString::fromLatin1(kQbxMimeType))));
    apps.WriteString("Default Applications", kQbxMimeType, kDesktopFileName);
    if (!apps.Save()) CannotWrite(MimeApps());
    UpdateMimeDatabase();
}

bool IsAssociated() {
    if (QFile::exists(MimePackage()) &&
        !IniFile(DesktopFile()).ReadString("Desktop Entry", "Exec", QString()).isEmpty())
        return true;
    // A system-wide install: our type's package in a data folder, and the
    // default handler the desktop's lists name for it is our entry.
    bool typeKnown = false;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        typeKnown = typeKnown || QFile::exists(dir + QStringLiteral("/mime/packages/quirebox.xml"));
    if (!typeKnown) return false;
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << dir + QStringLiteral("/mimeapps.list") << dir + QStringLiteral("/defaults.list");
    QString handler;
    for (const QString& list : lists) {
        if (!QFile::exists(list)) continue;
        handler = IniFile(list).ReadString("Default Applications", kQbxMimeType, QString()).section(u';', 0, 0);
        if (!handler.isEmpty()) break;
    }
    // The package's entry, and the name older packages gave it.
    const QStringList packageEntries = {QStringLiteral("io.github.quirebox.Reader.desktop"),
                                        QStringLiteral("quirebox.desktop")};
    if (handler.isEmpty()) {  // no default named: the only entry that opens the type
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
            for (const QString& entry : packageEntries)
                if (IniFile(dir + u'/' + entry)
                        .ReadString("Desktop Entry", "MimeType", QString())
                        .contains(QLatin1String(kQbxMimeType)))
                    return true;
        return false;
    }
    return packageEntries.contains(handler) || handler == QLatin1String(kDesktopFileName);
}

QString ShortcutFolder(const QString& folderValue) {
    if (folderValue == QLatin1String("Programs")) return DataHome() + QStringLiteral("/applications");
    if (folderValue == QLatin1String("Desktop"))
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folderValue == QLatin1String("AppData")) return DataHome();
    return {};
}

void CreateShortcut(const QString& target, const QString& linkPath, const QString& description,
                    const QString& folderValue) {
    QString relative = linkPath;
    relative.replace(u'\\', u'/');
    const QString link = QDir::cleanPath(ShortcutFolder(folderValue) + u'/' + relative);
    const QFileInfo info(link);
    if (!info.dir().exists() && !QDir().mkdir(info.absolutePath())) CannotWrite(link);  // one level only
    InstallIcon();
    // A menu entry needs categories, or menus leave it out.
    const QString categories = folderValue == QLatin1String("Programs")
                                   ? QStringLiteral("Categories=%1\n").arg(QString::fromLatin1(kMenuCategories))
                                   : QString();
    const QString entry =
        DesktopEntry(info.completeBaseName(), description, DesktopExec(target),
                     QStringLiteral("Icon=%1\nPath=%2\n%3")
                         .arg(QString::fromLatin1(kIconName), QFileInfo(target).absolutePath(), categories));
    WriteText(link, entry);
    QFile::setPermissions(link,
                          QFile::permissions(link) | QFile::ExeUser);  // launchers on the desktop must be executable
}

}  // namespace qbx
