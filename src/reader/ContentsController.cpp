#include "ContentsController.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>

#include "ContentsModel.h"
#include "ContentsPane.h"
#include "DateTexts.h"
#include "DocumentController.h"
#include "ViewLooks.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/PasswordDialog.h"
#include "settings/Messages.h"
#include "text/CodePageText.h"
#include "text/ScriptFold.h"
#include "text/TextSearch.h"
#include "widgets/Interaction.h"

namespace qbx {
namespace {

// A check the event loop asks for (may a node open?): an error is reported and refuses.
bool Allowed(const std::function<bool()>& check) {
    bool allowed = false;
    RunGuarded([&] { allowed = check(); });
    return allowed;
}

}  // namespace

ContentsController::ContentsController(ContentsPane& pane, DocumentController& documents, QWidget* window)
    : QObject(window), pane_(pane), documents_(documents), window_(window) {
    // Both checks may read the document; a failed read refuses the change.
    pane_.AllowExpand = [this](const QModelIndex& node) {
        return Allowed([&] { return PasswordGiven(Model().AbsoluteIndex(node)); });
    };
    pane_.AllowChange = pane_.AllowExpand;
    pane_.OpensFreely = [this](const QModelIndex& node) { return NodeOpensFreely(node); };
    connect(&pane_, &ContentsPane::CurrentChanged, this, &ContentsController::NodeChosen);
    connect(&pane_, &ContentsPane::Expanded, this, [this](const QModelIndex& node) {
        // An expansion the password check refused is taken back.
        if (!pane_.AllowExpand(node)) pane_.Tree()->collapse(node);
    });
    connect(&pane_, &ContentsPane::FilterRequested, this,
            [this](const QString& text) { RunGuarded([&] { ApplyFilter(text); }); });
    connect(&documents_, &DocumentController::Opened, this, &ContentsController::DocumentOpened);
    connect(&documents_, &DocumentController::Closing, this, &ContentsController::DocumentClosing);
    connect(&documents_, &DocumentController::Closed, this, [this] { pane_.SetDocumentOpen(false); });
    connect(&documents_, &DocumentController::TextsChanged, this, &ContentsController::TextsChanged);
}

ContentsModel& ContentsController::Model() const { return *pane_.Model(); }

int ContentsController::CurrentNode() const { return pane_.CurrentNode(); }

int ContentsController::SelectedRows() const { return CurrentNode() >= 0 ? pane_.SelectedRows() : 0; }

void ContentsController::Select(int absolute) { pane_.Select(absolute); }

void ContentsController::Reselect(int absolute) {
    pane_.Tree()->selectionModel()->clear();
    pane_.Tree()->selectionModel()->clearCurrentIndex();
    pane_.Select(absolute);
}

void ContentsController::Step(int step) { pane_.Step(step); }

void ContentsController::ClearSelection() {
    QItemSelectionModel* selection = pane_.Tree()->selectionModel();
    if (selection->currentIndex().isValid())
        selection->clear();
    else
        emit NodeChosen(QModelIndex());
    selection->clearCurrentIndex();
}

bool ContentsController::PasswordGiven(int absolute) {
    DocumentSession* session = documents_.Session();
    if (!session || absolute < 0 || session->Unlocked(absolute)) return true;
    const std::string password = session->NodePassword(absolute);
    if (password.empty()) return true;
    PasswordDialog dialog(window_, session->Encoding());
    const bool cancelled = Interaction().Exec(&dialog) == QDialog::Rejected;
    // The text is compared however the dialog closed: the close box leaves it as typed.
    const bool match = EncodeDocumentText(session->Encoding(), dialog.Password()).toStdString() == password;
    if (match) session->Unlock(absolute);
    if (cancelled) return false;
    if (!match) {
        Interaction().Message(window_, Message(Msg::WrongPassword), Message(Msg::ProgramName), QMessageBox::Warning);
        return false;
    }
    return true;
}

// Without asking: a record that cannot be read counts as protected.
bool ContentsController::NodeOpensFreely(const QModelIndex& node) const {
    const int absolute = Model().AbsoluteIndex(node);
    const DocumentSession* session = documents_.Session();
    if (!session || absolute < 0 || session->Unlocked(absolute)) return true;
    try {
        return session->NodePassword(absolute).empty();
    } catch (const std::exception&) {
        return false;
    }
}

void ContentsController::ApplyFilter(const QString& text) {
    const DocumentSession* session = documents_.Session();
    if (!session || text.isEmpty()) return pane_.ShowFiltered({}, QString());
    const TextEncoding encoding = session->Encoding();
    const std::string recycleBin = EncodeDocumentText(encoding, Message(Msg::RecycleBin)).toStdString();
    std::vector<uint8_t> shown = FilterTitles(session->Catalog(), ScriptPattern(text, encoding), recycleBin,
                                              [this](int node) { return ClosedToFilter(node); });
    pane_.ShowFiltered(std::move(shown), text);
}

// A protected node the user has not opened keeps its branch to itself: the
// filter neither opens it nor shows what lies below. A record that cannot be
// read counts as protected. Passwords are read once per opening.
bool ContentsController::ClosedToFilter(int absolute) {
    const DocumentSession* session = documents_.Session();
    if (!session || session->Unlocked(absolute)) return false;
    int8_t& known = protected_[static_cast<size_t>(absolute)];
    if (known < 0) {
        try {
            known = session->Protected(absolute) ? 1 : 0;
        } catch (const std::exception&) {
            known = 1;
        }
    }
    return known == 1;
}

void ContentsController::DocumentOpened() {
    WarmScriptFold();  // searches and the filter match both scripts
    protected_.assign(static_cast<size_t>(documents_.Session()->NodeCount()), -1);
    pane_.ClearFilter();
    pane_.SetDocumentOpen(true);
    Model().SetSession(documents_.Session());
    ShowDocumentProperties();
    pane_.Tree()->selectionModel()->clear();
}

// The views let go of the session before it goes: clearing the selection
// makes the tree ask the model for titles again.
void ContentsController::DocumentClosing() {
    pane_.ClearFilter();
    protected_.clear();
    pane_.Tree()->selectionModel()->clear();
    Model().Clear();
    pane_.ClearDocumentProperties();
}

void ContentsController::ShowDocumentProperties() {
    const DocumentSession* session = documents_.Session();
    if (!session) return;
    const QbxDocument& doc = session->Document();
    const QString author = DecodeDocumentText(session->Encoding(), doc.AuthorText());
    pane_.ShowDocumentProperties(ConvertScript(documents_.Script(), author), DateText(doc.Header().BuildDate),
                                 DateText(doc.Header().EditDate));
}

void ContentsController::TextsChanged() {
    Model().SetScript(documents_.Script());
    if (!documents_.Session()) return;
    Model().TextsChanged();
    if (!pane_.Filter()->text().isEmpty()) ApplyFilter(pane_.Filter()->text());  // titles read in another encoding
    ShowDocumentProperties();
    const QModelIndex current = pane_.Tree()->currentIndex();
    if (current.isValid()) emit NodeChosen(current);
}

void ContentsController::SetLook(const ViewLook& look) {
    look_ = look;
    ApplyViewLook(pane_.Tree(), ThemedLook(look, "TreeView", theme_));
}

void ContentsController::SetTheme(ReadingTheme theme) {
    theme_ = theme;
    SetLook(look_);
    const auto colors = ColorsOf(ResolvedTheme(theme));
    for (QAbstractItemView* list : pane_.Pages()->findChildren<QAbstractItemView*>())
        if (list != pane_.Tree()) ApplyListColors(list, colors);
}

}  // namespace qbx
