// A mail message of one part (an ".eml" file that is not MIME multipart) as
// text to read: its sender, receiver, date and subject, then its body, with
// transfer encodings and character sets undone. An HTML body is reduced to
// its text: nothing of the message is run or fetched.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qbx {

// Nothing for a multipart message (the web view shows those) or for bytes
// that hold no mail header.
std::optional<QString> OnePartMailText(const QByteArray& message);

}  // namespace qbx
