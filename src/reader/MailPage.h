// A mail message of one part, which the web view cannot show, as a page of
// its text for the web view.
#pragma once

#include <QString>

namespace qbx {

// For an ".eml" attachment `name` extracted to `file` that is one plain
// message: writes its text as an HTML page beside `file` and returns the
// page's path. Empty for anything else, or when the page cannot be written.
QString WriteMailTextPage(const QString& name, const QString& file);

}  // namespace qbx
