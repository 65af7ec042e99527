#include "Messages.h"

#include "Localization.h"

#include <QFile>

// Resources of a static library are registered by name, from outside any namespace.
static void InitSettingsResources() { Q_INIT_RESOURCE(settings); }

namespace qbx {

const QStringList& BuiltInMessages() {
    static const QStringList messages = {
#define QBX_BUILT_IN_TEXT(name, text) QStringLiteral(text),
        QBX_MESSAGES(QBX_BUILT_IN_TEXT)
#undef QBX_BUILT_IN_TEXT
    };
    return messages;
}

QString Message(Msg id) { return Language::Current().Message(id); }

void ResetMessageTable() { Language::Current().ResetMessages(); }

QByteArray EnglishLanguageFile() {
    InitSettingsResources();
    QFile f(QStringLiteral(":/quirebox/qbxeng.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace qbx
