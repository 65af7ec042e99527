// What a rescue read of a damaged document found, what it lost and where the
// damage lies, in the user's language.
#pragma once

#include <QDialog>
#include <QString>

#include "document/RescueReport.h"

class QPlainTextEdit;
class QPushButton;

namespace qbx {

// The report as lines of the current language; at most `maxRanges` ranges of
// each list.
QString RescueReportText(const RescueReport& report, int maxRanges = 200);

class RescueReportDialog : public QDialog {
    Q_OBJECT
public:
    RescueReportDialog(QWidget* parent, const RescueReport& report);
    QPlainTextEdit* Text() const { return text_; }
    QPushButton* CloseButton() const { return closeButton_; }

private:
    QPlainTextEdit* text_;
    QPushButton* closeButton_;
};

}  // namespace qbx
