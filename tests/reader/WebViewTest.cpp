// The web view's choices, with a web view that records where it was sent.
#include <gtest/gtest.h>

#include <QDir>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include "reader/DocumentCommands.h"
#include "reader/MainWindow.h"
#include "reader/WebView.h"
#include "settings/Messages.h"
#include "support/QbxWriter.h"
#include "support/QtPrinting.h"
#include "support/ScriptedInteraction.h"
#include "support/WindowParts.h"

namespace qbx {
namespace {

using namespace testing;

std::vector<QUrl>* navigated = nullptr;

class RecordingView : public PageView {
public:
    explicit RecordingView(QWidget* parent) : widget_(new QLabel(parent)) {}
    QWidget* Widget() override { return widget_; }
    void Navigate(const QUrl& url) override { navigated->push_back(url); }

private:
    QLabel* widget_;
};

TEST(WebViewClassTest, ExtensionsByFirstOccurrence) {
    const std::pair<const char*, ViewClass> cases[] = {
        {".htm", ViewClass::Page},      {".HTML", ViewClass::Page},    {".gif", ViewClass::Viewable},
        {".JPEG", ViewClass::Viewable}, {".eml", ViewClass::Viewable}, {".doc", ViewClass::Document},
        {".txt", ViewClass::None},      {".rtf", ViewClass::None},     {".png", ViewClass::None},
        {"", ViewClass::None},          {".jp", ViewClass::None},      {".ml", ViewClass::None},
    };
    for (const auto& [ext, cls] : cases) EXPECT_EQ(ClassifyExtension(ext), cls) << ext;
    EXPECT_EQ(ChooseViewAttachment({"a.gif", "b.html"}).index, 1);  // a page wins over an earlier picture
    EXPECT_EQ(ChooseViewAttachment({"a.txt", "b.jpg", "c.gif"}).index, 1);
    EXPECT_FALSE(ChooseViewAttachment({"a.doc"}).automatic);
    EXPECT_EQ(ChooseViewAttachment({"a.txt"}).index, -1);
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        navigated = &urls;
        WDocument doc;
        WNode text{.title = "text and page", .contentFormat = 0, .body = "some text"};
        text.attachments = {{.name = "p.htm", .content = "<p>page</p>"}};
        WNode picture{.title = "gif then html", .icon = 3};
        picture.attachments = {{.name = "pic.gif", .content = "GIF89a"},
                               {.name = "index.html", .content = "<img src=pic.gif>"}};
        WNode upper{.title = "upper", .icon = 3};
        upper.attachments = {{.name = "PAGE.HTM", .content = "<p>x</p>"}, {.name = "side.gif", .content = "GIF"}};
        WNode word{.title = "doc only"};
        word.attachments = {{.name = "report.doc", .content = "DOC"}};
        WNode plain{.title = "txt only"};
        plain.attachments = {{.name = "notes.txt", .content = "notes"}};
        WNode flash{.title = "flash"};
        flash.attachments = {{.name = "movie.swf", .content = "FWS"}};
        WNode mail{.title = "plain mail"};
        mail.attachments = {{.name = "letter.eml", .content = "From: a@b\r\nSubject: hi\r\n\r\nHello"}};
        WNode archive{.title = "web archive"};
        archive.attachments = {{.name = "page.mht",
                                .content = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=x\r\n\r\n"}};
        doc.nodes = {text, picture, upper, word, plain, flash, mail, archive};
        const QString path = dir.filePath("web.qbx");
        WriteFile(path.toStdString(), BuildDocument(doc));
        form = std::make_unique<MainWindow>(dir.filePath("qbx.ini"),
                                            [](QWidget* parent) { return std::make_unique<RecordingView>(parent); });
        // A folder of this test's own: tests run side by side and write the same names.
        ASSERT_TRUE(QDir(dir.path()).mkdir("temp"));
        form->AppSettings->TempDir = dir.filePath("temp") + "/";
        form->OpenDocument(path, 0);
    }
    void TearDown() override {
        form.reset();
        navigated = nullptr;
    }
    void Show(int node) {
        urls.clear();
        form->SelectNode(node);
        form->UpdateActions();  // the idle cycle
    }
    // Neither the text nor the note: the web view.
    bool WebInFront() const {
        QWidget* front = ContentStack(*form)->currentWidget();
        return front != RichEdit(*form) && front != AttachmentNotice(*form);
    }
    QString Temp(const QString& name) const { return form->AppSettings->TempDir + name; }
    QTemporaryDir dir;
    std::vector<QUrl> urls;
    ScriptedInteraction script;
    std::unique_ptr<MainWindow> form;
};

TEST_F(WebViewTest, TextFirstAndTheButtonShowsThePage) {
    Show(0);
    EXPECT_FALSE(WebInFront());
    QAction* html = form->Action("HtmlViewAction");
    EXPECT_TRUE(html->isEnabled());
    html->trigger();
    EXPECT_TRUE(WebInFront());
    ASSERT_FALSE(urls.empty());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("p.htm")));
    html->trigger();  // back to the text: the web view is emptied
    EXPECT_FALSE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl("about:blank"));
    Show(0);
    EXPECT_FALSE(WebInFront());
}

