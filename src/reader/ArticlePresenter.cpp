#include "ArticlePresenter.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>

#include "ArticleView.h"
#include "ContentsModel.h"
#include "DateTexts.h"
#include "DocumentController.h"
#include "MailPage.h"
#include "WebView.h"
#include "dialogs/ErrorReportDialog.h"
#include "document/BodyStream.h"
#include "document/QbxError.h"
#include "document/QbxText.h"
#include "readbook/ReadBookWindow.h"
#include "settings/Messages.h"
#include "settings/ViewLook.h"
#include "shell/Desktop.h"
#include "text/CodePageText.h"
#include "text/ProgressiveLoader.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"
#include "widgets/ScreenSize.h"

namespace qbx {
namespace {

// A node's body in pieces as they are read; the document stays open while
// the view still reads from it.
ProgressiveLoader::BodyPieces BodyPiecesOf(std::shared_ptr<const QbxDocument> document, const NodeRecord& record) {
    struct Reading {
        Reading(std::shared_ptr<const QbxDocument> d, const NodeRecord& r)
            : document(std::move(d)), stream(*document, r) {}
        std::shared_ptr<const QbxDocument> document;
        BodyStream stream;  // reads from `document`, so it goes first
    };
    auto reading = std::make_shared<Reading>(std::move(document), record);
    if (reading->stream.Size() > kMaxWholeBody)  // the view holds it whole, several times over
        ThrowTooLarge("body of the node at position " + std::to_string(record.Position), reading->stream.Size(),
                      kMaxWholeBody);
    return [reading] {
        if (reading->stream.AtEnd()) return std::string();
        const Bytes piece = reading->stream.Next(64 * 1024);
        return std::string(piece.begin(), piece.end());
    };
}

}  // namespace

ArticlePresenter::ArticlePresenter(ArticleView& view, QAction* webViewAction, DocumentController& documents,
                                   const ContentsModel& contents, QWidget* window)
    : QObject(window),
      view_(view),
      webViewAction_(webViewAction),
      documents_(documents),
      contents_(contents),
      window_(window) {
    connect(&documents_, &DocumentController::Opened, this, &ArticlePresenter::DocumentOpened);
    connect(&documents_, &DocumentController::Closing, this, &ArticlePresenter::DocumentClosing);
    connect(&documents_, &DocumentController::Closed, this, &ArticlePresenter::DocumentClosed);
    connect(&view_, &ArticleView::CaretMoved, this, [this] { emit Hint(view_.CaretPositionText()); });
    connect(view_.Loader(), &ProgressiveLoader::Finished, this, &ArticlePresenter::TextChanged);
    connect(view_.Loader(), &ProgressiveLoader::Failed, this, [](const QString& message) { ShowErrorReport(message); });
}

ArticlePresenter::~ArticlePresenter() = default;

void ArticlePresenter::DocumentOpened() {
    view_.SetDocumentOpen(true);
    view_.Title()->setText(QString());
}

void ArticlePresenter::DocumentClosing() {
    attachments_.clear();
    webPageIndex_ = -1;
    DropPageFiles();
    view_.ClearBody();
    view_.ClearAttachments();
    view_.ClearProperties();
}

void ArticlePresenter::DocumentClosed() {
    view_.SetDocumentOpen(false);
    ShowVersion();
    FollowWebPage();
    emit TextChanged();
}

void ArticlePresenter::ShowVersion() {
    if (!documents_.IsOpen())
        view_.Title()->setText(Message(Msg::ProgramName) + u' ' + QString::fromLatin1(kVersionText));
}

void ArticlePresenter::Show(const QModelIndex& node) {
    if (!documents_.IsOpen()) return;
    const int absolute = contents_.AbsoluteIndex(node);
    if (absolute < 0) {
        attachments_.clear();
        view_.Clear();  // the title label and the status bar stay
    } else {
        ShowNode(absolute);
    }
    FollowWebPage();
    emit TextChanged();
}

void ArticlePresenter::ShowNode(int absolute) {
    const DocumentSession& session = *documents_.Session();
    const QbxDocument& doc = session.Document();
    const NodeRecord record = doc.ReadNode(session.RecordPosition(absolute));
    view_.ClearBody();
    if (record.ContentFlag == kContentBody) {
        view_.ShowBody(BodyPiecesOf(session.SharedDocument(), record), session.Encoding(), documents_.Script());
        if (HighlightPending()) SelectPendingHighlight();  // the hit may lie beyond the first screen
    }
    pendingHighlight_.clear();

    attachments_.clear();  // a damaged table leaves no list of the node before
    view_.ClearAttachments();
    if (record.AttachPos != 0) attachments_ = doc.ReadAttachments(record.AttachPos);
    view_.ShowAttachments(attachments_, session.Encoding());

    // The properties page's kind: folder, text, or page (any other icon).
    const int32_t icon = contents_.Catalog().Nodes[static_cast<size_t>(absolute)].IconIndex;
    const int kind = icon == kFolderIcon ? 0 : icon == kTextIcon ? 1 : icon < kFolderIcon ? -1 : 2;
    auto shown = [&](std::string_view field) {
        return ConvertScript(documents_.Script(), DecodeDocumentText(session.Encoding(), field));
    };
    view_.ShowProperties(shown(FieldText(record.Author)), DateTimeText(record.PubDate),
                         shown(FieldText(record.Keyword)), kind);
    view_.Title()->setText(contents_.NodeText(absolute));
}

// The search's hit: the searched text selected in the body, also where the
// view shows it in the other Chinese script than was typed.
void ArticlePresenter::SelectPendingHighlight() {
    view_.Content()->setEnabled(true);
    if (!view_.SelectMatch(pendingHighlight_)) view_.SelectMatch(ConvertScript(documents_.Script(), pendingHighlight_));
}

QStringList ArticlePresenter::AttachmentNames() const {
    QStringList names;
    if (!documents_.IsOpen()) return names;
    for (const AttachmentEntry& a : attachments_) names << DecodeDocumentText(documents_.Session()->Encoding(), a.Name);
    return names;
}

// Right after a node is shown: its web page comes in front when it has one
// the view shows by itself and no text; otherwise the text.
void ArticlePresenter::FollowWebPage() {
    const QStringList names = AttachmentNames();
    const ViewChoice choice = ChooseViewAttachment(std::vector<QString>(names.begin(), names.end()));
    webPageIndex_ = choice.index;
    if (documents_.IsOpen() && choice.index >= 0 && choice.automatic) {
        webViewAction_->setChecked(view_.Content()->document()->isEmpty());
        try {
            ShowWebView();
        } catch (const std::exception&) {  // an automatic switch that fails shows the text, without a message
            webViewAction_->setChecked(false);
            ShowWebView();
        }
    } else {
        webViewAction_->setChecked(false);
        ShowWebView();
    }
}

bool ArticlePresenter::WebViewShown() const { return !view_.ShowingText(); }

// A fresh folder for the page's files inside the document's own.
QString ArticlePresenter::NewPageFolder() {
    const QString document = documents_.TemporaryFolder();
    pageFiles_ = std::make_unique<TempFolder>(document, QStringLiteral("page-"));
    if (pageFiles_->Path().isEmpty())
        throw QbxError(QbxError::Kind::Io, "cannot make a temporary folder in " + document.toStdString());
    return pageFiles_->Path();
}

// The page's files go as soon as the view moves on; the web view can no
// longer reach them either.
void ArticlePresenter::DropPageFiles() {
    view_.WebView()->SetPageFolder(QString());
    pageFiles_.reset();
}

void ArticlePresenter::ShowWebView() {
    if (!webViewAction_->isChecked() || !documents_.IsOpen() || webPageIndex_ < 0) {
        view_.ShowText();
        DropPageFiles();
        return;
    }
    view_.ShowPage(QUrl(QStringLiteral("about:blank")));  // in front while the files are written
    DropPageFiles();
    const QString folder = NewPageFolder();
    const QStringList names = AttachmentNames();
    const QString name = names.value(webPageIndex_);
    const QString file = AttachmentPath(folder, name);
    try {
        ExtractAttachment(file.toStdString(), webPageIndex_, 0600);  // for this user only
    } catch (...) {
        DropPageFiles();
        throw;
    }
    if (!WebViewCanShow(name, file)) {  // a short note and a way to the user's own program
        if (const QString mail = WriteMailTextPage(name, file); !mail.isEmpty())
            return view_.ShowPage(QUrl::fromLocalFile(mail));  // a plain mail message: its text
        view_.ShowNotice(file, name);
        return;
    }
    // A page gets its pictures and other companions beside it (only an exactly
    // lower-case ".htm" or ".html" name, as pages were always made).
    if (name.endsWith(QLatin1String(".htm")) || name.endsWith(QLatin1String(".html"))) {
        for (int i = 0; i < names.size(); ++i) {
            if (i == webPageIndex_) continue;
            try {
                ExtractAttachment(AttachmentPath(folder, names[i]).toStdString(), i, 0600);
            } catch (const std::exception&) {
                // A companion that cannot be read or written is left out; the rest still come.
            }
        }
    }
    view_.WebView()->SetPageFolder(folder);
    view_.ShowPage(QUrl::fromLocalFile(file));
}

void ArticlePresenter::ExtractAttachment(const std::string& fileName, int index, mode_t mode) const {
    const DocumentSession* session = documents_.Session();
    if (!session || index < 0 || static_cast<size_t>(index) >= attachments_.size())
        throw QbxError(QbxError::Kind::Io, "there is no attachment " + std::to_string(index));
    session->Document().ExtractAttachment(fileName, attachments_[static_cast<size_t>(index)], mode);
}

int ArticlePresenter::SelectedAttachments() const {
    return static_cast<int>(view_.Attachments()->selectedItems().size());
}

void ArticlePresenter::SetAttachmentStyle(int style) {
    attachmentStyle_ = std::clamp(style, 0, 3);
    view_.SetAttachmentStyle(attachmentStyle_);
}

// The characters the view holds, without copying them out.
int ArticlePresenter::TextLength() const { return view_.Content()->document()->characterCount() - 1; }

int ArticlePresenter::SelectionLength() const {
    const QTextCursor cursor = view_.Content()->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

QTextDocument* ArticlePresenter::WholeText() {
    view_.Loader()->Finish();
    return view_.Content()->document();
}

void ArticlePresenter::CopyText() { view_.Content()->copy(); }

void ArticlePresenter::SelectAllText() { view_.Content()->selectAll(); }

void ArticlePresenter::SetLook(const ViewLook& look) {
    look_ = look;
    const ViewLook themed = ThemedLook(look, "RichEdit", theme_);
    view_.SetLook(themed);
    PageStyle page = view_.Loader()->Style();
    page.background = PageBackground(look, theme_);
    view_.Loader()->SetPageStyle(page);
    view_.WebView()->SetPageColors(page.background,
                                   page.background.isValid() ? QColorFromStored(themed.Font.Color) : QColor());
}

void ArticlePresenter::SetReadingPage(ReadingTheme theme, int lineSpacing, int margin) {
    theme_ = theme;
    PageStyle page = view_.Loader()->Style();
    page.lineHeight = lineSpacing;
    view_.Loader()->SetPageStyle(page);
    view_.SetPageMargin(margin);
    SetLook(look_);
}

void ArticlePresenter::Zoom(int step) {
    ViewLook look = look_;
    look.Font.Size = std::max(1, look.Font.Size + step);
    SetLook(look);
}

bool ArticlePresenter::WordWrap() const { return view_.WordWrap(); }

void ArticlePresenter::SetWordWrap(bool wrap) { view_.SetWordWrap(wrap); }

void ArticlePresenter::ReadAsBook(Settings& settings) {
    view_.Loader()->Finish();
    const QString text = view_.Content()->toPlainText();
    if (text.isEmpty()) return;
    readingBook_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{readingBook_};
    // Colours the user left at their defaults follow the theme; the speed
    // and mouse control the window changes are the user's settings.
    Settings shown = ThemedBook(settings, theme_);
    ReadBookWindow form(text, shown, ScreenSizeOf(window_), window_);
    Interaction().Exec(&form);
    settings.MouseControl = shown.MouseControl;
    settings.PlaySpeed = shown.PlaySpeed;
}

}  // namespace qbx
