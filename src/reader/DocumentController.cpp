/*
 * Opens, closes and tracks the window's one open document, and turns each result of a read into a
 * message, a password prompt or an offer of a rescue read. Open and OpenRescued each end with a
 * DocumentSession whose encoding comes from the choice stored for the path or from a title sample,
 * then emit Opened. Close emits Closing, frees the session, the rescue report and the temporary
 * folder, resets the caption and emits Closed. Open reports failure through messages, not a return
 * value, so the path-based entry points close first and then check session_ to learn whether the
 * open worked.
 */
#include "DocumentController.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QWidget>

#include "dialogs/PasswordDialog.h"
#include "dialogs/RescueReportDialog.h"
#include "document/BookOffset.h"
#include "document/QbxError.h"
#include "document/RescueRead.h"
#include "settings/Messages.h"
#include "settings/RecentFiles.h"
#include "settings/Settings.h"
#include "shell/Desktop.h"
#include "text/CodePageText.h"
#include "widgets/Interaction.h"
#include "widgets/WaitCursor.h"

namespace qbx {

DocumentController::DocumentController(QWidget* window, Settings& settings, RecentFiles& recent)
    : QObject(window), window_(window), settings_(settings), recent_(recent) {}

DocumentController::~DocumentController() = default;

EncodingChoice DocumentController::StoredEncoding(const QString& path) const {
    // Keyed by the absolute path, so a file reached through a relative path finds the same stored
    // choice.
    return ChosenEncoding(settings_.DocumentEncodings, QFileInfo(path).absoluteFilePath());
}

void DocumentController::Open(const QString& fileName, int64_t baseOffset) {
    // Checked before any read, so a missing path or a folder gets a plain warning instead of an
    // open error.
    if (!QFileInfo(fileName).isFile()) {
        Interaction().Message(window_, Message(Msg::DocumentMissing), Message(Msg::Warning), QMessageBox::Warning);
        return;
    }
    const std::string path = fileName.toStdString();
    // The password is asked before the catalog is read, and only once. It is
    // encoded as the titles are, so their encoding is settled first.
    const EncodingChoice choice = StoredEncoding(fileName);
    std::optional<TextEncoding> encoding;
    std::optional<std::string> password;
    // The first try has no password; only a NeedsPassword result leads to the prompt, and the
    // second call's result replaces the first.
    OpenResult result = QbxDocument::Open(path, baseOffset);
    if (result.status == OpenResult::Status::NeedsPassword) {
        encoding = ResolveEncoding(choice, result.titleSample);
        password = AskPassword(*encoding);
        // Cancelling the dialog ends the open quietly, with no message.
        if (!password) return;
        result = QbxDocument::Open(path, baseOffset, password);
    }
    switch (result.status) {
    case OpenResult::Status::Opened:
        break;
    case OpenResult::Status::WrongPassword:
        Interaction().Message(window_, Message(Msg::WrongPassword), Message(Msg::ProgramName), QMessageBox::Critical);
        return;
    // NeedsPassword can still come back from the second call; it is handled like an unreadable
    // file.
    case OpenResult::Status::NeedsPassword:
    case OpenResult::Status::CannotRead:
        // Only damage earns a rescue offer, and the password already typed is passed on so the
        // rescue read does not ask again; a refused offer goes up as an exception, not a message.
        if (result.damaged) {
            if (AskToRescue(fileName)) return OpenRescued(fileName, baseOffset, password);
            throw QbxError(QbxError::Kind::Damaged, result.message);  // to the error report
        }
        Interaction().Message(window_, Message(Msg::CannotOpenDocument), Message(Msg::Warning), QMessageBox::Warning);
        return;
    }
    // Building the session can itself find damage in the catalog, so the rescue is offered here as
    // well.
    try {
        WaitCursor wait;
        session_ = std::make_unique<DocumentSession>(result.document);
        // When a password was asked, the encoding it was typed in is reused; otherwise the
        // encoding is resolved now from the session's own title sample.
        session_->SetEncoding(encoding ? *encoding : ResolveEncoding(choice, session_->TitleSample()));
        // Records the choice, which may be Auto, rather than the resolved encoding.
        encodingChoice_ = choice;
    } catch (const QbxError& e) {
        Close();  // a damaged catalog leaves no half-open document behind
        // Any error other than damage, or damage whose rescue is refused, is rethrown after the
        // close.
        if (e.kind() != QbxError::Kind::Damaged || !AskToRescue(fileName)) throw;
        return OpenRescued(fileName, baseOffset, password);
    } catch (...) {
        Close();
        throw;
    }
    try {
        // If a listener throws, the document is closed again, so no view is left half set up.
        emit Opened();
    } catch (...) {
        Close();
        throw;
    }
}

// The document password typed, encoded as the titles are; nothing when cancelled.
std::optional<std::string> DocumentController::AskPassword(TextEncoding encoding) {
    PasswordDialog dialog(window_, encoding);
    if (Interaction().Exec(&dialog) == QDialog::Rejected) return std::nullopt;
    // Encoded through EncodeDocumentText and handed on as raw bytes, the form the titles are
    // stored in.
    return EncodeDocumentText(encoding, dialog.Password()).toStdString();
}

bool DocumentController::AskToRescue(const QString& fileName) {
    // Anything other than an explicit Yes counts as a refusal.
    return Interaction().Message(window_, Message(Msg::OfferRescue).arg(QFileInfo(fileName).fileName()),
                                 Message(Msg::ProgramName), QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Reads what survives; a password already given is not asked again, and one
// the surviving header asks for is asked once.
void DocumentController::OpenRescued(const QString& fileName, int64_t baseOffset, std::optional<std::string> password) {
    const std::string path = fileName.toStdString();
    const EncodingChoice choice = StoredEncoding(fileName);
    std::optional<TextEncoding> encoding;
    // Default options, used unchanged for both attempts.
    RescueOptions options;
    RescueOpening opening;
    {
        WaitCursor wait;
        // The wait cursor is scoped to the read, so it is gone before any password dialog appears.
        opening = RescueDocument(path, baseOffset, password, options);
    }
    if (opening.result.status == OpenResult::Status::NeedsPassword) {
        encoding = ResolveEncoding(choice, opening.result.titleSample);
        // Asked at most once here; a cancel ends the rescue with no message.
        const std::optional<std::string> typed = AskPassword(*encoding);
        if (!typed) return;
        WaitCursor wait;
        opening = RescueDocument(path, baseOffset, typed, options);
    }
    switch (opening.result.status) {
    case OpenResult::Status::Opened:
        break;
    case OpenResult::Status::WrongPassword:
        Interaction().Message(window_, Message(Msg::WrongPassword), Message(Msg::ProgramName), QMessageBox::Critical);
        return;
    // Unlike Open, no further rescue is offered: any failure here is only a warning.
    case OpenResult::Status::NeedsPassword:
    case OpenResult::Status::CannotRead:
        Interaction().Message(window_, Message(Msg::CannotOpenDocument), Message(Msg::Warning), QMessageBox::Warning);
        return;
    }
    // The rescue read hands over a ready session, so no DocumentSession is built here.
    session_ = std::move(opening.session);
    session_->SetEncoding(encoding ? *encoding : ResolveEncoding(choice, session_->TitleSample()));
    // Comes after the encoding is set, because the cut mark is encoded in the session's current
    // encoding.
    UpdateCutMark();
    encodingChoice_ = choice;
    // Keeping the report also makes Caption add the rescued mark.
    rescue_ = std::make_unique<RescueReport>(std::move(opening.report));
    try {
        emit Opened();
    } catch (...) {
        Close();
        throw;
    }
    // Shown after the Opened handlers have run, so the views are already filled behind the dialog.
    ShowRescueReport();
}

void DocumentController::ShowRescueReport() {
    if (!rescue_) return;
    RescueReportDialog dialog(window_, *rescue_);
    Interaction().Exec(&dialog);
}

void DocumentController::Close() {
    // Runs the same way with no document open, so both signals fire even then.
    emit Closing();
    session_.reset();
    rescue_.reset();
    temporary_.reset();
    SetCaption(QString(), false);
    emit Closed();
}

void DocumentController::SetCaption(const QString& path, bool readOnlyMark) {
    captionPath_ = path;
    readOnlyMark_ = readOnlyMark;
    emit CaptionChanged(Caption());
}

QString DocumentController::Caption() const {
    // An empty path is the state with no document: the program's name alone.
    if (captionPath_.isEmpty()) return Message(Msg::ProgramName);
    // The language tables trim their texts: the space before each mark is added here.
    return Message(Msg::ProgramName) + QStringLiteral(" - ") + captionPath_ +
           (readOnlyMark_ ? u' ' + Message(Msg::ReadOnlyMark) : QString()) +
           (rescue_ ? u' ' + Message(Msg::RescuedMark) : QString());
}

bool DocumentController::OpenPath(const QString& path, bool readOnlyMark, bool remember) {
    // Remembered paths must work from any folder the next start runs in.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // The current document is closed even for an empty path, which then leaves nothing open.
    Close();
    if (absolute.isEmpty()) return false;
    // A stand-alone book's document starts after its program, however it is opened.
    Open(absolute, DocumentBaseOffset(absolute.toStdString()));
    // Open reports its own failures, so success is read from whether a session now exists.
    if (!session_) return false;
    SetCaption(absolute, readOnlyMark);
    // Only a successful open goes into the recent list.
    if (remember) recent_.Add(absolute);
    return true;
}

void DocumentController::ChooseAndOpen() {
    const QString path =
        Interaction().OpenFileName(window_, Message(Msg::OpenTitle), lastFolder_, Message(Msg::OpenFilter));
    if (path.isEmpty()) return;
    // Remembered for the next dialog only when a file was actually chosen.
    lastFolder_ = QFileInfo(path).absolutePath();
    // Files picked by hand open with the read-only mark and are added to the recent list.
    OpenPath(path, true, true);
}

void DocumentController::OpenInstead(const QString& path) {
    // When that same file, compared by absolute path, is already open, it is neither closed nor
    // read again.
    if (session_ && !path.isEmpty() &&
        QString::fromStdString(session_->FileName()) == QFileInfo(path).absoluteFilePath())
        return;
    OpenPath(path, true, true);
}

void DocumentController::OpenRecent(int position) { OpenInstead(recent_.Item(position)); }

void DocumentController::OpenFavourite() { OpenInstead(settings_.MyLoveFile); }

void DocumentController::OpenStartup(const QStringList& arguments, const QString& executablePath) {
    // Exactly one argument is taken as the file; any other count, for example two, falls through
    // to the executable's own document and then the last file.
    if (arguments.size() == 1) {
        OpenPath(arguments[0], false, true);
        return;
    }
    // With an offset, the executable itself is opened as the document from there; if that fails,
    // the last file is tried next.
    if (const auto offset = BookDocumentOffset(executablePath.toStdString())) {
        Close();
        Open(executablePath, *offset);
        if (session_) {
            SetCaption(executablePath, false);
            return;
        }
    }
    // Opened without the read-only mark and without touching the recent list.
    if (settings_.LoadNearFile && !settings_.NearFile.isEmpty() && OpenPath(settings_.NearFile, false, false)) return;
    // Ends in the no-document state, with the caption reset, whichever branch failed.
    Close();
}

void DocumentController::SetEncoding(EncodingChoice choice) {
    if (!session_) return;
    encodingChoice_ = choice;
    const QString path = QFileInfo(QString::fromStdString(session_->FileName())).absoluteFilePath();
    // Auto is stored as the absence of an entry, so the map holds only explicit choices.
    if (choice == EncodingChoice::Auto)
        settings_.DocumentEncodings.erase(path);
    else
        settings_.DocumentEncodings[path] = QString::fromUtf8(EncodingChoiceName(choice).data());
    const TextEncoding encoding = ResolveEncoding(choice, session_->TitleSample());
    // A choice that resolves to the encoding already in use updates the stored setting but rereads
    // nothing; for example, Auto resolving to the encoding the explicit choice before it had
    // given.
    if (encoding == session_->Encoding()) return;
    session_->SetEncoding(encoding);
    // The cut mark is encoded again so it matches the new encoding.
    UpdateCutMark();
    emit TextsChanged();
}

// A rescued text that breaks off ends with the mark in the document's encoding.
void DocumentController::UpdateCutMark() {
    // Needs an open session; both callers reach it only after session_ is set.
    SetCutMark(session_->Document(), session_->Encoding(),
               EncodeDocumentText(session_->Encoding(), Message(Msg::RescueCutMark)).toStdString());
}

void DocumentController::SetScript(ChineseScript script) {
    // Only stored and announced; the views redraw on TextsChanged.
    script_ = script;
    emit TextsChanged();
}

QString DocumentController::TemporaryFolder() {
    // An empty TempDir setting means the private temporary directory.
    const QString parent = settings_.TempDir.isEmpty() ? PrivateTempDir() : settings_.TempDir;
    // A new folder is made when none exists or the last one has an empty path, so a failed attempt
    // is tried again on the next call.
    if (!temporary_ || temporary_->Path().isEmpty())
        temporary_ = std::make_unique<TempFolder>(parent, QStringLiteral("document-"));
    // An empty path even after making one is taken as failure.
    if (temporary_->Path().isEmpty())
        throw QbxError(QbxError::Kind::Io, "cannot make a temporary folder in " + parent.toStdString());
    return temporary_->Path();
}

}  // namespace qbx
