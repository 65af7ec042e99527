// Whole-document conversion: the plan, each article read once, the book
// written by its format's writer into a temporary file or folder beside the
// target, which takes the target's name only when everything went in.
// Cancelling or a failure leaves nothing behind.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ConversionPlan.h"

namespace qbx {

enum class BookFormat { Text, Html, Epub, Pdf };

// "txt", "html", "epub", "pdf"; nothing for another name.
std::optional<BookFormat> BookFormatNamed(const QString& name);
// By the target's extension: ".txt", ".epub", ".pdf"; nothing for another.
std::optional<BookFormat> BookFormatOfPath(const QString& path);

struct ConversionRequest {
    QString target;  // a file, or for HTML a folder
    BookFormat format = BookFormat::Text;
    ConversionOptions options;
    bool replace = false;  // an existing target is replaced instead of refused
};

struct ConversionReport {
    std::vector<std::pair<PlannedNode, QString>> damaged;  // articles left out, and why
    bool cancelled = false;
};

// `progress(done, total)` hears of each article; returning false cancels.
// Raises ConversionError when the target exists (and may not be replaced)
// or cannot be written; damaged articles are reported, not raised.
ConversionReport ConvertDocument(const DocumentSession& session, const ConversionRequest& request,
                                 const std::function<bool(int, int)>& progress = {});

}  // namespace qbx
