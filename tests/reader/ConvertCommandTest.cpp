// File › Convert document in the window: the save dialog picks the format,
// the book is written on a worker while the window goes on, and the finished
// message offers to open it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "dialogs/ProgressWindow.h"
#include "reader/ConversionController.h"
#include "reader/MainWindow.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

WDocument Articles(int count) {
    WDocument doc;
    for (int i = 0; i < count; ++i)
        doc.nodes.push_back({.title = "article " + std::to_string(i), .body = "text of article " + std::to_string(i)});
    return doc;
}

class ConvertCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageTable();
        document = dir.filePath("books.qbx");
        WriteFile(document.toStdString(), BuildDocument(Articles(3)));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"));
        form->Documents().Open(document, 0);
    }
    void Convert() {
        form->Action("ConvertAction")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Conversion().Converting(); }, 60000));
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
    QString document;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(ConvertCommandTest, TheChosenFormatIsWrittenAndCanBeOpened) {
    const struct {
        int filter;
        const char* chosen;
        const char* written;  // what the finished message offers to open
        const char* starts;
    } cases[] = {
        {0, "book", "book.epub", "PK\x03\x04"},  // the extension comes with the format
        {1, "site", "site/index.html", "<?xml"},
        {3, "book", "book.pdf", "%PDF-"},
        {0, "typed.pdf", "typed.pdf", "%PDF-"},  // the extension typed names the format
        {2, "book.txt", "book.txt", "1 article 0\n\ntext of article 0\n"},
    };
    for (const auto& c : cases) {
        script.asked.clear();
        script.fileNames.push_back(dir.filePath(c.chosen));
        script.filterIndexes.push_back(c.filter);
        script.buttons.push_back(QMessageBox::Yes);
        Convert();
        const QString written = dir.filePath(c.written);
        EXPECT_TRUE(Bytes(written).startsWith(c.starts)) << c.written;
        ASSERT_EQ(script.asked.size(), 2u) << c.written;
        EXPECT_EQ(script.asked[0].kind, "save");
        EXPECT_EQ(script.asked[1].text,
                  Message(Msg::ConvertedOpenIt).arg(c.filter == 1 ? dir.filePath(c.chosen) : written));
        EXPECT_EQ(script.openedUrls.back(), QUrl::fromLocalFile(written)) << c.written;
    }
    // The dialog proposes the document's name with the last format's extension.
    script.asked.clear();
    form->Action("ConvertAction")->trigger();  // cancelled: nothing more asked
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].text, dir.filePath("books.txt"));
}

// The program's own save dialog: the file type chosen by the keys a user
// presses in its type box, then a name typed and Enter.
struct TypedSaveDialog : ScriptedInteraction {
    QString typed;
    int type = 0;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& proposed, const QString& filter,
                         int* filterIndex) override {
        asked.push_back({"save", proposed, title});
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            auto* types = dialog ? dialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
            if (!name || !types || !name->isVisible()) return;
            poll->deleteLater();
            types->setFocus();
            while (types->currentIndex() != type)
                QTest::keyClick(types, type > types->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll->start(100);
        QTimer::singleShot(30000, [] {  // never hang on a dialog that did not take the name
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        return UserInteraction::SaveFileName(parent, title, proposed, filter, filterIndex);
    }
};

// A name typed into the real dialog: no extension with the site's type is a
// site of that name (the dialog gave it ".txt", and a text book was made), and
// a web page's extension with another type chosen is a site too.
TEST_F(ConvertCommandTest, ANameTypedIntoTheDialogMakesTheBookItNames) {
    const struct {
        int type;
        const char* typed;
        const char* written;
    } cases[] = {
        {1, "site", "site/index.html"},
        {0, "web.html", "web.html/index.html"},
        {3, "book", "book.pdf"},
    };
    for (const auto& c : cases) {
        TypedSaveDialog typing;
        typing.typed = dir.filePath(c.typed);
        typing.type = c.type;
        typing.buttons = {QMessageBox::No};  // not opened
        Convert();
        EXPECT_TRUE(QFileInfo(dir.filePath(c.written)).isFile())
            << c.typed << ": " << QDir(dir.path()).entryList().join(u' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("site.txt")));
}

TEST_F(ConvertCommandTest, AnExistingFolderIsReplacedOnlyWhenTheUserSaysSo) {
    QDir(dir.path()).mkdir("mine");
    QFile keep(dir.filePath("mine/keep.txt"));
    keep.open(QIODevice::WriteOnly);
    keep.write("mine");
    keep.close();
    script.fileNames.push_back(dir.filePath("mine"));
    script.filterIndexes.push_back(1);
    script.buttons.push_back(QMessageBox::No);
    Convert();
    EXPECT_EQ(Bytes(dir.filePath("mine/keep.txt")), "mine");
    ASSERT_EQ(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[1].text, Message(Msg::ReplaceExisting).arg(dir.filePath("mine")));

    // Yes replaces an older site, never a folder holding the user's files:
    // that is refused with the reason, and the files stay.
    script.fileNames.push_back(dir.filePath("mine"));
    script.filterIndexes.push_back(1);
    script.buttons = {QMessageBox::Yes, QMessageBox::No};
    const size_t before = script.asked.size();
    Convert();
    EXPECT_EQ(Bytes(dir.filePath("mine/keep.txt")), "mine");
    EXPECT_FALSE(QFile::exists(dir.filePath("mine/index.html")));
    ASSERT_GT(script.asked.size(), before + 1);
    EXPECT_TRUE(script.asked.back().text.contains(dir.filePath("mine"))) << script.asked.back().text.toStdString();

    ASSERT_TRUE(QFile::remove(dir.filePath("mine/keep.txt")));
    script.fileNames.push_back(dir.filePath("mine"));  // now empty: a site goes in
    script.filterIndexes.push_back(1);
    script.buttons = {QMessageBox::Yes, QMessageBox::No};
    Convert();
    ASSERT_TRUE(QFile::exists(dir.filePath("mine/index.html")));
    script.fileNames.push_back(dir.filePath("mine"));  // and replaces that site
    script.filterIndexes.push_back(1);
    script.buttons = {QMessageBox::Yes, QMessageBox::No};
    QFile::remove(dir.filePath("mine/style.css"));
    Convert();
    EXPECT_TRUE(QFile::exists(dir.filePath("mine/style.css")));
}

// Cancel in the progress window stops the worker and leaves no partial book;
// the window answers all along.
TEST_F(ConvertCommandTest, CancellingLeavesNothing) {
    const QString big = dir.filePath("big.qbx");
    WriteFile(big.toStdString(), BuildDocument(Articles(20000)));
    form->Documents().Open(big, 0);
    script.fileNames.push_back(dir.filePath("big.txt"));
    script.filterIndexes.push_back(2);
    form->Action("ConvertAction")->trigger();
    ASSERT_TRUE(form->Conversion().Converting());
    auto* progress = form->findChild<ProgressWindow*>("ConvertProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isModal());
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();  // before the worker is through its first articles
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->Conversion().Converting(); }, 60000));
    EXPECT_FALSE(QFile::exists(dir.filePath("big.txt")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter("partial").isEmpty());
    EXPECT_EQ(script.asked.size(), 1u);  // no finished message
}

}  // namespace
}  // namespace qbx
