// Export, print and the book builder.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include "document/BookOffset.h"
#include "document/QbxCatalog.h"
#include "reader/ContentsModel.h"
#include "reader/DateTexts.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/FileBytes.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/SmallDisk.h"
#include "support/Watchdog.h"
#include "support/WindowParts.h"
#include "text/ContentLoader.h"
#include "text/RtfDocument.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Branch() {
    WDocument doc;
    doc.nodes = {
        {.title = "Branch: what?", .icon = 1},
        {.title = "plain", .depth = 1, .contentFormat = 3, .body = "plain body\r\n"},
        {.title = "rich", .depth = 1, .contentFormat = 2, .body = "{\\rtf1 rich {\\b body}}"},
        {.title = "same", .depth = 1, .contentFormat = 0, .body = "first"},
        {.title = "same", .depth = 1, .contentFormat = 0, .body = "second"},
        {.title = "locked", .depth = 1, .contentFormat = 0, .body = "secret", .password = "pw"},
        {.title = "sub", .depth = 1, .icon = 1, .password = "folderpw"},  // not asked when exporting
        {.title = "inner", .depth = 2, .contentFormat = 0, .body = "inner body"},
        {.title = "no body", .depth = 1},
        {.title = "..", .depth = 1, .contentFormat = 0, .body = "dots"},
    };
    return doc;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        docPath = dir.filePath("branch.qbx");
        WriteFile(docPath.toStdString(), BuildDocument(Branch()));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->Documents().Open(docPath, 0);
    }
    void TearDown() override { form.reset(); }
    QTemporaryDir dir;
    QString docPath;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(ExportTest, ABranchBecomesFoldersAndFiles) {
    QDir(dir.path()).mkdir("out");
    form->Contents().Select(0);
    script.fileNames.push_back(dir.filePath("out"));
    form->Action("ExportAction")->trigger();
    const QString top = dir.filePath("out/Branch_ what_");
    EXPECT_EQ(FileBytes(top + "/plain.txt"), "plain body\r\n");
    EXPECT_EQ(FileBytes(top + "/rich.rtf"), "{\\rtf1 rich {\\b body}}");  // the stored RTF source
    EXPECT_EQ(FileBytes(top + "/same.txt"), "first");                     // equal titles: each is kept
    EXPECT_EQ(FileBytes(top + "/same-2.txt"), "second");
    EXPECT_FALSE(QFile::exists(top + "/locked.txt"));
    EXPECT_EQ(FileBytes(top + "/sub/inner.txt"), "inner body");
    EXPECT_FALSE(QFile::exists(top + "/no body.txt"));
    EXPECT_EQ(FileBytes(top + "/_.txt"), "dots");  // ".." never writes above the folder
    EXPECT_FALSE(QFile::exists(dir.filePath("out/dots")));

    script.fileNames.push_back(dir.filePath("out"));  // again: the folder exists
    form->Action("ExportAction")->trigger();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().text, Message(Msg::ExportFolderExists));
    EXPECT_EQ(script.asked.back().icon, QMessageBox::Critical);
}

TEST_F(ExportTest, ALeafAsTextOrRtfAndTheFilterIsKept) {
    form->Contents().Select(2);  // "rich"
    const QString txt = dir.filePath("leaf.txt"), rtf = dir.filePath("leaf.rtf");
    script.fileNames.push_back(txt);
    form->Action("ExportAction")->trigger();
    EXPECT_EQ(FileBytes(txt), "rich body");
    EXPECT_EQ(script.asked.back().text, "rich");  // the proposed name

    // Choosing the RTF filter: a dialog that reports filter 1.
    struct RtfChooser : ScriptedInteraction {
        QString file;
        QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, int* index) override {
            asked.push_back({"save", QString::number(*index), QString()});
            *index = 1;
            return file;
        }
    };
    {
        RtfChooser chooser;
        chooser.file = rtf;
        form->Action("ExportAction")->trigger();
        QTextDocument back;
        LoadRtf(back, FileBytes(rtf).toStdString());
        EXPECT_EQ(back.toPlainText(), "rich body");
        form->Action("ExportAction")->trigger();  // the next export proposes the filter used last
        EXPECT_EQ(chooser.asked.back().text, "1");
    }
}

