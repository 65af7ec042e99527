// Back and Forward over the articles shown in this window, however they were
// reached: the tree, previous and next, search and library hits, bookmarks.
// Each place keeps where the reader had scrolled to. Going back selects the
// article through the tree, so a protected one asks its password as usual.
// The mouse's back and forward buttons anywhere over the window do the same.
#pragma once

#include <QObject>
#include <vector>

class QModelIndex;
class QWidget;

namespace qbx {

class ArticleView;
class ContentsController;
class DocumentController;

class ReadingHistory : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kMaxPlaces = 1000;

    // Made before the article follows the tree's choice, so that the place
    // left is read while it still shows.
    ReadingHistory(ContentsController& contents, ArticleView& view, DocumentController& documents, QWidget* window);

    bool CanGoBack() const { return at_ > 0; }
    bool CanGoForward() const { return at_ + 1 < places_.size(); }
    void Back() { Go(-1); }
    void Forward() { Go(1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        int node;
        int top;  // the character at the top of the view
    };
    void Chosen(const QModelIndex& node);
    void Go(int step);
    void Clear();

    ContentsController& contents_;
    ArticleView& view_;
    QWidget* window_;
    std::vector<Place> places_;
    size_t at_ = 0;       // the place shown; meaningful while places_ is not empty
    int shown_ = -1;      // the article on show, -1 none
    bool going_ = false;  // Back or Forward selects: no new place
};

}  // namespace qbx
