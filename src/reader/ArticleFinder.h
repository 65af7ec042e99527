// Finding text in the shown article: the find dialog, and Find Next, which
// goes on with what was last looked for — the dialog's text, or the text of
// the last local or full-text search — and does nothing after a title or
// keyword search.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qbx {

class ArticleView;
class FindDialog;

class ArticleFinder : public QObject {
    Q_OBJECT
public:
    // Where Find Next takes its text from.
    enum class Source { Nothing, FindDialog, TextSearch };

    ArticleFinder(ArticleView& view, QWidget* window);

    // A search ran: a text search's text is what Find Next looks for next.
    void SearchRan(bool textSearch, const QString& text);
    void ShowDialog();
    void FindNext();
    Source LastSource() const { return source_; }
    const QString& LastText() const { return text_; }
    FindDialog* Dialog() const { return dialog_; }

private:
    void FindFromDialog();

    ArticleView& view_;
    QWidget* window_;
    FindDialog* dialog_;
    Source source_ = Source::Nothing;
    QString text_;  // a text search's text
};

}  // namespace qbx
