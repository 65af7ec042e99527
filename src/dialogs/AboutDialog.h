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

    EngravedLabel* VersionLabel() const { return versionLabel_; }
    EngravedLabel* HomePageLink() const { return homePageLink_; }
    QPushButton* OkButton() const { return okButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Enter is OK; Escape has no effect

private:
    QFrame* outerPanel_;
    QFrame* innerPanel_;
    QLabel* picture_;
    EngravedLabel* programNameLabel_;
    EngravedLabel* versionLabel_;
    EngravedLabel* thanksLabel_;
    EngravedLabel* homePageLink_;
    QPushButton* okButton_;
};

}  // namespace qbx
