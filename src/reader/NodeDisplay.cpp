// The contents tree: building it, the password checks before a selection or
// an expansion, node display, previous/next and the ten bookmarks.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "ArticleView.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "DocumentCommands.h"
#include "GuardedSelection.h"
#include "MainWindow.h"
#include "StatusPanels.h"
#include "dialogs/PasswordDialog.h"
#include "document/BodyStream.h"
#include "document/QbxError.h"
#include "document/QbxText.h"
#include "settings/Messages.h"
#include "shell/Desktop.h"
#include "text/CodePageText.h"
#include "text/ContentLoader.h"
#include "text/FindText.h"
#include "text/ProgressiveLoader.h"
#include "widgets/EngravedLabel.h"
#include "widgets/Interaction.h"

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

void MainWindow::BuildTree() {
    model_->SetSession(session_.get());
    ApplyBookmarkMarks();
}

void MainWindow::ApplyBookmarkMarks() {
    const QList<QAction*> set = Menu(QStringLiteral("togglebookmark"))->actions();
    const QList<QAction*> go = Menu(QStringLiteral("gobookmark"))->actions();
    for (int slot = 1; slot <= 10; ++slot) {
        const int b = session_ ? session_->Bookmark(slot) : -1;
        const bool valid = b >= 0;
        if (valid) model_->SetBookmarkMark(b, true);
        set[slot - 1]->setChecked(valid);
        go[slot - 1]->setChecked(valid);
    }
}

// Asks for a node's password once per opening; the recycle bin never asks.
bool MainWindow::PasswordGiven(int absolute) {
    if (!session_ || absolute < 0 || session_->Unlocked(absolute)) return true;
    const std::string password = session_->NodePassword(absolute);
    if (password.empty()) return true;
    PasswordDialog dialog(this, session_->Encoding());
    const bool cancelled = Interaction().Exec(&dialog) == QDialog::Rejected;
    // The text is compared however the dialog closed: the close box leaves it as typed.
    const bool match = EncodeDocumentText(session_->Encoding(), dialog.Edit->text()).toStdString() == password;
    if (match) session_->Unlock(absolute);
    if (cancelled) return false;
    if (!match) {
        Interaction().Message(this, Message(Msg::WrongPassword), Message(Msg::ProgramName), QMessageBox::Warning);
        return false;
    }
    return true;
}

bool MainWindow::AllowNodeChange(const QModelIndex& node) { return PasswordGiven(model_->AbsoluteIndex(node)); }

bool MainWindow::AllowNodeExpand(const QModelIndex& node) { return PasswordGiven(model_->AbsoluteIndex(node)); }

// Without asking: a record that cannot be read counts as protected.
bool MainWindow::NodeOpensFreely(const QModelIndex& node) const {
    const int absolute = model_->AbsoluteIndex(node);
    if (!session_ || absolute < 0 || session_->Unlocked(absolute)) return true;
    try {
        return session_->NodePassword(absolute).empty();
    } catch (const std::exception&) {
        return false;
    }
}

void MainWindow::ClearNodeDisplay() {
    attachments_.clear();
    article_->Clear();
}

void MainWindow::ShowNode(const QModelIndex& node) {
    if (!session_) return;
    NodeChanged = true;
    const int absolute = model_->AbsoluteIndex(node);
    if (absolute < 0) {
        ClearNodeDisplay();  // the title label and the status bar stay
        return;
    }
    const QbxDocument& doc = session_->Document();
    const NodeRecord record = doc.ReadNode(session_->RecordPosition(absolute));
    if (record.ContentFlag == 0) {
        article_->ClearBody();
    } else if (record.ContentFlag == 1) {
        article_->ClearBody();
        article_->ShowBody(BodyPiecesOf(session_->SharedDocument(), record), session_->Encoding(), chineseScript_);
        if (PendingHighlight && LastSearchKind > 1) {
            BodyLoader->Finish();  // the hit may lie beyond the first screen
            ApplyResultHighlight();
        }
    }

    attachments_.clear();  // a damaged table leaves no list of the node before
    article_->ClearAttachments();
    if (record.AttachPos != 0) attachments_ = doc.ReadAttachments(record.AttachPos);
    article_->ShowAttachments(attachments_, session_->Encoding());

    const int kind = std::min<int>(model_->Catalog().Nodes[static_cast<size_t>(absolute)].IconIndex - 1, 2);
    const TextEncoding encoding = session_->Encoding();
    auto shown = [&](std::string_view field) {
        return ConvertScript(chineseScript_, DecodeDocumentText(encoding, field));
    };
    article_->ShowProperties(shown(FieldText(record.Author)), DateTimeText(record.PubDate),
                             shown(FieldText(record.Keyword)), kind);
    TitleLabel->setText(model_->NodeText(absolute));
    statusPanels->update();
}

// The search's hit: the searched text selected in the body.
void MainWindow::ApplyResultHighlight() {
    RichEdit->setEnabled(true);
    PendingHighlight = false;
    QTextDocument* doc = RichEdit->document();
    const QString text = doc->toRawText();
    // The view may show the text in the other Chinese script than was typed.
    QString needle = LastSearchText;
    qsizetype at = FindText(text, needle, 0, text.size());
    if (at < 0) {
        needle = ConvertScript(chineseScript_, LastSearchText);
        at = FindText(text, needle, 0, text.size());
    }
    if (at < 0) return;
    QTextCursor c(doc);
    c.setPosition(static_cast<int>(at));
    c.setPosition(static_cast<int>(at + needle.size()), QTextCursor::KeepAnchor);
    RichEdit->setTextCursor(c);
    article_->FocusContentIfShown();
}

int MainWindow::SelectedNode() const { return contents_->CurrentNode(); }

void MainWindow::SelectNode(int absolute) { contents_->Select(absolute); }

void MainWindow::ShowPreviousNode() { contents_->Step(-1); }

void MainWindow::ShowNextNode() { contents_->Step(1); }

// A slot's two menu items show whether it holds a node; a click toggles
// the item's tick before the command runs, so the tick is set again here.
void MainWindow::ShowBookmarkSlot(int slot) {
    const bool held = session_ && session_->Bookmark(slot) >= 0;
    Menu(QStringLiteral("togglebookmark"))->actions()[slot - 1]->setChecked(held);
    Menu(QStringLiteral("gobookmark"))->actions()[slot - 1]->setChecked(held);
}

void MainWindow::ToggleBookmark(int slot) {
    const int node = SelectedNode();
    if (session_ && node >= 0) {
        const int stored = session_->Bookmark(slot);
        if (stored >= 0) {
            model_->SetBookmarkMark(stored, false);  // also when another slot still points there
            session_->SetBookmark(slot, -1);
        } else {
            session_->SetBookmark(slot, node);
            model_->SetBookmarkMark(node, true);
        }
    }
    ShowBookmarkSlot(slot);
}

void MainWindow::GoToBookmark(int slot) {
    ShowBookmarkSlot(slot);
    if (!session_) return;
    if (const int stored = session_->Bookmark(slot); stored >= 0) SelectNode(stored);
}

}  // namespace qbx
