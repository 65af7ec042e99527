// The ".qbx" file type on the Linux desktop, and launchers to the reader.
// Everything is written under the user's data folder (XDG_DATA_HOME): a
// shared-mime-info package, a desktop entry that opens documents, and the
// default-handler line; turning it off removes exactly what we wrote.
#pragma once

#include <QString>

namespace qbx {

inline constexpr const char* kQbxMimeType = "application/x-quirebox";
inline constexpr const char* kDesktopFileName = "quirebox-reader.desktop";

// Registers (or removes) the document type, with our executable as its
// program and our icon; a file that cannot be written raises QbxError.
void SetAssociation(bool on, const QString& executable);
// True when we are the handler of ".qbx": our own registration, or a
// system-wide install that the desktop's default lists name.
bool IsAssociated();

// A launcher named by `linkPath` (relative to the folder that `folderValue`
// names: "Programs" (the applications menu, with categories), "Desktop" or
// "AppData"; "/" or "\" separate folders) that runs `target` in its own
// folder. One missing folder level is created; a launcher that cannot be
// written raises QbxError.
void CreateShortcut(const QString& target, const QString& linkPath, const QString& description,
                    const QString& folderValue);
// The folder a shortcut folder name stands for; empty for an unknown name.
QString ShortcutFolder(const QString& folderValue);

// A desktop entry's Exec value running `program` with `argument`.
QString DesktopExec(const QString& program, const QString& argument = QString());

}  // namespace qbx
