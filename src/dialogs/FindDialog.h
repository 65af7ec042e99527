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
    QLineEdit* FindEdit() const { return findEdit_; }
    QCheckBox* MatchCase() const { return matchCase_; }
    QCheckBox* WholeWord() const { return wholeWord_; }
    QPushButton* FindButton() const { return findButton_; }
    QLabel* FindLabel() const { return findLabel_; }
signals:
    void FindRequested();

private:
    QLineEdit* findEdit_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QPushButton* findButton_;
    QLabel* findLabel_;
};

}  // namespace qbx
