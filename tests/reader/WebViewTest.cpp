// The web view's choices, with a web view that records where it was sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include "reader/DateTexts.h"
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
QString* pageFolder = nullptr;

class RecordingView : public PageView {
public:
    explicit RecordingView(QWidget* parent) : widget_(new QLabel(parent)) {}
    QWidget* Widget() override { return widget_; }
    void Navigate(const QUrl& url) override { navigated->push_back(url); }
    void SetPageFolder(const QString& folder) override { *pageFolder = folder; }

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
        pageFolder = &folder;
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
        WNode damaged{.title = "page with a damaged picture"};
        damaged.attachments = {{.name = "index.html", .content = "<img src=bad.gif><img src=good.gif>"},
                               {.name = "bad.gif", .content = "GIF89a", .rawBlock = "not a compressed block"},
                               {.name = "good.gif", .content = "GIF89a"}};
        doc.nodes = {text, picture, upper, word, plain, flash, mail, archive, damaged};
        WriteFile(path.toStdString(), BuildDocument(doc));
        OpenWindow();
    }
    // The window with the document open (again).
    void OpenWindow() {
        if (!form)
            form = std::make_unique<MainWindow>(
                dir.filePath("qbx.ini"), [](QWidget* parent) { return std::make_unique<RecordingView>(parent); });
        // A folder of this test's own: tests run side by side and write the same names.
        ASSERT_TRUE(QDir(dir.path()).mkpath("temp"));
        form->Preferences().TempDir = dir.filePath("temp") + "/";
        form->Documents().Open(path, 0);
    }
    void TearDown() override {
        form.reset();
        navigated = nullptr;
        pageFolder = nullptr;
    }
    void Show(int node) {
        urls.clear();
        form->Contents().Select(node);
        form->UpdateActions();  // the idle cycle
    }
    // Neither the text nor the note: the web view.
    bool WebInFront() const {
        QWidget* front = ContentStack(*form)->currentWidget();
        return front != RichEdit(*form) && front != AttachmentNotice(*form);
    }
    // The temporary folders in `parent` whose names start with `prefix`.
    static QStringList Folders(const QString& parent, const QString& prefix) {
        QStringList found;
        for (const QString& name : QDir(parent).entryList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            found << parent + name + "/";
        return found;
    }
    // The folder the attachment on show was written to: the page's own, in the document's.
    QString PageFolder() const {
        const QStringList documents = Folders(form->Preferences().TempDir, "document-");
        const QStringList pages = documents.size() == 1 ? Folders(documents[0], "page-") : QStringList();
        return pages.size() == 1 ? pages[0] : QString();
    }
    QString Temp(const QString& name) const { return PageFolder() + name; }
    QTemporaryDir dir;
    const QString path = dir.filePath("web.qbx");
    std::vector<QUrl> urls;
    QString folder;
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
    Show(1);
    EXPECT_TRUE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("index.html")));
    EXPECT_TRUE(QFile::exists(Temp("pic.gif")));
}

TEST_F(WebViewTest, AnUpperCasePageIsShownWithoutCompanions) {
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
        form->Article().ShowWebView();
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
    form->Article().ShowWebView();
    EXPECT_TRUE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("page.mht")));
}

