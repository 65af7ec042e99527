/*
 * Watches the library folders with one inotify descriptor, read through a QSocketNotifier.
 * ReadEvents records each changed path in pending_ with its current size and time, then restarts
 * the settle timer. When that timer fires, Settle reports the paths whose size and time have not
 * moved, sorted, and keeps the rest for another look. Where watching is incomplete or a library
 * folder is missing, a repeating rescan timer drives CheckFolders, which re-arms the watches and
 * asks for a full walk.
 */
#include "LibraryWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace qbx {

namespace {

// IN_ONLYDIR makes adding a watch fail on anything that is not a directory, and IN_DONT_FOLLOW
// stops a link at the path from being followed.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// Size and time of a path as it is now; (-1, -1) when it is gone.
std::pair<qint64, qint64> Look(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {-1, -1};
    // A directory counts as size 0, so only its time decides whether it has settled. A gone path
    // looks like (-1, -1), so a deletion settles once it is still gone at the next look.
    return {info.isDir() ? 0 : info.size(), info.lastModified().toMSecsSinceEpoch()};
}

}  // namespace

LibraryWatcher::LibraryWatcher(QObject* parent) : QObject(parent) {
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    // The settle timer is single-shot and restarted by every batch of events; the rescan timer
    // repeats.
    settle_->setInterval(1500);
    connect(settle_, &QTimer::timeout, this, &LibraryWatcher::Settle);
    rescan_ = new QTimer(this);
    rescan_->setInterval(30000);
    connect(rescan_, &QTimer::timeout, this, &LibraryWatcher::CheckFolders);
}

LibraryWatcher::~LibraryWatcher() { Close(); }

void LibraryWatcher::SetIntervals(int settleMs, int rescanMs) {
    settle_->setInterval(settleMs);
    rescan_->setInterval(rescanMs);
}

void LibraryWatcher::SetPaused(bool paused) {
    paused_ = paused;
    if (!paused) return;
    // Changes that were waiting when the pause began are dropped, not delivered afterwards.
    pending_.clear();
    settle_->stop();
}

void LibraryWatcher::Close() {
    // The notifier goes before the descriptor, so nothing listens on a closed descriptor. The
    // watch map is cleared because its descriptors belonged to the closed fd.
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0) ::close(fd_);  // drops every watch
    fd_ = -1;
    watched_.clear();
}

void LibraryWatcher::SetFolders(const QStringList& folders) {
    Close();
    pending_.clear();
    settle_->stop();
    folders_ = folders;
    complete_ = true;
    missing_.clear();
    if (folders.isEmpty()) {
        rescan_->stop();
        return;
    }
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        // Without inotify, Watch returns at once for every folder, and the periodic rescan carries
        // the whole library.
        complete_ = false;
    } else {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &LibraryWatcher::ReadEvents);
    }
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir()) {
            missing_ << folder;  // looked for again by the periodic check
            continue;
        }
        Watch(folder);
    }
    // The rescan timer runs only while something is not covered by a watch.
    if (!complete_ || !missing_.isEmpty())
        rescan_->start();
    else
        rescan_->stop();
}

void LibraryWatcher::Watch(const QString& folder) {
    if (fd_ < 0) return;
    auto add = [this](const QString& dir) {
        const int wd = limit_ >= 0 && watched_.size() >= limit_
                           ? -1
                           : inotify_add_watch(fd_, QFile::encodeName(dir).constData(), kEvents);
        if (wd < 0) {
            // The walk stops at the first failure, so the folders after it stay unwatched;
            // complete_ false keeps the rescan running.
            complete_ = false;  // ENOSPC: the limit of watches; the periodic rescan covers the rest
            return false;
        }
        watched_.insert(wd, dir);
        return true;
    };
    if (!add(folder)) return;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!add(it.next())) return;
}

void LibraryWatcher::ReadEvents() {
    alignas(inotify_event) char buffer[16384];
    bool overflow = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so read returns -1 once the queue is empty, and that
        // ends the loop.
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is a header followed by e->len bytes of name, padding included.
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            if (e->mask & IN_IGNORED) {
                // The kernel has dropped this watch (its folder went, or the descriptor closed),
                // so its entry goes too.
                watched_.remove(e->wd);
                continue;
            }
            const QString folder = watched_.value(e->wd);
            // A library folder that went (moved away, unmounted) is looked for until it is back.
            if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) && folders_.contains(folder) &&
                !missing_.contains(folder)) {
                missing_ << folder;
                rescan_->start();
            }
            if (folder.isEmpty() || e->len == 0) continue;  // events on the folder itself
            const QString path = folder + u'/' + QFile::decodeName(e->name);
            // A folder that came in is watched, and walked once it settles.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) Watch(path);
            // A repeated event replaces the snapshot, so Settle compares against the look taken at
            // the latest event.
            if (!paused_) pending_.insert(path, Look(path));
        }
    }
    if (overflow && !paused_) {
        // After an overflow, single paths may be missing from the queue. A full walk replaces
        // them.
        pending_.clear();
        emit RescanNeeded();
    }
    if (!pending_.isEmpty()) settle_->start();  // each event starts the wait again
}

void LibraryWatcher::Settle() {
    QStringList ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const auto now = Look(it.key());
        if (now == it.value()) {
            ready << it.key();
            it = pending_.erase(it);
        } else {
            it.value() = now;  // still being written: looked at again
            ++it;
        }
    }
    if (!pending_.isEmpty()) settle_->start();
    if (!ready.isEmpty()) {
        // Sorting puts a folder before the paths under it.
        ready.sort();
        emit Changed(ready);
    }
}

// The fallback: a folder that came back is watched again; where watches are
// missing, the folders are walked.
void LibraryWatcher::CheckFolders() {
    bool back = false;
    for (const QString& folder : missing_) back = back || QFileInfo(folder).isDir();
    // Rebuilding from scratch re-watches every folder and recomputes missing_ and complete_.
    if (back) SetFolders(folders_);
    if ((back || !complete_) && !paused_) emit RescanNeeded();
}

}  // namespace qbx
