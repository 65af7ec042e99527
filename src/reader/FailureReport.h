// One message naming every file an export or a save could not write.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace qbx {

// Nothing when `failures` is empty.
void ReportFilesNotWritten(QWidget* parent, const std::vector<std::string>& failures);

}  // namespace qbx
