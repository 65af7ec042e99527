// The find dialog: modeless, with match-case and whole-word boxes and no
// direction buttons; it keeps its values between uses.
#pragma once

#include <QDialog>


class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qbx {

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
    QLineEdit* FindEdit;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QPushButton* FindButton;
    QLabel* FindLabel;
signals:
    void FindRequested();
};

}  // namespace qbx
