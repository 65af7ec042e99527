// Character formats changed run by run, gathered first and merged in one
// edit: a document hears of the change once, and its fragments are not
// changed under the walk that finds them.
#pragma once

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace qbx {

struct FormatRun {
    int position, length;
    QTextCharFormat format;  // merged into the run's own
};

inline void MergeFormats(QTextDocument& doc, const std::vector<FormatRun>& runs) {
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const FormatRun& r : runs) {
        c.setPosition(r.position);
        c.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
        c.mergeCharFormat(r.format);
    }
    c.endEditBlock();
}

}  // namespace qbx
