// The browser engine for real, offscreen: what a page may load and where its
// links go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "support/ScriptedInteraction.h"
#include "webview/WebEngineView.h"

namespace qbx {
namespace {

void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void WritePicture(const QString& path, QColor color) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(path));
}

void Wait(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A document's folder with two pages' folders side by side, and a file outside both.
class WebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath("document/page-1"));
        ASSERT_TRUE(QDir(root.path()).mkpath("document/page-2"));
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] { ++requests; });
        parent.resize(400, 300);
        view = WebEnginePageFactory()(&parent);
        engine = qobject_cast<QWebEngineView*>(view->Widget());
        ASSERT_NE(engine, nullptr);
        engine->resize(400, 300);
        QObject::connect(engine, &QWebEngineView::loadFinished, [this](bool ok) {
            finished = true;
            loaded = ok;
        });
        parent.show();
    }
    QString Page(const QString& name) const { return root.filePath("document/page-1/" + name); }
    QString Remote(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.serverPort()).arg(QLatin1String(path));
    }
    void Show(const QString& page) {
        view->SetPageFolder(root.filePath("document/page-1"));
        finished = false;
        view->Navigate(QUrl::fromLocalFile(page));
        Wait([this] { return finished; });
        ASSERT_TRUE(finished);
    }
    // Whether any pixel of the view is near `color`.
    bool Shows(const QColor& color) const { return Share(color) > 0; }
    // The part of the view's pixels near `color`.
    double Share(const QColor& color) const {
        const QImage shot = engine->grab().toImage();
        int near = 0, all = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2, ++all) {
                const QColor c = shot.pixelColor(x, y);
                near += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                            std::abs(c.blue() - color.blue()) <
                        30;
            }
        return all ? double(near) / all : 0;
    }

    QTemporaryDir root;
    QTcpServer server;
    int requests = 0;
    testing::ScriptedInteraction script;
    QWidget parent;
    std::unique_ptr<PageView> view;
    QWebEngineView* engine = nullptr;
    bool finished = false, loaded = false;
};

TEST_F(WebEngineTest, APageWithAPictureLoadsWithScriptsOff) {
    WritePicture(Page("pic.png"), Qt::red);
    WriteText(Page("index.html"), "<html><body><p>page</p><img src=\"pic.png\"></body></html>");
    EXPECT_FALSE(engine->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_EQ(engine->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(engine->page()->profile()->isOffTheRecord());
    Show(Page("index.html"));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(engine->url(), QUrl::fromLocalFile(Page("index.html")));
}

// A click on a web link (the link covers the page) hands the address to the
// user's browser; the view reaches no server and stays on the page. A link
// to a page beside it in the folder is followed in the view.
TEST_F(WebEngineTest, AClickedWebLinkGoesToTheBrowserAndTheViewStays) {
    QElapsedTimer t;
    for (const char* target : {"", "_blank"}) {  // in the page, or meant for a new window
        SCOPED_TRACE(target);
        script.openedUrls.clear();
        const QString link = Remote("clicked-link");
        WriteText(Page("index.html"), "<html><body style='margin:0'><a href='" + link.toUtf8() + "' target='" + target +
                                          "' style='display:block;width:100%;height:300px'>away</a></body></html>");
        Show(Page("index.html"));
        QWidget* surface = engine->focusProxy() ? engine->focusProxy() : engine;  // made with the first page
        // The engine takes input once its first frame is up: click until something happens.
        t.start();
        while (script.openedUrls.empty() && requests == 0 && t.elapsed() < 30000) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 100));
            Wait([&] { return !script.openedUrls.empty() || requests > 0; }, 300);
        }
        Wait([] { return false; }, 500);  // a request would have arrived by now
        EXPECT_EQ(requests, 0);
        ASSERT_EQ(script.openedUrls.size(), 1u);
        EXPECT_EQ(script.openedUrls[0], QUrl(link));
        EXPECT_EQ(engine->url(), QUrl::fromLocalFile(Page("index.html")));
    }

    WriteText(Page("next.html"), "<html><body>next</body></html>");
    WriteText(Page("index.html"),
              "<html><body style='margin:0'><a href='next.html' "
              "style='display:block;width:100%;height:300px'>next</a></body></html>");
    Show(Page("index.html"));
    QWidget* surface = engine->focusProxy() ? engine->focusProxy() : engine;
    t.restart();
    while (engine->url() != QUrl::fromLocalFile(Page("next.html")) && t.elapsed() < 30000) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 100));
        Wait([&] { return engine->url() == QUrl::fromLocalFile(Page("next.html")); }, 300);
    }
    EXPECT_EQ(engine->url(), QUrl::fromLocalFile(Page("next.html")));
    EXPECT_EQ(script.openedUrls.size(), 1u);
}

