// The open document: opening it (with its password), closing it, the
// encoding its text is read in and the Chinese script it is shown in, the
// window caption that names it, its private temporary folder, and the ways a
// user opens one (the Open dialog, recent files, the favourite, start-up).
// The panes follow its signals.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "document/DocumentSession.h"
#include "document/RescueReport.h"
#include "text/ChineseScript.h"
#include "text/TextEncoding.h"

class QWidget;

namespace qbx {

class RecentFiles;
class TempFolder;
struct Settings;

class DocumentController : public QObject {
    Q_OBJECT
public:
    // Dialogs and messages belong to `window`; `settings` keeps the encoding
    // chosen per document, the favourite and the last file; `recent` the
    // recent files.
    DocumentController(QWidget* window, Settings& settings, RecentFiles& recent);
    ~DocumentController() override;

    // The open document, or nothing; only opening and closing change it.
    DocumentSession* Session() const { return session_.get(); }
    bool IsOpen() const { return session_ != nullptr; }
    // What the rescue read of the open document found and lost; nothing when
    // it was read whole.
    const RescueReport* Rescue() const { return rescue_.get(); }
    // The rescue report of the open document, in a dialog.
    void ShowRescueReport();

    // Opens `fileName` whose document starts at `baseOffset`, asking for its
    // password; a refusal is said in a message. A damaged document is offered
    // a rescue read; refused, it throws.
    void Open(const QString& fileName, int64_t baseOffset);
    void Close();
    // Opens `path` (made absolute) in place of the open document, at the
    // document's start (after the program of a stand-alone book); the caption
    // shows it, and `remember` adds it to the recent files. False when it failed.
    bool OpenPath(const QString& path, bool readOnlyMark, bool remember);
    void ChooseAndOpen();
    // The recent file at `position` (0 first), and the favourite: in place of
    // the open document unless it is that one; a path that fails stays listed.
    void OpenRecent(int position);
    void OpenFavourite();
    // The start-up document: the one argument, else our own executable's
    // document, else the last file when the settings say so; else none.
    void OpenStartup(const QStringList& arguments, const QString& executablePath);

    // How the document's text reads, remembered by its absolute path.
    EncodingChoice Encoding() const { return encodingChoice_; }
    void SetEncoding(EncodingChoice choice);
    ChineseScript Script() const { return script_; }
    void SetScript(ChineseScript script);

    // The program's name, and with a document " - " its path and, when it was
    // opened so, the read-only mark and the mark of a rescued one, in the
    // current language.
    QString Caption() const;
    // The document's private temporary folder (with a trailing "/"), made
    // when first asked for and removed with the document. Throws when it
    // cannot be made.
    QString TemporaryFolder();

signals:
    void Opened();
    // Before the session goes: views let go of what they read from it.
    void Closing();
    void Closed();
    // The encoding or the script changed: titles and text are shown again.
    void TextsChanged();
    void CaptionChanged(const QString& caption);

private:
    void OpenInstead(const QString& path);
    std::optional<std::string> AskPassword(TextEncoding encoding);
    bool AskToRescue(const QString& fileName);
    void OpenRescued(const QString& fileName, int64_t baseOffset, std::optional<std::string> password);
    void UpdateCutMark();
    void SetCaption(const QString& path, bool readOnlyMark);
    EncodingChoice StoredEncoding(const QString& path) const;

    QWidget* window_;
    Settings& settings_;
    RecentFiles& recent_;
    std::unique_ptr<DocumentSession> session_;
    std::unique_ptr<RescueReport> rescue_;
    EncodingChoice encodingChoice_ = EncodingChoice::Auto;
    ChineseScript script_ = ChineseScript::Stored;
    QString captionPath_;
    bool readOnlyMark_ = false;
    QString lastFolder_;  // where the Open dialog starts
    std::unique_ptr<TempFolder> temporary_;
};

}  // namespace qbx
