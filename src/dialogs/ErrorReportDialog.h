// The error report: every error that no command handles ends here, in a
// dialog with an eleven-line report the user can edit, copy or mail to the
// author. The program then goes on.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qbx {

// The report's eleven lines for an error message.
QStringList ErrorReportLines(const QString& errorMessage);

// "mailto:" + the author's address + "?subject=Error Report".
QUrl ErrorReportMailUrl();

class ErrorReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ErrorReportDialog(QWidget* parent = nullptr);
    // The report's text, which the user may edit before sending it.
    QPlainTextEdit* Details() const { return details_; }
    QPushButton* ReportButton() const { return reportButton_; }

    void Report();  // opens the mail link; the dialog stays open

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* details_;
    QPushButton* reportButton_;
    QPushButton* closeButton_;
};

// Shows the report dialog for one error and returns when it has closed.
void ShowErrorReport(const QString& errorMessage);

// Error texts may carry code page 936 bytes (names from a document): UTF-8
// when valid, code page 936 otherwise.
QString ErrorText(const char* what);

// Runs work the event loop started (a command, a selection change, a timer):
// an exception it throws is shown in the error report, and the loop goes on.
// Every entry point of the window goes through it; Qt does not let an
// exception pass through the event loop itself.
void RunGuarded(const std::function<void()>& work);

}  // namespace qbx
