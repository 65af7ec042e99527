/*
 * Turns a list of write failures into one warning box: a heading line, then each reason on a line
 * of its own.
 */
#include "FailureReport.h"

#include <QStringList>

#include "settings/Messages.h"
#include "widgets/Interaction.h"

namespace qbx {

void ReportFilesNotWritten(QWidget* parent, const std::vector<std::string>& failures) {
    if (failures.empty()) return;
    QStringList lines;
    // Each reason is decoded from the local 8-bit encoding.
    for (const std::string& why : failures) lines << QString::fromLocal8Bit(why);
    Interaction().Message(parent, Message(Msg::FilesNotWritten) + u'\n' + lines.join(u'\n'), Message(Msg::ProgramName),
                          QMessageBox::Warning);
}

}  // namespace qbx
