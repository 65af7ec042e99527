// How the document's text reads: the encoding chosen in the View menu,
// remembered by the document's absolute path, and the Chinese script it is
// shown in.
#include <QFileInfo>
#include <QTreeView>

#include "ArticleView.h"
#include "ContentsModel.h"
#include "ContentsPane.h"
#include "DocumentCommands.h"
#include "MainWindow.h"
#include "text/CodePageText.h"

namespace qbx {

namespace {

// The absolute path is the settings key, so different relative names for one file share a single
// stored choice.
QString AbsolutePath(const std::string& fileName) {
    return QFileInfo(QString::fromStdString(fileName)).absoluteFilePath();
}

}  // namespace

EncodingChoice MainWindow::StoredEncodingChoice(const QString& path) const {
    return ChosenEncoding(AppSettings->DocumentEncodings, QFileInfo(path).absoluteFilePath());
}

void MainWindow::SetEncodingChoice(int choice) {
    // With no open document, or a value outside Auto to ShiftJis, nothing is changed or stored.
    if (!session_ || choice < 0 || choice > static_cast<int>(EncodingChoice::ShiftJis)) return;
    encodingChoice_ = static_cast<EncodingChoice>(choice);
    const QString path = AbsolutePath(session_->FileName());
    // Choosing Auto removes the entry, so the file falls back to ResolveEncoding's choice from its
    // title sample. Any other choice is stored by its name.
    if (encodingChoice_ == EncodingChoice::Auto)
        AppSettings->DocumentEncodings.erase(path);
    else
        AppSettings->DocumentEncodings[path] = QString::fromUtf8(EncodingChoiceName(encodingChoice_).data());
    const TextEncoding encoding = ResolveEncoding(encodingChoice_, session_->TitleSample());
    // When the resolved encoding is unchanged, the text is not redisplayed, although the stored
    // choice has already been updated.
    if (encoding == session_->Encoding()) return;
    session_->SetEncoding(encoding);
    RedisplayDocumentText();
}

void MainWindow::SetChineseScript(int script) {
    // A value outside the ChineseScript range is ignored.
    if (script < 0 || script > static_cast<int>(ChineseScript::Traditional)) return;
    chineseScript_ = static_cast<ChineseScript>(script);
    model_->SetScript(chineseScript_);
    RedisplayDocumentText();
}

void MainWindow::ShowDocumentProperties() {
    const QbxDocument& doc = session_->Document();
    // The author is decoded with the session's encoding and then converted to the chosen script,
    // as the titles are.
    const QString author = DecodeDocumentText(session_->Encoding(), doc.AuthorText());
    contents_->ShowDocumentProperties(ConvertScript(chineseScript_, author), DateText(doc.Header().BuildDate),
                                      DateText(doc.Header().EditDate));
}

void MainWindow::RedisplayDocumentText() {
    // Without a document there is nothing to refresh. With no current index, only the tree texts
    // and the properties are renewed, and no article is shown.
    if (!session_) return;
    model_->TextsChanged();
    ShowDocumentProperties();
    const QModelIndex current = TreeView->currentIndex();
    if (current.isValid()) ShowNode(current);
}

}  // namespace qbx
