// A book is written inside a private folder beside its target,
// ".qbx-<tag>-<random>.partial" (<tag> from the target's name), together with
// whatever its writer needs on the way (an EPUB's parts, a PDF's lanes). The
// finished book is renamed to the target, then the folder goes with all that
// is left in it: one name to remove when a conversion stops, however it stops.
//
// The folder stays locked (flock) while its conversion runs. One whose lock is
// free was left by a conversion that was killed; the next conversion to the
// same target removes it. Removal never follows a symbolic link.
#pragma once

#include <QString>
#include <cstdint>

namespace qbx {

class PendingOutput {
public:
    // Removes what killed conversions to `target` left, then makes the folder;
    // `folder`: the book is a folder (a site). Raises ConversionError.
    PendingOutput(const QString& target, bool folder);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // The book inside the private folder.
    const QString& Path() const { return book_; }
    // The private folder.
    const QString& Folder() const { return folder_; }
    // The bytes of the files under the private folder.
    int64_t BytesWritten() const;
    // Renames the finished book into place; an old one stays until then, and
    // stays as it was when that fails. A link at the target is replaced, not followed.
    void Commit(bool replace);

private:
    void Release();  // removes the private folder and all in it

    QString target_, folder_, book_;
    bool isFolder_;
    int lock_ = -1;  // the private folder, open and locked
    bool committed_ = false;
};

// Removes the private folders of the conversions running in this process, for
// a program that stops on a signal: their writers are stopped for good (a
// folder they make waits forever). Call it from a thread of its own (it
// allocates), never from a signal handler, and end the program after it.
void RemovePendingOutputs();

// Makes `folder` with the folders above it that are missing, as QDir::mkpath
// does, but inside a conversion's private folder it never makes that folder
// itself: a conversion stopped while its writer goes on leaves nothing.
bool MakeBookFolder(const QString& folder);

// Whether the folder `path` may give way to a new site: it is empty, or holds
// only what a site of ours does at its top (index.html, style.css and the
// articles folder).
// Anything else is the user's: a site is never written over it.
bool SiteMayReplace(const QString& path);

}  // namespace qbx
