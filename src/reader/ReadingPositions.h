// Where the reader left off in each document: opening a document goes back to
// the article last shown there and the place in it (the tree opens to it; a
// protected article asks its password first), and closing it remembers both.
// It keeps the user's reading store, which the bookmarks list shares; a store
// that cannot be written is said once per run.
#pragma once

#include <QObject>
#include <QString>

#include "settings/ReadingStore.h"

class QWidget;

namespace qbx {

class ArticleView;
class ContentsController;
class DocumentController;
struct Settings;

class ReadingPositions : public QObject {
    Q_OBJECT
public:
    // `storePath` empty: the user's data folder's store.
    ReadingPositions(const Settings& settings, DocumentController& documents, ContentsController& contents,
                     ArticleView& view, QWidget* window, const QString& storePath = QString());

    ReadingStore& Store() { return store_; }
    // The open document's key in the store; empty without one.
    const QString& Key() const { return key_; }
    // The next document opened goes where its opener says, not back to its place.
    void SkipNextRestore() { skipRestore_ = true; }
    // Tells the user, the first time only, that the store could not be written.
    void Written(bool ok);

private:
    void DocumentOpened();
    void DocumentClosing();

    const Settings& settings_;
    DocumentController& documents_;
    ContentsController& contents_;
    ArticleView& view_;
    QWidget* window_;
    ReadingStore store_;
    QString key_;
    struct Place {
        int article = -1;
        int top = 0;
    };
    int shown_ = -1;  // the article on show
    Place left_;      // the article last shown and where it was left
    bool skipRestore_ = false;
    bool failureShown_ = false;
};

}  // namespace qbx
