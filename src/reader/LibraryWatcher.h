// Watches the library's folders (inotify on every folder under them) and
// reports the paths that changed once they have settled: no event for a
// moment and the same size and time at two looks, so a document still being
// copied is not read half-written. Where a folder cannot be watched (the
// system's limit of watches reached, a folder not there), it falls back to
// asking for a whole rescan now and then.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <utility>

class QSocketNotifier;
class QTimer;

namespace qbx {

class LibraryWatcher : public QObject {
    Q_OBJECT
public:
    explicit LibraryWatcher(QObject* parent = nullptr);
    ~LibraryWatcher() override;

    // Watches these folders and every folder under them (links not followed).
    void SetFolders(const QStringList& folders);
    // Whether every folder is watched (false: the periodic rescan stands in).
    bool Watching() const { return complete_; }
    // How long the paths must stay quiet, and how often the fallback rescans.
    void SetIntervals(int settleMs, int rescanMs);
    // At most this many watches, as if the system's limit were reached
    // there (for tests); the next SetFolders follows it.
    void SetWatchLimit(int watches) { limit_ = watches; }
    // While paused (a run over all the folders), changes are not reported;
    // those waiting are dropped. Folders that come are still watched.
    void SetPaused(bool paused);

signals:
    // Files or folders that were added, changed, renamed or removed.
    void Changed(const QStringList& paths);
    // Changes may have been missed: the folders should be walked again.
    void RescanNeeded();

private:
    void Close();
    void Watch(const QString& folder);  // it and the folders under it
    void ReadEvents();
    void Settle();
    void CheckFolders();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* settle_;
    QTimer* rescan_;
    QStringList folders_;
    QHash<int, QString> watched_;  // watch descriptor -> folder
    bool complete_ = true;
    bool paused_ = false;
    int limit_ = -1;       // none of our own
    QStringList missing_;  // library folders not there (yet)
    // A changed path -> its size and time when last looked at.
    QHash<QString, std::pair<qint64, qint64>> pending_;
};

}  // namespace qbx
