// Takes a picture of a web page as a browser shows it (Qt WebEngine), for the
// README's picture of a converted book: page_shot URL OUT.png [WIDTH HEIGHT]
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: page_shot URL OUT.png [WIDTH HEIGHT]\n");
        return 1;
    }
    QWebEngineView view;
    view.resize(argc > 4 ? std::atoi(argv[3]) : 900, argc > 4 ? std::atoi(argv[4]) : 640);
    view.show();
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        if (!ok) std::fprintf(stderr, "page_shot: the page did not load\n");
        // Let the page paint before the picture is taken.
        QTimer::singleShot(1500, [&] { app.exit(view.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 2); });
    });
    view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}
