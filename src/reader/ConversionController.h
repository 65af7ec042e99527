// File › Convert document, Export, Print and Make EXE: the whole document as
// a book or site written as a background job with its progress window, a
// branch or an article written to disk, the article printed, and a document
// bound to a copy of the program. It owns what these remember between runs
// (the formats chosen last, the folder chosen last) and the running job.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "text/ChineseScript.h"

class QTextDocument;
class QWidget;

namespace qbx {

class BackgroundJob;
class DocumentSession;
struct QbxCatalog;

class ConversionController : public QObject {
    Q_OBJECT
public:
    // What it needs of the window.
    struct Window {
        QWidget* parent = nullptr;                        // of its dialogs and messages
        std::function<const DocumentSession*()> session;  // the open document, or none
        std::function<const QbxCatalog&()> catalog;       // its nodes as the tree shows them
        std::function<int()> selectedNode;                // -1 when none or several
        std::function<ChineseScript()> script;            // the script the document is shown in
        std::function<QTextDocument*()> article;          // the article on show, loaded whole
        std::function<QString()> articleTitle;
    };
    explicit ConversionController(Window window, QObject* parent = nullptr);
    ~ConversionController() override;

    // Asks for a target and a format and starts the conversion.
    void ConvertDocument();
    bool Converting() const { return !job_.isNull(); }
    // Stops a running conversion and waits for it; its partial book is
    // removed and nothing more is said (the window is closing).
    void Stop();

    // A branch as folders and files, or the article as text or RTF.
    void ExportSelection();
    void PrintArticle();
    // Make EXE: a chosen document after a copy of this program.
    void MakeBook();
    // Asks for a folder, starting at the one last chosen for an export or for
    // attachments in this run.
    QString ChooseFolder();

private:
    Window w_;
    QPointer<BackgroundJob> job_;
    int convertFilterIndex_ = 0;  // the format chosen last
    int exportFilterIndex_ = 0;   // kept between article exports
    QString chosenFolder_;
};

}  // namespace qbx