unsigned Mode(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A page and its companions go into a folder of their own inside the
// document's (both 0700), readable by the user alone, and the web view may
// read that folder only; it goes as soon as the view moves on, the document's
// with the document.
TEST_F(WebViewTest, PageFilesArePrivateAndGoWhenTheViewMovesOn) {
    const struct {
        const char* how;
        std::function<void()> moveOn;
        bool documentGoes;
    } cases[] = {
        {"another node", [this] { Show(0); }, false},
        {"back to the text", [this] { form->Action("HtmlViewAction")->trigger(); }, false},
        {"another page", [this] { Show(2); }, false},
        {"document closed", [this] { form->Documents().Close(); }, true},
        {"window closed", [this] { form->close(); }, true},
        {"window gone", [this] { form.reset(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (!form || !form->Session()) OpenWindow();
        Show(0);
        Show(1);
        const QString page = PageFolder();
        ASSERT_FALSE(page.isEmpty());
        EXPECT_EQ(folder, page);
        EXPECT_EQ(urls.back(), QUrl::fromLocalFile(page + "index.html"));
        EXPECT_EQ(Mode(page), 0700u);
        EXPECT_EQ(Mode(QFileInfo(page.chopped(1)).path()), 0700u);
        EXPECT_EQ(Mode(page + "index.html"), 0600u);
        EXPECT_EQ(Mode(page + "pic.gif"), 0600u);

        c.moveOn();
        EXPECT_FALSE(QFileInfo::exists(page));
        if (form) EXPECT_NE(folder, page);  // the view cannot reach the old folder
        EXPECT_EQ(Folders(dir.filePath("temp/"), "document-").size(), c.documentGoes ? 0u : 1u);
    }
}

// An attachment that cannot be read leaves the page and its other companions.
TEST_F(WebViewTest, ADamagedCompanionIsLeftOut) {
    Show(8);
    EXPECT_TRUE(WebInFront());
    EXPECT_EQ(urls.back(), QUrl::fromLocalFile(Temp("index.html")));
    EXPECT_EQ(ReadFileBytes(Temp("good.gif").toStdString()), "GIF89a");
    EXPECT_NE(Mode(Temp("bad.gif")), 0644u);  // what was written of it is private too
}

// What a page may load: its own blank page and files inside its folder, not
// the folder itself, nor a way out by "..", a link or a look-alike name.
TEST(PageMayLoadTest, OnlyFilesInsideTheFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("page-1"));
    ASSERT_TRUE(QDir(root.path()).mkpath("page-10"));
    const QString folder = root.filePath("page-1");
    ASSERT_TRUE(QFile::link("/etc/passwd", folder + "/link.txt"));
    const auto file = [&](const QString& p) { return QUrl::fromLocalFile(p); };
    const std::pair<QUrl, bool> cases[] = {
        {file(folder + "/index.html"), true},
        {file(folder + "/missing.gif"), true},
        {QUrl("about:blank"), true},
        {file(folder), false},
        {file(folder + "/"), false},
        {file(folder + "/../page-10/pic.gif"), false},
        {file(root.filePath("page-10/pic.gif")), false},
        {file(folder + "/link.txt"), false},
        {file("/etc/passwd"), false},
        {QUrl("file://server" + folder + "/index.html"), false},
        {QUrl("http://127.0.0.1/x"), false},
        {QUrl("data:text/html,<p>x"), false},
        {QUrl("about:srcdoc"), false},
        {QUrl("javascript:alert(1)"), false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(PageMayLoad(url, folder), allowed) << url.toString().toStdString();
    EXPECT_FALSE(PageMayLoad(file(folder + "/index.html"), QString()));
    for (const char* link : {"http://a", "HTTPS://a", "ftp://a", "mailto:a@b"}) EXPECT_TRUE(IsWebLink(QUrl(link)));
    for (const char* link : {"file:///a", "javascript:x", "data:,x", "about:blank"})
        EXPECT_FALSE(IsWebLink(QUrl(link)));
}

// The plain browser of a window without the engine keeps to the folder too:
// a picture of another page's folder does not load, and a clicked web link
// goes to the user's browser while the page stays.
TEST(TextBrowserViewTest, KeepsToTheFolder) {
    ScriptedInteraction script;
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("page-1"));
    ASSERT_TRUE(QDir(root.path()).mkpath("page-2"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root.filePath("page-1/own.png")));
    ASSERT_TRUE(picture.save(root.filePath("page-2/other.png")));
    const QString page = root.filePath("page-1/index.html");
    WriteFile(page.toStdString(), "<p><a href='http://127.0.0.1:9/clicked-link'>away</a></p>");

    QWidget parent;
    auto view = MakeTextBrowserView(&parent);
    auto* browser = qobject_cast<QTextBrowser*>(view->Widget());
    ASSERT_NE(browser, nullptr);
    view->SetPageFolder(root.filePath("page-1"));
    view->Navigate(QUrl::fromLocalFile(page));
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl("own.png")).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl("../page-2/other.png")).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, QUrl("file:///etc/passwd")).isValid());

    parent.resize(400, 300);
    browser->resize(400, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTextCursor inLink(browser->document());
    inLink.setPosition(2);
    const QPoint at = browser->cursorRect(inLink).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(script.openedUrls.size(), 1u);
    EXPECT_EQ(script.openedUrls[0], QUrl("http://127.0.0.1:9/clicked-link"));
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(page));

    view->Navigate(QUrl::fromLocalFile(root.filePath("page-2/other.png")));  // outside: not shown
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(page));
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
    EXPECT_EQ(Mode(Temp("letter.eml.html")), 0600u);  // for this user only, like the page's other files
}

}  // namespace
}  // namespace qbx
