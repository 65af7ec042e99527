// The wait cursor over the whole program while a scope runs: long work on the
// GUI thread (opening a document, writing files) shows it, and it goes however
// the scope ends.
#pragma once

#include <QApplication>

namespace qbx {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace qbx
