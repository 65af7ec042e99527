#include "LibraryController.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "BackgroundJob.h"
#include "LibraryPane.h"
#include "LibraryWatcher.h"
#include "WorkProgress.h"
#include "dialogs/ErrorReportDialog.h"
#include "library/LibraryIndex.h"
#include "settings/ErrorTexts.h"
#include "settings/Messages.h"
#include "settings/Settings.h"
#include "widgets/Interaction.h"

namespace qbx {

namespace {

// At most this many results are listed; the count says how many there are.
constexpr int kShownHits = 500;

// A rescued document's note: its report says it was rescued ("Rescued:
// articles found: 3; ..."), so it stands alone.
QString RescueNote(const QString& reason) {
    QString note = LocalizedErrorText(reason);
    if (note.isEmpty()) return Message(Msg::LibraryRescued).arg(QString());
    note[0] = note[0].toUpper();
    return note;
}

bool IsUnder(const QString& path, const QStringList& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString& f) { return path == f || path.startsWith(f + u'/'); });
}

// A document that cannot be read now: its file (with its folder, an
// unplugged disk or a folder moved away) is not there.
bool Unreachable(const QString& path) { return !QFileInfo::exists(path); }

}  // namespace

LibraryController::LibraryController(Window window, QObject* parent) : QObject(parent), w_(std::move(window)) {
    watcher_ = new LibraryWatcher(this);
    connect(watcher_, &LibraryWatcher::Changed, this,
            [this](const QStringList& paths) { RunGuarded([&] { Changed(paths); }); });
    connect(watcher_, &LibraryWatcher::RescanNeeded, this, [this] {
        rescan_ = true;
        RunGuarded([&] { RunPending(); });
    });
}

LibraryController::~LibraryController() { Stop(); }

void LibraryController::FollowFolders(const QStringList& previous) {
    const QStringList folders = w_.settings->LibraryFolders;
    w_.pane->SetFolders(folders);
    watcher_->SetFolders(folders);
    for (const QString& folder : previous)
        if (!IsUnder(folder, folders)) dropped_ << folder;
    rescan_ = true;  // what changed while nobody watched
    RunPending();
}

void LibraryController::IndexIfNeverIndexed() {
    if (!w_.settings->LibraryFolders.isEmpty() && !Indexing() && !QFileInfo::exists(LibraryIndex::DefaultPath()))
        Index();
}

void LibraryController::Changed(const QStringList& paths) {
    for (const QString& path : paths)
        if (!changed_.contains(path)) changed_ << path;
    RunPending();
}

void LibraryController::RunPending() {
    if (Indexing() || refresh_) return;  // taken up when that job is done
    if (!QFileInfo::exists(LibraryIndex::DefaultPath())) {
        // Nothing indexed yet: the first Index now reads everything.
        changed_.clear();
        dropped_.clear();
        rescan_ = false;
        return;
    }
    if (changed_.isEmpty() && dropped_.isEmpty() && !rescan_) return;
    const QStringList folders = w_.settings->LibraryFolders;
    const QStringList paths = std::exchange(changed_, {}), dropped = std::exchange(dropped_, {});
    const bool rescan = std::exchange(rescan_, false);
    const std::map<QString, QString> encodings = w_.settings->DocumentEncodings;
    BackgroundJob* job = BackgroundJob::Start(
        this,
        [folders, paths, dropped, rescan, encodings](JobControl& control) {
            LibraryIndex index(LibraryIndex::DefaultPath());
            index.EncodingOf = [encodings](const QString& path) { return ChosenEncoding(encodings, path); };
            for (const QString& folder : dropped) index.RemoveUnder(folder);
            IndexSummary s =
                rescan ? index.Update(folders,
                                      [&control](const IndexProgress& p) { return control.Report(p.done, p.total); })
                       : index.UpdatePaths(paths);
            s.removed += int(dropped.size());  // the page shows fewer documents
            return s;
        },
        [this](const IndexSummary& s, const std::string& error) {
            RunGuarded([&] {
                if (!error.empty())
                    w_.pane->SetStatus(LocalizedErrorText(QString::fromUtf8(error.c_str())));
                else if (s.indexed || s.removed || s.passwords || s.damaged)
                    Search();  // the current query over the index as it is now
            });
        });
    refresh_ = job;
    connect(job, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { RunPending(); }); });
}