// Frames, pictures and style sheets from outside the page's folder (another
// page's folder, a file elsewhere, a server) do not load; the page's own
// green picture does, so the view is known to draw.
TEST_F(WebEngineTest, NothingOutsideThePagesFolderLoads) {
    WritePicture(Page("green.png"), Qt::green);
    WritePicture(root.filePath("document/page-2/red.png"), Qt::red);
    WriteText(root.filePath("outside.html"), "<html><body style='background:#ff0000'>secret</body></html>");
    WriteText(root.filePath("outside.css"), "body { background: #ff0000 }");
    const QByteArray outside = QUrl::fromLocalFile(root.filePath("outside.html")).toEncoded();
    const QByteArray css = QUrl::fromLocalFile(root.filePath("outside.css")).toEncoded();
    WriteText(Page("index.html"), "<html><head><link rel='stylesheet' href='" + css +
                                      "'></head><body style='margin:0'>"
                                      "<img src='green.png'><img src='../page-2/red.png'>"
                                      "<iframe src='" +
                                      outside +
                                      "' style='border:0;width:100px;height:100px'></iframe>"
                                      "<img src='" +
                                      Remote("picture.png").toUtf8() + "'></body></html>");
    Show(Page("index.html"));
    Wait([&] { return Shows(Qt::green); });
    ASSERT_TRUE(Shows(Qt::green)) << "the view draws nothing";
    Wait([] { return false; }, 1000);
    EXPECT_FALSE(Shows(Qt::red));
    EXPECT_EQ(requests, 0);
}

// On a dark theme a page that sets no colours is shown in the theme's; one
// that sets any colour (inline, by an attribute, in a style sheet) keeps its
// own on white paper. Back on the light theme the page shown is black on white.
TEST_F(WebEngineTest, ADarkThemeShowsPlainPagesDarkAndLeavesColouredOnesAlone) {
    const QColor page(0x1E, 0x1F, 0x22), text(0xDC, 0xDC, 0xDC), navy(0, 0, 0x80);
    WriteText(Page("sheet.css"), "h1 { color: navy }");
    WriteText(Page("dark.css"), "body { background: #330033 } h1 { color: #ffccff }");
    const QByteArray big = "<h1 style='font-size:90px;margin:0'>MM</h1>";
    // A page with a light and a dark variant of its own shows the one of the theme.
    const QByteArray ownDark =
        "<html><head><style>body { background: #fff; color: #000 }"
        " @media (prefers-color-scheme: dark) { body { background: #030; color: #cfc } }"
        "</style></head><body>" +
        big + "</body></html>";
    struct Case {
        const char* name;
        QByteArray html;
        QColor paper, ink;
    };
    const Case cases[] = {
        {"plain", "<html><body>" + big + "<hr><a href='x.html'>link</a> <input value='box'></body></html>", page, text},
        {"body colour", "<html><body bgcolor='white'>" + big + "</body></html>", Qt::white, Qt::black},
        {"font colour", "<html><body><font color='navy'>" + big + "</font></body></html>", Qt::white, navy},
        {"style sheet", "<html><head><link rel='stylesheet' href='sheet.css'></head><body>" + big + "</body></html>",
         Qt::white, navy},
        {"body background", "<html><body style='background:#c0c0c0'>" + big + "</body></html>",
         QColor(0xC0, 0xC0, 0xC0), Qt::black},
        {"own dark rules", ownDark, QColor(0, 0x33, 0), QColor(0xCC, 0xFF, 0xCC)},
        {"own dark style sheet",
         "<html><head><link rel='stylesheet' href='sheet.css'>"
         "<link rel='stylesheet' media='(prefers-color-scheme: dark)' href='dark.css'></head><body>" +
             big + "</body></html>",
         QColor(0x33, 0, 0x33), QColor(0xFF, 0xCC, 0xFF)},
        {"own dark rules in a group",
         "<html><head><style>@supports (display: block) { @media (prefers-color-scheme: dark) {"
         " body { background: #030; color: #cfc } } }</style></head><body>" +
             big + "</body></html>",
         QColor(0, 0x33, 0), QColor(0xCC, 0xFF, 0xCC)},
        // The rest of a condition still counts: neither of these applies on a dark theme.
        {"dark only on a wide page",
         "<html><head><style>@media (prefers-color-scheme: dark) and (min-width: 99999px) {"
         " body { background: #f00 } }</style></head><body>" +
             big + "</body></html>",
         Qt::white, Qt::black},
        {"light only",
         "<html><head><style>@media not all and (prefers-color-scheme: dark) { body { background: #ff0 } }"
         "</style></head><body>" +
             big + "</body></html>",
         Qt::white, Qt::black},
    };
    // The page is shown as `c` says: mostly its paper, up to the edges, and its ink in the letters.
    const auto showsAs = [&](const QColor& paper, const QColor& ink) {
        const QColor corner = engine->grab().toImage().pixelColor(2, 2);
        return Share(paper) > 0.5 && Share(ink) > 0.03 && std::abs(corner.red() - paper.red()) < 10 &&
               std::abs(corner.blue() - paper.blue()) < 10;
    };
    view->SetPageColors(page, text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(Page("index.html"), c.html);
        Show(Page("index.html"));
        Wait([&] { return showsAs(c.paper, c.ink); }, 10000);
        EXPECT_TRUE(showsAs(c.paper, c.ink)) << Share(c.paper) << " " << Share(c.ink);
    }
    finished = false;
    view->SetPageColors(QColor(), QColor());  // the light theme: the page shown is shown again as authored
    Wait([this] { return finished; });
    EXPECT_TRUE(finished);
    WriteText(Page("index.html"), cases[0].html);
    Show(Page("index.html"));
    Wait([&] { return showsAs(Qt::white, Qt::black); }, 10000);
    EXPECT_TRUE(showsAs(Qt::white, Qt::black));
    EXPECT_LT(Share(page), 0.01);
    WriteText(Page("index.html"), ownDark);
    Show(Page("index.html"));
    Wait([&] { return showsAs(Qt::white, Qt::black); }, 10000);
    EXPECT_TRUE(showsAs(Qt::white, Qt::black)) << "a light theme shows the page's light variant";
}

}  // namespace
}  // namespace qbx

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