TEST_F(ExportTest, ExportAndPrintNeedExactlyOneNode) {
    form->Contents().Select(1);
    form->UpdateActions();
    EXPECT_TRUE(form->Action("ExportAction")->isEnabled());
    EXPECT_TRUE(form->Action("PrintAction")->isEnabled());
    TreeView(*form)->selectionModel()->select(form->Model()->IndexOf(2), QItemSelectionModel::Select);
    form->UpdateActions();
    EXPECT_FALSE(form->Action("ExportAction")->isEnabled());
    EXPECT_FALSE(form->Action("PrintAction")->isEnabled());
}

TEST_F(ExportTest, PrintingToAPdfWithTheTitleAsJobName) {
    form->Contents().Select(1);
    const QString pdf = dir.filePath("out.pdf");
    QString jobName;
    script.prints.push_back([&](QPrinter* printer) {
        jobName = printer->docName();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    form->Action("PrintAction")->trigger();
    EXPECT_EQ(jobName, "plain");
    EXPECT_GT(QFileInfo(pdf).size(), 100);
    form->Action("PrintAction")->trigger();  // cancelled: nothing, no message
    EXPECT_EQ(script.asked.back().kind, "print");
}

TEST_F(ExportTest, BuildingABook) {
    script.fileNames.push_back(docPath);
    script.buttons = {QMessageBox::Cancel};  // do not start it
    form->Action("MakeExeAction")->trigger();
    const QString book = dir.filePath("branch.exe");
    ASSERT_TRUE(QFile::exists(book));
    EXPECT_TRUE(QFileInfo(book).isExecutable());
    const auto offset = BookDocumentOffset(book.toStdString());
    ASSERT_TRUE(offset);
    EXPECT_EQ(*offset, QFileInfo(QCoreApplication::applicationFilePath()).size());
    const auto opening = DocumentSession::Open(book.toStdString(), *offset);
    ASSERT_TRUE(opening.session);
    EXPECT_EQ(opening.session->NodeCount(), 10);
    EXPECT_EQ(script.asked.back().text, Message(Msg::ExeMadeRunNow));
    EXPECT_TRUE(script.startedPrograms.empty());

    // It exists now: asked before replacing; OK then start it.
    script.fileNames.push_back(docPath);
    script.buttons = {QMessageBox::Ok, QMessageBox::Ok};
    form->Action("MakeExeAction")->trigger();
    ASSERT_EQ(script.startedPrograms.size(), 1u);
    EXPECT_EQ(script.startedPrograms[0], book);

    // a.html gives a.hexe; an empty document a plain copy of the reader.
    const QString html = dir.filePath("a.html");
    WriteFile(html.toStdString(), "");
    script.fileNames.push_back(html);
    script.buttons = {QMessageBox::Cancel};
    form->Action("MakeExeAction")->trigger();
    EXPECT_EQ(QFileInfo(dir.filePath("a.hexe")).size(), QFileInfo(QCoreApplication::applicationFilePath()).size());
    EXPECT_FALSE(BookDocumentOffset(dir.filePath("a.hexe").toStdString()));

    // A chosen file whose book name is itself is refused and left alone.
    const QString self = dir.filePath("self.exe");
    WriteFile(self.toStdString(), "precious");
    script.fileNames.push_back(self);
    form->Action("MakeExeAction")->trigger();
    EXPECT_EQ(script.asked.back().text, Message(Msg::ExeFailed));
    EXPECT_EQ(FileBytes(self), "precious");
}

// The book's name may be a link to the document, or the document under
// another name: both are refused, and the document keeps its bytes.
TEST_F(ExportTest, ABookNeverReplacesItsOwnDocument) {
    const QByteArray original = FileBytes(docPath);
    const struct {
        const char* how;
        bool (*make)(const QString& document, const QString& book);
    } cases[] = {
        {"a link", [](const QString& d, const QString& b) { return QFile::link(d, b); }},
        {"a hard link",
         [](const QString& d, const QString& b) {
             return ::link(QFile::encodeName(d).constData(), QFile::encodeName(b).constData()) == 0;
         }},
    };
    for (const auto& c : cases) {
        const QString book = dir.filePath("branch.exe");
        QFile::remove(book);
        ASSERT_TRUE(c.make(docPath, book)) << c.how;
        script.fileNames.push_back(docPath);
        form->Action("MakeExeAction")->trigger();
        ASSERT_FALSE(script.asked.empty());
        EXPECT_EQ(script.asked.back().text, Message(Msg::ExeFailed)) << c.how;
        EXPECT_EQ(FileBytes(docPath), original) << c.how;
    }
}

// A FIFO named like a document is refused at once, by Open and by Make EXE.
TEST_F(ExportTest, SpecialFilesAreRefusedAtOnce) {
    const QString fifo = dir.filePath("fifo.qbx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Watchdog watchdog(20, "a FIFO chosen as a document");
    script.fileNames.push_back(fifo);
    form->Action("MakeExeAction")->trigger();
    EXPECT_EQ(script.asked.back().text, Message(Msg::NotARegularFile).arg(fifo));
    EXPECT_EQ(script.asked.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("fifo.exe")));

    EXPECT_FALSE(form->Documents().OpenPath(fifo, false, false));
    EXPECT_FALSE(form->Session());
}

// Exporting a leaf onto a full disk: the old file stays, the failure is raised
// (and reaches the error report), and nothing is left behind.
TEST_F(ExportTest, ALeafExportOntoAFullDiskKeepsTheOldFile) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    WriteFile(disk.File("leaf.txt"), "old content");
    WriteFile(disk.File("filler"), std::string(60 * 1024, 'f'));
    form->Contents().Select(1);
    const QString target = QString::fromStdString(disk.File("leaf.txt"));
    script.fileNames.push_back(target);
    form->show();
    QMetaObject::invokeMethod(form->Action("ExportAction"), "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().text, "ErrorShowForm");
    EXPECT_EQ(FileBytes(target), "old content");
    EXPECT_EQ(QDir(QString::fromStdString(disk.Path().string())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// What a branch export could not write is named in one message: every file
// on a full disk, the branch's own folder where none can be made.
TEST_F(ExportTest, ABranchExportNamesWhatItCouldNotWrite) {
    const struct {
        const char* how;
        bool readOnly;
    } cases[] = {{"a full disk", false}, {"a read-only folder", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SmallDisk disk("64k");
        if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
        if (c.readOnly) {
            ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
            WriteFile(disk.File("filler"), std::string(64 * 1024, 'f'));
        }
        form->Contents().Select(0);
        script.asked.clear();
        script.fileNames.push_back(QString::fromStdString(disk.Path().string()));
        form->Action("ExportAction")->trigger();
        ASSERT_FALSE(script.asked.empty());
        const auto& said = script.asked.back();
        EXPECT_EQ(said.icon, QMessageBox::Warning);
        ASSERT_TRUE(said.text.startsWith(Message(Msg::FilesNotWritten) + u'\n')) << said.text.toStdString();
        const QString top = QString::fromStdString(disk.File("Branch_ what_"));
        if (c.readOnly) {
            EXPECT_EQ(said.text, Message(Msg::FilesNotWritten) + "\ncannot create the folder \"" + top +
                                     "\": " + QString::fromLocal8Bit(std::strerror(EROFS)));
        } else {
            EXPECT_TRUE(said.text.contains(top + "/plain.txt")) << said.text.toStdString();
            EXPECT_TRUE(said.text.contains(top + "/sub/inner.txt")) << said.text.toStdString();
        }
    }
}

// Printing that fails (here into a folder that is not there) reaches the
// error report instead of passing in silence.
TEST_F(ExportTest, APrintThatFailsIsReported) {
    form->Contents().Select(1);
    script.prints.push_back([&](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath("missing/out.pdf"));
        return true;
    });
    form->show();
    QMetaObject::invokeMethod(form->Action("PrintAction"), "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().text, "ErrorShowForm");
}

// A PDF printed from the window names the characters printed, not the
// radicals or other characters the font draws with the same glyphs (文 and
// ⽂, 风 and ⻛, 户 and 戶): a PDF reader's Find would miss them. And it draws
// them in the document's own forms, whatever the locale: the fallback face
// of LANG=C is a Japanese one, of zh_TW a traditional one.
TEST_F(ExportTest, APdfPrintedFromTheWindowHoldsTheCharactersPrinted) {
    struct Case {
        const char* name;
        std::string title, body;
        QString shown;
        const char* face;  // the face the PDF embeds
    };
    const QString simplified = QString::fromUtf8("纯文本：风大，户外见长青门直骨令写");
    const QString traditional = QString::fromUtf8("純文字：風大，戶外見長青門直骨令寫");
    const Case cases[] = {
        {"simplified", Gbk("纯文本"), Gbk(simplified.toStdString()), simplified, "NotoSansCJKsc"},
        {"traditional", Big5("純文字"), Big5(traditional.toStdString()), traditional, "NotoSansCJKtc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WDocument doc;
        doc.nodes = {{.title = c.title, .body = c.body}};
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".qbx");
        WriteFile(path.toStdString(), BuildDocument(doc));
        form->Documents().Open(path, 0);
        form->Contents().Select(0);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
        script.prints.push_back([&](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        });
        form->show();
        form->Action("PrintAction")->trigger();
        QProcess extract;
        extract.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(extract.waitForFinished(60000));
        const QString text = QString::fromUtf8(extract.readAllStandardOutput());
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        ASSERT_FALSE(script.asked.empty());
        EXPECT_EQ(script.asked.back().kind, "print") << "and nothing after it";
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        ASSERT_TRUE(fonts.waitForFinished(60000));
        const QString embedded = QString::fromUtf8(fonts.readAllStandardOutput());
        const QStringList cjk = embedded.split(u'\n').filter(QStringLiteral("NotoSansCJK"));
        ASSERT_FALSE(cjk.isEmpty()) << embedded.toStdString();
        for (const QString& line : cjk) EXPECT_TRUE(line.startsWith(QLatin1String(c.face))) << line.toStdString();
    }
}

// Printed through a link to a PDF elsewhere: the link stays a link, and the
// file it leads to holds the characters printed.
TEST_F(ExportTest, APdfPrintedThroughALinkKeepsTheLink) {
    const QString shown = QString::fromUtf8("纯文本：风大");
    WDocument doc;
    doc.nodes = {{.title = Gbk("纯文本"), .body = Gbk(shown.toStdString())}};
    const QString path = dir.filePath("linked.qbx");
    WriteFile(path.toStdString(), BuildDocument(doc));
    form->Documents().Open(path, 0);
    form->Contents().Select(0);
    QDir(dir.path()).mkdir("elsewhere");
    const QString target = dir.filePath("elsewhere/real.pdf");
    WriteFile(target.toStdString(), "old");
    const QString link = dir.filePath("link.pdf");
    ASSERT_TRUE(QFile::link(target, link));
    script.prints.push_back([&](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(link);
        return true;
    });
    form->Action("PrintAction")->trigger();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), target, "-"});
    ASSERT_TRUE(extract.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(extract.readAllStandardOutput()).contains(shown));
}

// Make EXE onto a full disk: the failure is reported, the book that was there
// keeps its bytes, and no partial file is left.
TEST_F(ExportTest, ABookThatDoesNotFitLeavesTheOldOne) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString document = QString::fromStdString(disk.File("branch.qbx"));
    ASSERT_TRUE(QFile::copy(docPath, document));
    WriteFile(disk.File("branch.exe"), "the old book");
    script.fileNames.push_back(document);
    script.buttons = {QMessageBox::Ok};  // replace it
    form->show();
    QMetaObject::invokeMethod(form->Action("MakeExeAction"), "trigger", Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_FALSE(script.asked.empty());
    EXPECT_TRUE(script.asked.back().text.startsWith(Message(Msg::ExeFailed) + '\n')) << "with its reason";
    EXPECT_EQ(FileBytes(QString::fromStdString(disk.File("branch.exe"))), "the old book");
    EXPECT_EQ(QDir(QString::fromStdString(disk.Path().string())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A FIFO or a folder where the book would go is refused with the reason, and left as it is.
TEST_F(ExportTest, ABookIsNotWrittenOverAFifoOrAFolder) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        const QString document = dir.filePath(fifo ? "piped.qbx" : "boxed.qbx");
        ASSERT_TRUE(QFile::copy(docPath, document));
        const QString book = dir.filePath(fifo ? "piped.exe" : "boxed.exe");
        ASSERT_EQ(fifo ? ::mkfifo(QFile::encodeName(book).constData(), 0600) : ::mkdir(QFile::encodeName(book), 0700),
                  0);
        script.asked.clear();
        script.fileNames.push_back(document);
        script.buttons = {QMessageBox::Ok};  // replace it
        form->Action("MakeExeAction")->trigger();
        ASSERT_FALSE(script.asked.empty());
        EXPECT_TRUE(script.asked.back().text.startsWith(Message(Msg::ExeFailed) + '\n'))
            << script.asked.back().text.toStdString();
        EXPECT_TRUE(fifo ? QFileInfo(book).isFile() == false && QFileInfo::exists(book) : QFileInfo(book).isDir());
    }
}

// The program's own open dialog, into which a name is typed and Enter pressed.
struct TypedOpenDialog : ScriptedInteraction {
    QString typed;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override {
        asked.push_back({"open", filter, title});
        // Typed once the dialog is up: on a busy machine it takes a while.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (!name || !name->isVisible()) return;
            poll->deleteLater();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll->start(100);
        QTimer::singleShot(30000, [] {  // never hang on a dialog that did not take the name
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        return UserInteraction::OpenFileName(parent, title, folder, filter);
    }
};

// Any existing file can be chosen by typing its name, also one without an
// extension; the book's name stays in its folder, and replacing an existing
// book names it.
TEST_F(ExportTest, ABookFromAFileTypedWithoutItsExtension) {
    const QString ab = dir.filePath("ab");
    QFile::copy(docPath, ab);
    WriteFile(dir.filePath("ab.qbx").toStdString(), "not this one");
    TypedOpenDialog typing;
    typing.typed = ab;
    typing.buttons = {QMessageBox::Cancel};  // do not start it
    form->Action("MakeExeAction")->trigger();
    const QString book = dir.filePath("ab.exe");
    ASSERT_TRUE(QFile::exists(book));
    const auto offset = BookDocumentOffset(book.toStdString());
    ASSERT_TRUE(offset);
    EXPECT_EQ(QFileInfo(book).size() - *offset, QFileInfo(docPath).size());  // "ab" itself, not ab.qbx

    typing.asked.clear();
    typing.buttons = {QMessageBox::Cancel};  // keep the book there is
    form->Action("MakeExeAction")->trigger();
    ASSERT_EQ(typing.asked.size(), 2u);
    EXPECT_TRUE(typing.asked[1].text.startsWith(Message(Msg::ExeExists)));
    EXPECT_TRUE(typing.asked[1].text.contains(book)) << typing.asked[1].text.toStdString();

    // A typed name that does not exist is completed with the document extension.
    typing.typed = dir.filePath("branch");
    typing.buttons = {QMessageBox::Cancel};
    form->Action("MakeExeAction")->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath("branch.exe")));
}

}  // namespace
}  // namespace qbx
