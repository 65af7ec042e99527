// A reader window in a process of its own, for the tests of what the reader
// remembers across a restart: opens DOCUMENT as the program does at start-up,
// goes down the tree to article ROW with the Down key, pages the text down
// twice with Page Down, bookmarks the article with Ctrl+D and NOTE (when not
// empty), prints the character at the top of the text, and closes.
// Usage: reading_window SETTINGS DOCUMENT ROW NOTE
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <cstdio>

#include "dialogs/BookmarkDialog.h"
#include "reader/ArticlePresenter.h"
#include "reader/ArticleView.h"
#include "reader/ContentsController.h"
#include "reader/MainWindow.h"
#include "widgets/Interaction.h"

namespace {

// Answers the bookmark dialog with a note typed into it.
class TypedNote : public qbx::UserInteraction {
public:
    explicit TypedNote(QString note) : note_(std::move(note)) {}
    int Exec(QDialog* dialog) override {
        auto* bookmark = qobject_cast<qbx::BookmarkDialog*>(dialog);
        if (!bookmark) return QDialog::Rejected;
        dialog->show();
        QTest::keyClicks(bookmark->NoteEdit(), note_);
        return QDialog::Accepted;
    }

private:
    QString note_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    TypedNote answers(args[4]);
    qbx::SetInteraction(&answers);
    qbx::MainWindow form(args[1]);
    form.resize(700, 500);
    form.OpenStartupDocument({args[2]}, QCoreApplication::applicationFilePath());
    form.show();
    if (!form.Session() || !QTest::qWaitForWindowActive(&form)) return 3;
    QTreeView* tree = form.findChild<QTreeView*>(QStringLiteral("TreeView"));
    QTextEdit* text = form.findChild<QTextEdit*>(QStringLiteral("RichEdit"));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Home);
    for (int i = 0; i < args[3].toInt(); ++i) QTest::keyClick(tree, Qt::Key_Down);
    if (form.Contents().CurrentNode() != args[3].toInt()) return 4;
    text->setFocus();
    QTest::keyClick(text, Qt::Key_PageDown);
    QTest::keyClick(text, Qt::Key_PageDown);
    if (!args[4].isEmpty()) QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
    std::printf("%d\n", form.Article().View().TopPosition());
    form.close();
    qbx::SetInteraction(nullptr);
    return 0;
}
