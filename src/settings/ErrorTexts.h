// The document layer, the library and qbxtool say what went wrong in English;
// the window shows the same messages in its own language. Every fixed shape
// of those messages is listed once, beside the message-table entry that says
// it here, so a message is translated from its text alone (also one the
// library stored long ago).
//
// A new message of the document layer: append its text in both languages to
// the message table (and the English language file) and add one line for its
// shape to the table in ErrorTexts.cpp.
#pragma once

#include <QString>

namespace qbx {

// `english` in the interface language; text of no known shape is kept as it is.
QString LocalizedErrorText(const QString& english);

}  // namespace qbx
