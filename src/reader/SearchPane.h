// The search page of the left pane: the search box with its history, the
// kind slider (title, keyword, local, full text) with its caption, and the
// results list. It reports what the user asks for; the window runs searches.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QSlider;
class QToolButton;

namespace qbx {

class BackgroundJob;
class EngravedLabel;
class QbxDocument;
struct QbxCatalog;
struct SearchHit;
struct SearchRequest;

class SearchPane : public QWidget {
    Q_OBJECT
public:
    explicit SearchPane(QWidget* parent = nullptr);

    // A result's node is its Qt::UserRole; this role is true for a hit found
    // only in the other Chinese script.
    static constexpr int OtherFormRole = Qt::UserRole + 1;

    QComboBox* SearchBox() const { return edit_; }
    QToolButton* GoButton() const { return go_; }
    QSlider* KindSlider() const { return kind_; }
    EngravedLabel* KindLabel() const { return kindLabel_; }
    QListWidget* Results() const { return results_; }

    // The texts searched for, newest last, as the settings keep them.
    QStringList History() const;
    void AppendHistory(const QString& text);

    // Runs a search into the results list: titles at once; the other kinds as
    // a background job that shares the document and the catalog, with the
    // progress window, whose Cancel stops it. `nodeText` names the node being
    // read. Finished is emitted when it is over.
    void Run(std::shared_ptr<const QbxDocument> document, std::shared_ptr<const QbxCatalog> catalog,
             const SearchRequest& request, std::function<QString(int)> nodeText);
    bool Searching() const { return searching_; }
    // Its document was closed: it finishes on its own copy, and what it still
    // finds is dropped.
    void Abandon();
    // Stops a running search and waits for its worker (closing, quitting).
    void Stop();

signals:
    void SearchRequested();  // the search button or Return in the box
    void KindMoved(int position);
    // A result was chosen: a new entry, or a click on the entry it already has.
    void ResultChosen();
    // A search is over; `error` says why it ended early (a damaged body).
    void Finished(bool abandoned, const QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* edit_;
    QToolButton* go_;
    EngravedLabel* kindLabel_;
    QSlider* kind_;
    QListWidget* results_;
    bool pressingResult_ = false;
    bool resultChangedByPress_ = false;

    // A hit found only in the other Chinese script says so beside its title.
    void AddHit(const SearchHit& hit, const QString& text);
    void End(bool abandoned, const QString& error);
    bool searching_ = false;
    QPointer<BackgroundJob> job_;
    std::function<QString(int)> nodeText_;
};

}  // namespace qbx
