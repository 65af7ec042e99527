// The program's open and save dialogs are Qt's own file dialog; these tests
// drive the real dialog as a user would: read the proposed name, type one,
// press Return.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {
namespace {

struct SeenDialog {
    QString proposed;  // the file name box when the dialog came up
    QStringList filters;
    bool appeared = false;
};

// Answers the next file dialog: types `typed` (unless empty) and presses Return.
void AnswerNextFileDialog(SeenDialog* seen, const QString& typed) {
    QTimer::singleShot(0, [seen, typed] {
        QFileDialog* dialog = nullptr;
        for (int i = 0; i < 200 && !dialog; ++i) {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) QTest::qWait(10);
        }
        if (!dialog) return;
        seen->appeared = true;
        seen->filters = dialog->nameFilters();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) return dialog->reject();
        seen->proposed = edit->text();
        if (!typed.isEmpty()) {
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        }
        QTest::keyClick(edit, Qt::Key_Return);
        // The completer's list may take the first Return.
        QPointer<QFileDialog> still = dialog;
        if (!QTest::qWaitFor([still] { return !still || !still->isVisible(); }, 300) && still) {
            QTest::keyClick(edit, Qt::Key_Return);
            if (!QTest::qWaitFor([still] { return !still || !still->isVisible(); }, 2000) && still) still->reject();
        }
    });
}

TEST(FileDialogTest, SaveKeepsTheProposedNameAndAddsTheFilterOrDefaultExtension) {
    const struct {
        const char* filter;
        int filterIndex;
        const char* proposed;
        const char* typed;
        const char* saved;
    } cases[] = {
        // "All files" must not turn the proposed name into "report.*".
        {"所有文件|*.*", 0, "report.doc", "", "report.doc"},
        {"所有文件|*.*", 0, "report.doc", "notes", "notes.txt"},  // the dialog's default extension
        {"Text file(*.txt)|*.txt|Rich text file(*.rtf)|*.rtf", 0, "chapter.txt", "", "chapter.txt"},
        {"Text file(*.txt)|*.txt|Rich text file(*.rtf)|*.rtf", 1, "chapter.rtf", "copy", "copy.rtf"},
        {"Book(*.epub)|*.epub|Site, a folder(*)|*", 1, "book.epub", "site", "site"},  // any name: none added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.typed);
        QTemporaryDir dir;
        SeenDialog seen;
        AnswerNextFileDialog(&seen, QString::fromUtf8(c.typed));
        int filterIndex = c.filterIndex;
        const QString name = UserInteraction().SaveFileName(nullptr, "Save as", dir.filePath(c.proposed),
                                                            QString::fromUtf8(c.filter), &filterIndex);
        ASSERT_TRUE(seen.appeared);
        EXPECT_EQ(seen.proposed, QString::fromUtf8(c.proposed));
        EXPECT_EQ(name, dir.filePath(c.saved));
        EXPECT_EQ(filterIndex, c.filterIndex);
    }
}

TEST(FileDialogTest, FiltersShowTheirPatternOnceAndOpenAddsQbx) {
    QTemporaryDir dir;
    QFile(dir.filePath("book.qbx")).open(QIODevice::WriteOnly);
    SeenDialog seen;
    AnswerNextFileDialog(&seen, "book");
    const QString name =
        UserInteraction().OpenFileName(nullptr, "Open", dir.path(), QString::fromUtf8("Quirebox文件(*.qbx)|*.qbx"));
    ASSERT_TRUE(seen.appeared);
    EXPECT_EQ(seen.filters, QStringList{QString::fromUtf8("Quirebox文件(*.qbx)")});
    EXPECT_EQ(name, dir.filePath("book.qbx"));

    EXPECT_EQ(QtFilter(QString::fromUtf8("Text file(*.txt)|*.txt|所有文件|*.*")),
              QString::fromUtf8("Text file(*.txt);;所有文件 (*)"));
}

// A file whose name says nothing is not read to guess its type: in /proc
// such a read blocks the dialog's helper thread, and closing the dialog then
// waits for it for ever.
TEST(FileDialogTest, TypesComeFromNamesAloneNoFileIsRead) {
    QTemporaryDir dir;
    for (const char* name : {"letter", "notes.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");  // reads as a PDF to anything that looks inside
    }
    struct Seen {
        QString letterType, notesType;
        bool appeared = false;
    } seen;
    const auto readTypes = [&seen, &dir](QFileDialog* dialog) {
        seen.appeared = true;
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!model) return;
        const QModelIndex notes = model->index(dir.filePath("notes.txt"));
        QTest::qWaitFor([&] { return !model->type(notes).isEmpty(); }, 5000);  // the helper thread's answer
        seen.notesType = model->type(notes);
        seen.letterType = model->type(model->index(dir.filePath("letter")));
    };
    for (bool folders : {false, true}) {
        SCOPED_TRACE(folders ? "folder chooser" : "open dialog");
        seen = {};
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); },
                            2000);
            if (!dialog) return;
            readTypes(dialog);
            dialog->setDirectory(QStringLiteral("/proc"));  // must not hang when it closes
            QTest::qWait(200);
            dialog->reject();
        });
        if (folders)
            UserInteraction().ExistingDirectory(nullptr, "Folder", dir.path());
        else
            UserInteraction().OpenFileName(nullptr, "Open", dir.path(), QStringLiteral("All|*.*"));
        ASSERT_TRUE(seen.appeared);
        if (folders) continue;  // it lists folders only
        EXPECT_FALSE(seen.notesType.isEmpty());
        EXPECT_TRUE(seen.letterType.isEmpty()) << seen.letterType.toStdString();
    }
}

// A folder's type is named in the window's language (here the built-in
// Chinese), not in Qt's English.
TEST(FileDialogTest, AFoldersTypeSpeaksTheWindowsLanguage) {
    ResetMessageTable();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QString type;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 2000);
        if (!dialog) return;
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            const QModelIndex sub = model->index(dir.filePath("sub"));
            QTest::qWaitFor([&] { return !model->type(sub).isEmpty(); }, 5000);
            type = model->type(sub);
        }
        dialog->reject();
    });
    UserInteraction().OpenFileName(nullptr, "Open", dir.path(), QStringLiteral("All|*.*"));
    EXPECT_EQ(type, QString::fromUtf8("文件夹"));
}

}  // namespace
}  // namespace qbx
