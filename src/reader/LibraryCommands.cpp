// The library page: every document under the library's folders searched at
// once from the index, indexing on a worker thread with a progress window
// whose Cancel stops it, and a result opened at its article with the words
// selected (through the usual password rules).
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <atomic>

#include "ContentsModel.h"
#include "ContentsPane.h"
#include "DocumentController.h"
#include "LibraryPane.h"
#include "MainWindow.h"
#include "SearchController.h"
#include "WorkProgress.h"
#include "dialogs/ErrorReportDialog.h"
#include "library/LibraryIndex.h"
#include "settings/ErrorTexts.h"
#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {

namespace {

// At most this many results are listed; the count says how many there are.
constexpr int kShownHits = 500;

struct IndexingRun : WorkCounts {
    IndexSummary summary;
    QString error;
};

}  // namespace

LibraryIndex* MainWindow::LibraryForSearch() {
    if (!libraryIndex_) libraryIndex_ = std::make_unique<LibraryIndex>(LibraryIndex::DefaultPath());
    return libraryIndex_.get();
}

void MainWindow::SearchLibrary() {
    LibraryPane* pane = contentsPane_->Library();
    const QString text = pane->SearchBox()->text();
    if (!QFileInfo::exists(LibraryIndex::DefaultPath())) {
        pane->ShowNotes({});
        pane->SetStatus(Message(settings_->LibraryFolders.isEmpty() ? Msg::LibraryNoFolders : Msg::LibraryNotIndexed));
        return;
    }
    try {
        LibraryIndex* index = LibraryForSearch();
        if (text.isEmpty()) {
            // Without a query: what the index holds, and the documents it left out.
            const std::vector<LibraryDocument> documents = index->Documents();
            QStringList notes;
            int articles = 0;
            for (const LibraryDocument& d : documents) {
                articles += d.articles;
                if (d.state == LibraryDocument::State::Password)
                    notes << Message(Msg::LibraryPassword) + u'\n' + d.path;
                if (d.state == LibraryDocument::State::Damaged)
                    notes << Message(Msg::LibraryDamaged).arg(LocalizedErrorText(d.reason)) + u'\n' + d.path;
            }
            pane->ShowNotes(notes);
            pane->SetStatus(Message(Msg::LibraryArticles).arg(documents.size()).arg(articles));
            return;
        }
        std::vector<LibraryHit> hits = index->Search(text);
        pane->SetStatus(Message(Msg::LibraryHits).arg(hits.size()));
        if (hits.size() > size_t(kShownHits)) hits.resize(kShownHits);
        pane->ShowHits(hits);
    } catch (const LibraryError& e) {
        libraryIndex_.reset();
        pane->ShowNotes({});
        pane->SetStatus(QString::fromUtf8(e.what()));
    }
}

bool MainWindow::IndexingLibrary() const { return !libraryThread_.isNull(); }

void MainWindow::IndexLibrary(const QString& changedDocument) {
    if (IndexingLibrary()) return;
    const QStringList folders = settings_->LibraryFolders;
    if (folders.isEmpty() && changedDocument.isEmpty()) {
        Interaction().Message(this, Message(Msg::LibraryNoFolders), Message(Msg::LibraryTitle),
                              QMessageBox::Information);
        ChooseLibraryFolders();
        return;
    }
    auto run = std::make_shared<IndexingRun>();
    libraryCancel_ = run->cancel;
    QProgressDialog* progress =
        ShowWorkProgress(this, QStringLiteral("LibraryProgress"), Message(Msg::LibraryTitle), run,
                         [](int done, int total) { return Message(Msg::LibraryIndexing).arg(done).arg(total); });
    contentsPane_->Library()->IndexButton()->setEnabled(false);

    // The worker writes through a connection of its own (the page keeps
    // reading through the window's) and reads its own copy of the encodings
    // the user chose.
    const std::map<QString, QString> encodings = settings_->DocumentEncodings;
    QThread* worker = QThread::create([folders, changedDocument, run, encodings] {
        try {
            LibraryIndex index(LibraryIndex::DefaultPath());
            index.EncodingOf = [encodings](const QString& path) { return ChosenEncoding(encodings, path); };
            if (!changedDocument.isEmpty()) {
                run->total = 1;
                index.Refresh(changedDocument);
                return;
            }
            run->summary = index.Update(folders, [run](const IndexProgress& p) {
                run->done = p.done;
                run->total = p.total;
                return !*run->cancel;
            });
        } catch (const std::exception& e) {
            run->error = QString::fromUtf8(e.what());
        }
    });
    libraryThread_ = worker;
    connect(worker, &QThread::finished, this,
            [this, worker, run, changedDocument, progress = QPointer<QProgressDialog>(progress)] {
                worker->deleteLater();
                if (progress) progress->close();
                contentsPane_->Library()->IndexButton()->setEnabled(true);
                if (closing_) return;
                RunGuarded([&] {
                    if (!run->error.isEmpty()) {
                        Interaction().Message(this, LocalizedErrorText(run->error), Message(Msg::LibraryTitle),
                                              QMessageBox::Critical);
                        return;
                    }
                    SearchLibrary();  // the results as the index now has them
                    if (!changedDocument.isEmpty()) return;
                    const IndexSummary& s = run->summary;
                    contentsPane_->Library()->SetStatus(Message(Msg::LibraryIndexed)
                                                            .arg(s.indexed)
                                                            .arg(s.unchanged)
                                                            .arg(s.removed)
                                                            .arg(s.passwords)
                                                            .arg(s.damaged));
                });
            });
    worker->start();
}

// Closing the window stops an indexing run and waits for it (what it finished stays).
void MainWindow::StopLibraryIndexing() {
    if (!IndexingLibrary()) return;
    closing_ = true;
    if (libraryCancel_) *libraryCancel_ = true;
    libraryThread_->wait();
}

void MainWindow::OpenLibraryHit() {
    QString document;
    int article = 0;
    if (!contentsPane_->Library()->ChosenHit(document, article)) return;
    LibraryIndex* index = LibraryForSearch();
    // A document changed since it was indexed is indexed again first: the
    // article may have moved, gone, or gained a password.
    if (!index->IsCurrent(document)) return IndexLibrary(document);
    const bool open = Session() && QString::fromStdString(Session()->FileName()) == document;
    if (!open && !documents_->OpenPath(document, true, true)) return;
    if (article >= Model()->Count()) return;
    // Selected in the text as a full-text hit is.
    search_->ShowTextHit(article, contentsPane_->Library()->SearchBox()->text());
}

void MainWindow::ChooseLibraryFolders() {
    ShowOptions(true);
    contentsPane_->Library()->SetFolders(settings_->LibraryFolders);
}

}  // namespace qbx
