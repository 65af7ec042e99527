// The library page's work: every document under the library's folders
// searched at once from the index, indexing as a background job with its
// progress window, and a result opened at its article (a document changed
// since it was indexed is indexed again first). It owns the page's reading
// connection to the index and the running job. While the window runs, its
// watcher reports the documents that changed, and they are indexed again
// on a worker without a word.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace qbx {

class BackgroundJob;
class LibraryIndex;
class LibraryPane;
class LibraryWatcher;
struct Settings;

class LibraryController : public QObject {
    Q_OBJECT
public:
    // What it needs of the window.
    struct Window {
        QWidget* parent = nullptr;  // of its messages and progress window
        LibraryPane* pane = nullptr;
        const Settings* settings = nullptr;  // the library's folders and the documents' encodings
        // Opens `document` (unless it is open) at `article` with `words` selected.
        std::function<void(const QString& document, int article, const QString& words)> openAt;
        // The options dialog at its library page.
        std::function<void()> showLibraryOptions;
    };
    explicit LibraryController(Window window, QObject* parent = nullptr);
    ~LibraryController() override;

    // Results of the page's box, or without a query what the index holds.
    // `status`, when given, is shown once the page is read, in place of its own.
    void Search(const QString& status = QString());
    // Indexes the library's folders, or only `changedDocument` when given.
    void Index(const QString& changedDocument = QString());
    bool Indexing() const { return !job_.isNull(); }
    // Indexes the library's folders as Index now does when there are some
    // and nothing was ever indexed (the watcher keeps an index current, but
    // makes none).
    void IndexIfNeverIndexed();
    // The page's contents are being read on a worker.
    bool Searching() const { return !query_.isNull(); }
    // Stops a running indexing run and waits for it (what it finished stays);
    // nothing more is said (the window is closing).
    void Stop();
    void OpenHit();
    void ChooseFolders();
    // Watches the library's folders as the settings now have them and
    // brings the index up to date on a worker (what changed while the window
    // was closed, and the documents of `previous` folders left out now go).
    void FollowFolders(const QStringList& previous);
    // A background update is running or waiting (a watched change, the check
    // at start); the page refreshes when it is done.
    bool Refreshing() const { return !refresh_.isNull() || rescan_ || !changed_.isEmpty(); }
    LibraryWatcher& Watcher() { return *watcher_; }

private:
    LibraryIndex* Reader();  // opened when first used
    void Changed(const QStringList& paths);
    struct PageContents;
    // The page as the worker read it for the query `text` (empty: none).
    void ShowPage(const QString& text, PageContents& page, const std::string& error);
    // Starts the waiting background update unless a job is running.
    void RunPending();

    Window w_;
    QPointer<BackgroundJob> job_;
    QPointer<BackgroundJob> refresh_;
    QPointer<BackgroundJob> query_;  // the hits of the query typed last
    LibraryWatcher* watcher_;
    QStringList changed_, dropped_;  // paths to bring up to date; folders whose documents go
    bool rescan_ = false;            // the folders walked as Index now does
    std::unique_ptr<LibraryIndex> reader_;
};

}  // namespace qbx