LibraryIndex* LibraryController::Reader() {
    if (!reader_) reader_ = std::make_unique<LibraryIndex>(LibraryIndex::DefaultPath());
    return reader_.get();
}

// What the page shows, read from the index on a worker.
struct LibraryController::PageContents {
    std::vector<LibraryDocument> documents;
    qint64 indexBytes = 0;
    std::vector<LibraryHit> hits;  // of the query, when there is one
    QSet<QString> unreachable;     // documents that cannot be read now
};

// The index is read on a worker: each hit is read from its document to check
// it, so a query many articles match reads much of the library, and an
// indexing run may hold the index for a while. A query typed after it drops
// its result.
void LibraryController::Search(const QString& status) {
    LibraryPane* pane = w_.pane;
    const QString text = pane->SearchBox()->text();
    if (query_) query_->Abandon();
    if (!QFileInfo::exists(LibraryIndex::DefaultPath())) {
        pane->ShowNotes({});
        pane->SetStatus(
            Message(w_.settings->LibraryFolders.isEmpty() ? Msg::LibraryNoFolders : Msg::LibraryNotIndexed));
        return;
    }
    if (!text.isEmpty()) pane->SetStatus(Message(Msg::SearchingNow) + u' ' + text);  // the table trims the space
    const std::map<QString, QString> encodings = w_.settings->DocumentEncodings;
    query_ = BackgroundJob::Start(
        this,
        [text, encodings](JobControl& control) {
            LibraryIndex index(LibraryIndex::DefaultPath());
            index.EncodingOf = [encodings](const QString& path) { return ChosenEncoding(encodings, path); };
            PageContents page;
            if (!text.isEmpty())
                page.hits = index.Search(text, -1, LibraryIndex::Changed::ReadAgain,
                                         [&control] { return !control.Cancelled(); });
            page.documents = index.Documents();  // after the search, which may have read some again
            page.indexBytes = index.FileSize();
            // Asked here: a stat of an unplugged disk's path can take long.
            if (text.isEmpty()) {
                for (const LibraryDocument& d : page.documents)
                    if (Unreachable(d.path)) page.unreachable.insert(d.path);
            } else {
                for (size_t i = 0; i < page.hits.size() && i < size_t(kShownHits); ++i)
                    if (!page.unreachable.contains(page.hits[i].document) && Unreachable(page.hits[i].document))
                        page.unreachable.insert(page.hits[i].document);
            }
            return page;
        },
        [this, text, status](PageContents page, const std::string& error) {
            RunGuarded([&] {
                ShowPage(text, page, error);
                if (!status.isEmpty() && error.empty()) w_.pane->SetStatus(status);
            });
        });
}

void LibraryController::ShowPage(const QString& text, PageContents& page, const std::string& error) {
    LibraryPane* pane = w_.pane;
    if (!error.empty()) {
        pane->ShowNotes({});
        pane->SetStatus(LocalizedErrorText(QString::fromUtf8(error.c_str())));
        return;
    }
    int articles = 0;
    for (const LibraryDocument& d : page.documents) articles += d.articles;
    pane->SetSummary(Message(Msg::LibraryIndexInfo)
                         .arg(page.documents.size())
                         .arg(articles)
                         .arg(QLocale().formattedDataSize(page.indexBytes)));
    if (text.isEmpty()) {
        // Without a query: what the index holds, and the documents it left
        // out, rescued, or cannot read now.
        QStringList notes;
        for (const LibraryDocument& d : page.documents) {
            if (page.unreachable.contains(d.path)) notes << Message(Msg::LibraryMissing) + u'\n' + d.path;
            if (d.state == LibraryDocument::State::Password)
                notes << Message(Msg::LibraryPassword) + u'\n' + d.path;
            else if (d.state == LibraryDocument::State::Damaged)
                notes << Message(Msg::LibraryDamaged).arg(LocalizedErrorText(d.reason)) + u'\n' + d.path;
            else if (d.rescued)
                notes << RescueNote(d.reason) + u'\n' + d.path;
        }
        pane->ShowNotes(notes);
        pane->SetStatus(Message(Msg::LibraryArticles).arg(page.documents.size()).arg(articles));
        return;
    }
    pane->SetStatus(Message(Msg::LibraryHits).arg(page.hits.size()));
    if (page.hits.size() > size_t(kShownHits)) page.hits.resize(kShownHits);
    // The language tables trim their texts: the space before the mark is added here.
    pane->ShowHits(page.hits, page.unreachable, u' ' + Message(Msg::LibraryMissingMark));
}

