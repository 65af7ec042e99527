// The about box, and in a reduced form the splash shown while the program starts.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace qbx {

class EngravedLabel;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    // No border and no OK button.
    void MakeSplash();

    QFrame* OuterPanel;
    QFrame* InnerPanel;
    QLabel* Picture;
    EngravedLabel* ProgramNameLabel;
    EngravedLabel* VersionLabel;
    EngravedLabel* ThanksLabel;
    EngravedLabel* HomePageLink;
    QPushButton* OkButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Enter is OK; Escape has no effect
};

}  // namespace qbx
