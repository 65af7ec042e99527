#include "LibraryController.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "BackgroundJob.h"
#include "LibraryPane.h"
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

}  // namespace

LibraryController::LibraryController(Window window, QObject* parent) : QObject(parent), w_(std::move(window)) {}

LibraryController::~LibraryController() { Stop(); }

LibraryIndex* LibraryController::Reader() {
    if (!reader_) reader_ = std::make_unique<LibraryIndex>(LibraryIndex::DefaultPath());
    return reader_.get();
}

void LibraryController::Search() {
    LibraryPane* pane = w_.pane;
    const QString text = pane->SearchBox()->text();
    if (!QFileInfo::exists(LibraryIndex::DefaultPath())) {
        pane->ShowNotes({});
        pane->SetStatus(
            Message(w_.settings->LibraryFolders.isEmpty() ? Msg::LibraryNoFolders : Msg::LibraryNotIndexed));
        return;
    }
    try {
        LibraryIndex* index = Reader();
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
        reader_.reset();
        pane->ShowNotes({});
        pane->SetStatus(QString::fromUtf8(e.what()));
    }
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
            RunGuarded([&] {
                if (!error.empty()) {
                    Interaction().Message(w_.parent, LocalizedErrorText(QString::fromUtf8(error.c_str())),
                                          Message(Msg::LibraryTitle), QMessageBox::Critical);
                    return;
                }
                Search();  // the results as the index now has them
                if (!changedDocument.isEmpty()) return;
                w_.pane->SetStatus(Message(Msg::LibraryIndexed)
                                       .arg(s.indexed)
                                       .arg(s.unchanged)
                                       .arg(s.removed)
                                       .arg(s.passwords)
                                       .arg(s.damaged));
            });
        });
    job_ = job;
    ShowJobProgress(
        *job, w_.parent, QStringLiteral("LibraryProgress"), Message(Msg::LibraryTitle),
        CountItems([](int current, int total) { return Message(Msg::LibraryIndexing).arg(current).arg(total); }));
    QPushButton* button = w_.pane->IndexButton();
    button->setEnabled(false);
    connect(job, &BackgroundJob::Finished, button, [button] { button->setEnabled(true); });
}

void LibraryController::Stop() {
    if (!job_) return;
    job_->Abandon();
    job_->Wait();
}

void LibraryController::OpenHit() {
    QString document;
    int article = 0;
    if (!w_.pane->ChosenHit(document, article)) return;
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
