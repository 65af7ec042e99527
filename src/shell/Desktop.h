// The desktop around the reader: file-type names and icons, the folder
// picker, opening addresses and files, and the private temporary folder.
#pragma once

#include <QIcon>
#include <QString>

#include "text/AttachmentNames.h"

class QWidget;

namespace qbx {

// An icon from the desktop's theme, or Adwaita's symbolic one in its place.
QIcon ThemeIcon(const char* name);

// The description of a file type from its extension with the dot (".txt");
// empty for an extension the desktop does not know.
QString FileTypeName(const QString& extension);
// The desktop's icon for files with this extension (a generic one otherwise).
QIcon FileIcon(const QString& extension);

// Lets the user pick a folder (titled Msg::ChooseFolder), starting at
// `lastFolder`, which becomes the one chosen; empty when cancelled.
QString SelectDirectory(QWidget* parent, QString& lastFolder);

// Opens a web address in the user's browser: the desktop's handler, else $BROWSER.
void OpenInBrowser(const QString& url);
// Has the desktop open a file with its program.
bool OpenFile(const QString& path);

// This run's folder under the temporary location, "quirebox-<uid>/<pid>",
// both mode 0700 and checked to be ours and not links (names written there
// are predictable, so a folder others can write to would let them plant
// links). With a trailing "/". The first call also removes what runs that
// ended without cleaning up left behind.
QString PrivateTempDir();
// Removes this run's folder with everything in it (at exit).
void RemovePrivateTempDir();
// Removes the folders in `parent` named by the id of a process that is gone,
// when they are our own real folders (not links, not another user's).
void RemoveStaleTempFolders(const QString& parent);

// A folder of its own inside `parent`, named `prefix` + six random
// characters and made mode 0700; removed with everything in it when the
// object goes. Path() is empty when it could not be made.
class TempFolder {
public:
    TempFolder(const QString& parent, const QString& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // With a trailing "/"; empty when the folder could not be made.
    QString Path() const { return path_.isEmpty() ? QString() : path_ + u'/'; }

private:
    QString path_;
};

// folder + "/" + the safe name: always inside `folder`.
QString AttachmentPath(const QString& folder, const QString& name);

}  // namespace qbx
