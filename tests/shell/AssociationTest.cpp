/*
 * Checks desktop integration: turning the file association on and off, detecting it from per-user
 * and system-wide files, quoting launch commands, creating menu and desktop launchers, and
 * reporting failed writes as QbxError. Before each test the fixture points XDG_DATA_HOME,
 * XDG_DATA_DIRS, XDG_CONFIG_DIRS and HOME at three fresh temporary folders. Every file the code
 * writes or looks for then lands where the test can inspect and discard it. Afterwards only the
 * two system-wide variables are put back, from values captured when the fixture was built.
 */
#include "shell/Association.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "document/QbxError.h"
#include "settings/IniFile.h"
#include "settings/Messages.h"
#include "support/QtPrinting.h"

namespace qbx {
namespace {

class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_DATA_DIRS", system.path().toUtf8());
        // The system-wide defaults list is looked for in an etc folder inside the system folder,
        // so tests write it as etc/mimeapps.list there.
        qputenv("XDG_CONFIG_DIRS", system.filePath("etc").toUtf8());
        qputenv("HOME", home.path().toUtf8());
    }
    void TearDown() override {  // the desktop's own folders again, for what runs next
        // A null captured value means the variable was unset before the test, so it is removed
        // instead of being set to an empty string.
        for (const auto& [name, value] :
             {std::pair{"XDG_DATA_DIRS", dataDirs}, std::pair{"XDG_CONFIG_DIRS", configDirs}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // Makes the parent folders first; ASSERT_TRUE returns only from this helper, so the calling
    // test keeps running after a failed open.
    static void Write(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir data, system, home;
    // Members are built before SetUp runs, so these hold the values from before the test changed
    // them.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), configDirs = qgetenv("XDG_CONFIG_DIRS");
};

TEST_F(AssociationTest, OnAndOffRoundTrip) {
    EXPECT_FALSE(IsAssociated());
    SetAssociation(true, "/opt/Quire Box/QbxRead");
    EXPECT_TRUE(IsAssociated());
    const IniFile entry(data.filePath("applications/quirebox-reader.desktop"));
    // The path has a space, so it is quoted; %f follows for the one file to open.
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Exec", ""), "\"/opt/Quire Box/QbxRead\" %f");
    EXPECT_EQ(entry.ReadString("Desktop Entry", "MimeType", ""), "application/x-quirebox;");
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Icon", ""), "quirebox");
    EXPECT_EQ(entry.ReadString("Desktop Entry", "NoDisplay", ""), "true");  // a handler, not a menu entry
    EXPECT_TRUE(QFile::exists(data.filePath("icons/hicolor/scalable/apps/quirebox.svg")));
    EXPECT_TRUE(QFile::exists(data.filePath("icons/hicolor/scalable/mimetypes/application-x-quirebox.svg")));
    // The per-user defaults list names the written entry as the handler for the type.
    EXPECT_EQ(IniFile(data.filePath("applications/mimeapps.list"))
                  .ReadString("Default Applications", "application/x-quirebox", ""),
              "quirebox-reader.desktop");
    QFile package(data.filePath("mime/packages/quirebox-qbx.xml"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(package.readAll());
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.qbx\"/>"));
    EXPECT_TRUE(xml.contains(Message(Msg::DocumentKind)));
    EXPECT_TRUE(xml.contains("<icon name=\"quirebox\"/>"));

    // Off takes an empty path and removes both the entry and the type package written above.
    SetAssociation(false, QString());
    EXPECT_FALSE(IsAssociated());
    EXPECT_FALSE(QFile::exists(data.filePath("applications/quirebox-reader.desktop")));
    EXPECT_FALSE(QFile::exists(data.filePath("mime/packages/quirebox-qbx.xml")));
}

TEST_F(AssociationTest, AnEntryWithoutACommandIsNotAnAssociation) {
    SetAssociation(true, "/usr/bin/QbxRead");
    QFile entry(data.filePath("applications/quirebox-reader.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Replaces the written entry with one whose Exec is empty.
    entry.write("[Desktop Entry]\nType=Application\nExec=\n");
    entry.close();
    EXPECT_FALSE(IsAssociated());
}

TEST_F(AssociationTest, ExecQuoting) {
    EXPECT_EQ(DesktopExec("/a b/c", "%f"), "\"/a b/c\" %f");
    // With no second argument nothing follows the closing quote; the expected text puts two
    // backslashes before the dollar sign and before the inner quote.
    EXPECT_EQ(DesktopExec("/x$y\"z"), "\"/x\\\\$y\\\\\"z\"");
}

// The package installs our type and entry for everyone: the box shows ticked
// while the desktop's lists make us the handler.
TEST_F(AssociationTest, ASystemWideInstallCountsWhileItIsTheHandler) {
    EXPECT_FALSE(IsAssociated());
    Write(system.filePath("mime/packages/quirebox.xml"), "<mime-info/>");
    Write(system.filePath("applications/io.github.quirebox.Reader.desktop"),
          "[Desktop Entry]\nExec=QbxRead %f\nMimeType=application/x-quirebox;\n");
    EXPECT_TRUE(IsAssociated());  // the only entry for the type
    // The system-wide defaults list, found through XDG_CONFIG_DIRS, now names a different entry.
    Write(system.filePath("etc/mimeapps.list"), "[Default Applications]\napplication/x-quirebox=other.desktop;\n");
    EXPECT_FALSE(IsAssociated());  // another program is the handler
    // Our entry as the handler, under its name or the one older packages gave it.
    for (const char* entry : {"io.github.quirebox.Reader.desktop", "quirebox.desktop"}) {
        Write(system.filePath("etc/mimeapps.list"),
              QString("[Default Applications]\napplication/x-quirebox=%1;\n").arg(entry).toUtf8());
        EXPECT_TRUE(IsAssociated()) << entry;
    }
}

TEST_F(AssociationTest, LaunchersInTheMenuAndOnTheDesktop) {
    const QString target = "/opt/quirebox/QbxRead";
    const QString name = Message(Msg::ProgramName) + ".desktop";
    // The same launcher name goes to two places, chosen by Programs and Desktop.
    CreateShortcut(target, name, Message(Msg::Slogan), "Programs");
    CreateShortcut(target, name, Message(Msg::Slogan), "Desktop");
    const QString menu = data.filePath("applications/" + name);
    ASSERT_TRUE(QFile::exists(menu));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/" + name;
    EXPECT_TRUE(QFile::exists(desktop));
    const IniFile entry(menu);
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Exec", ""), "\"/opt/quirebox/QbxRead\"");
    // Path is the target's own folder.
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Path", ""), "/opt/quirebox");
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Comment", ""), Message(Msg::Slogan).trimmed());
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Categories", ""), "Office;Viewer;");  // menus list it
    EXPECT_EQ(entry.ReadString("Desktop Entry", "Icon", ""), "quirebox");
    EXPECT_TRUE(QFile::permissions(menu) & QFile::ExeUser);
    // The desktop copy carries no Categories, unlike the menu entry.
    EXPECT_EQ(IniFile(desktop).ReadString("Desktop Entry", "Categories", ""), "");
}

// A launcher or registration that cannot be written is an error, not silence.
TEST_F(AssociationTest, FailedWritesAreReported) {
    // A backslashed name under AppData must throw.
    EXPECT_THROW(CreateShortcut("/x/QbxRead", "Microsoft\\Quick Launch\\x.desktop", "d", "AppData"), QbxError);
    // A plain file where the applications folder belongs makes every later write under it fail.
    Write(data.filePath("applications"), "a file where the folder belongs");
    EXPECT_THROW(CreateShortcut("/x/QbxRead", "x.desktop", "d", "Programs"), QbxError);
    EXPECT_THROW(SetAssociation(true, "/x/QbxRead"), QbxError);
}

}  // namespace
}  // namespace qbx