TEST_F(WebViewTest, ANodeWithoutTextShowsItsPageWithThePictureBeside) {
    QFile::remove(Temp("pic.gif"));
    Show(1);
    EXPECT_TRUE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("index.html")));
    EXPECT_TRUE(QFile::exists(Temp("pic.gif")));
}

TEST_F(WebViewTest, AnUpperCasePageIsShownWithoutCompanions) {
    QFile::remove(Temp("side.gif"));
    Show(2);
    EXPECT_TRUE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("PAGE.HTM")));
    EXPECT_FALSE(QFile::exists(Temp("side.gif")));
}

TEST_F(WebViewTest, DocumentsOnlyOnRequestAndTextFilesNever) {
    Show(3);
    EXPECT_FALSE(WebInFront());
    EXPECT_TRUE(form->Action("HtmlViewAction")->isEnabled());
    form->Action("HtmlViewAction")->trigger();
    EXPECT_EQ(ContentStack(*form)->currentWidget(), AttachmentNotice(*form));  // the web view cannot show Word
    Show(4);
    EXPECT_FALSE(form->Action("HtmlViewAction")->isEnabled());
    EXPECT_FALSE(WebInFront());
}

// What the web view cannot show gets a note in the pane and a link that hands
// the file to the user's program; a mail archive with parts still shows.
TEST_F(WebViewTest, WhatTheWebViewCannotShowGetsANoteWithALink) {
    for (const auto& [node, name] : {std::pair{5, "movie.swf"}}) {
        SCOPED_TRACE(name);
        Show(node);
        form->Action("HtmlViewAction")->setChecked(true);
        form->ShowWebView();
        ASSERT_EQ(ContentStack(*form)->currentWidget(), AttachmentNotice(*form));
        EXPECT_TRUE(AttachmentNotice(*form)->text().contains(Message(Msg::CannotShowAttachment)));
        EXPECT_TRUE(AttachmentNotice(*form)->text().contains(name));
        script.openedUrls.clear();
        const QString link = QUrl::fromLocalFile(Temp(name)).toString();
        EXPECT_TRUE(AttachmentNotice(*form)->text().contains(link));
        emit AttachmentNotice(*form)->linkActivated(link);
        ASSERT_EQ(script.openedUrls.size(), 1u);
        EXPECT_EQ(script.openedUrls[0], QUrl::fromLocalFile(Temp(name)));
        EXPECT_TRUE(QFile::exists(Temp(name)));
    }
    Show(7);
    form->Action("HtmlViewAction")->setChecked(true);
    form->ShowWebView();
    EXPECT_TRUE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("page.mht")));
}

// A plain mail message of one part shows its text: a page of our own beside
// the extracted message, with its header lines and body and nothing active.
TEST_F(WebViewTest, APlainMailMessageShowsItsText) {
    Show(6);
    ASSERT_TRUE(WebInFront());
    ASSERT_FALSE(urls.empty());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("letter.eml.html")));
    QFile page(Temp("letter.eml.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("Subject: hi")) << html.constData();
    EXPECT_TRUE(html.contains("Hello")) << html.constData();
}

}  // namespace
}  // namespace qbx