void LibraryController::Index(const QString& changedDocument) {
    if (Indexing()) return;
    const QStringList folders = w_.settings->LibraryFolders;
    if (folders.isEmpty() && changedDocument.isEmpty()) {
        Interaction().Message(w_.parent, Message(Msg::LibraryNoFolders), Message(Msg::LibraryTitle),
                              QMessageBox::Information);
        ChooseFolders();
        return;
    }
    // The worker writes through a connection of its own (the page keeps
    // reading through the controller's) and reads its own copy of the
    // encodings the user chose.
    const std::map<QString, QString> encodings = w_.settings->DocumentEncodings;
    BackgroundJob* job = BackgroundJob::Start(
        this,
        [folders, changedDocument, encodings](JobControl& control) {
            LibraryIndex index(LibraryIndex::DefaultPath());
            index.EncodingOf = [encodings](const QString& path) { return ChosenEncoding(encodings, path); };
            if (!changedDocument.isEmpty()) {
                control.Report(0, 1);
                index.Refresh(changedDocument);
                return IndexSummary{};
            }
            return index.Update(folders,
                                [&control](const IndexProgress& p) { return control.Report(p.done, p.total); });
        },
        [this, changedDocument](const IndexSummary& s, const std::string& error) {
            // What changed while the run walked the folders is looked for by
            // one more walk (by size and time, quick); a cancelled run leaves it.
            if (changedDocument.isEmpty() && error.empty() && !s.cancelled) rescan_ = true;
            RunGuarded([&] {
                if (!error.empty()) {
                    Interaction().Message(w_.parent, LocalizedErrorText(QString::fromUtf8(error.c_str())),
                                          Message(Msg::LibraryTitle), QMessageBox::Critical);
                    return;
                }
                // The results as the index now has them, and what the run did.
                if (!changedDocument.isEmpty()) return Search();
                QString status = Message(Msg::LibraryIndexed)
                                     .arg(s.indexed)
                                     .arg(s.unchanged)
                                     .arg(s.removed)
                                     .arg(s.passwords)
                                     .arg(s.damaged);
                // A folder that is away (an unplugged disk) was not read: said so, by name.
                for (const QString& folder : s.away)
                    status += u'\n' + Message(Msg::LibraryFolderAway).arg(QDir::toNativeSeparators(folder));
                Search(status);
            });
        });
    job_ = job;
    if (changedDocument.isEmpty()) {
        watcher_->SetPaused(true);  // the run reads them all
        changed_.clear();
        connect(job, &BackgroundJob::Finished, watcher_, [this] { watcher_->SetPaused(false); });
    }
    // Changes seen meanwhile are taken up once it is done.
    connect(job, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { RunPending(); }); });
    ShowJobProgress(
        *job, w_.parent, QStringLiteral("LibraryProgress"), Message(Msg::LibraryTitle),
        CountItems([](int current, int total) { return Message(Msg::LibraryIndexing).arg(current).arg(total); }));
    QPushButton* button = w_.pane->IndexButton();
    button->setEnabled(false);
    connect(job, &BackgroundJob::Finished, button, [button] { button->setEnabled(true); });
}

void LibraryController::Stop() {
    watcher_->SetFolders({});
    changed_.clear();
    dropped_.clear();
    rescan_ = false;
    for (BackgroundJob* job : {job_.data(), refresh_.data(), query_.data()}) {
        if (!job) continue;
        job->Abandon();
        job->Wait();
    }
}

void LibraryController::OpenHit() {
    QString document;
    int article = 0;
    if (!w_.pane->ChosenHit(document, article)) return;
    // Its folder is away (an unplugged disk): kept as it is, said so.
    if (Unreachable(document) && !QFileInfo(QFileInfo(document).absolutePath()).isDir())
        return w_.pane->SetStatus(Message(Msg::LibraryMissing));
    // A document changed since it was indexed is indexed again first: the
    // article may have moved, gone, or gained a password.
    if (!Reader()->IsCurrent(document)) return Index(document);
    w_.openAt(document, article, w_.pane->SearchBox()->text());
}

void LibraryController::ChooseFolders() {
    w_.showLibraryOptions();
    w_.pane->SetFolders(w_.settings->LibraryFolders);
    Search();  // the page's hint follows the folders chosen
}

}  // namespace qbx
