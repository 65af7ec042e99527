// The library page's work: every document under the library's folders
// searched at once from the index, indexing as a background job with its
// progress window, and a result opened at its article (a document changed
// since it was indexed is indexed again first). It owns the page's reading
// connection to the index and the running job.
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
    void Search();
    // Indexes the library's folders, or only `changedDocument` when given.
    void Index(const QString& changedDocument = QString());
    bool Indexing() const { return !job_.isNull(); }
    // Stops a running indexing run and waits for it (what it finished stays);
    // nothing more is said (the window is closing).
    void Stop();
    void OpenHit();
    void ChooseFolders();

private:
    LibraryIndex* Reader();  // opened when first used

    Window w_;
    QPointer<BackgroundJob> job_;
    std::unique_ptr<LibraryIndex> reader_;
};

}  // namespace qbx
