// The find dialog: modeless, with match-case and whole-word boxes and no
// direction buttons; it keeps its values between uses.
#pragma once

#include <QDialog>

#include "text/TextSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qbx {

// What Find Next repeats: the last search of the search pane, by its kind (the
// same values as SearchKind), or the text of the find dialog.
enum class FindSource { TitleSearch = 0, KeywordSearch = 1, LocalSearch = 2, FullTextSearch = 3, FindDialog = 4 };

constexpr FindSource FindSourceOf(SearchKind kind) { return static_cast<FindSource>(kind); }
static_assert(FindSourceOf(SearchKind::Title) == FindSource::TitleSearch &&
              FindSourceOf(SearchKind::Keyword) == FindSource::KeywordSearch &&
              FindSourceOf(SearchKind::Local) == FindSource::LocalSearch &&
              FindSourceOf(SearchKind::FullText) == FindSource::FullTextSearch);

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent);
    // The desktop's find dialog speaks the desktop's language: English unless
    // the program runs in Chinese.
    void UseLanguage(bool english);
    // The content view's selection as the text to find: its first line only,
    // since the box holds one line; an empty first line leaves the box alone.
    void TakeSelection(const QString& selection);
    // What a find started here looks for: the text and its FindOption flags.
    QString Text() const;
    void SetText(const QString& text);
    int Options() const;
    // Finds started from this dialog, for Find Next to repeat.
    static constexpr FindSource Source() { return FindSource::FindDialog; }
    QLineEdit* FindEdit;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QPushButton* FindButton;
    QLabel* FindLabel;
signals:
    void FindRequested();
};

}  // namespace qbx
