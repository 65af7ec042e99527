// The program's own texts: the message table, the version and the addresses,
// and the English language file carried inside the program.
#pragma once

#include <QString>
#include <QStringList>

#include "MessageList.h"

namespace qbx {

// The user-visible messages by their number in the language files' [Strings]
// section (the number is each one's value), as MessageList.h lists them.
enum class Msg {
#define QBX_MESSAGE_ID(name, text) name,
    QBX_MESSAGES(QBX_MESSAGE_ID)
#undef QBX_MESSAGE_ID
};

#define QBX_COUNT_MESSAGE(name, text) +1
constexpr int kMessageCount = 0 QBX_MESSAGES(QBX_COUNT_MESSAGE);
#undef QBX_COUNT_MESSAGE

// The message in the interface language (Language::Current()).
QString Message(Msg id);
// The built-in texts, exactly as the program starts with them.
const QStringList& BuiltInMessages();
void ResetMessageTable();

inline constexpr const char* kVersionText = "Version 1.0";
inline constexpr const char* kHomePageUrl = "https://quirebox.example.org/";
inline constexpr const char* kAuthorMail = "mailto:author@quirebox.example.org";

// The English language file as the program carries it: ASCII, CR LF.
QByteArray EnglishLanguageFile();

}  // namespace qbx
