#include "BookText.h"

#include <QStringList>

#include "text/BodyText.h"

namespace qbx {

QString ShownBodyText(const ArticleContent& content, const BookInfo& info) {
    if (!content.hasBody) return {};
    QString text = BodyDisplayedText(content.body, info.encoding);
    text.remove(QChar::ObjectReplacementCharacter);  // pictures have no text
    return ConvertScript(info.script, text);
}

QString PropertiesLine(const ArticleContent& content) {
    QStringList parts;
    for (const QString& p : {content.author, content.date, content.keyword})
        if (!p.isEmpty()) parts << p;
    return parts.join(QStringLiteral(" · "));
}

QString DamageNotice(const QString& why) { return QStringLiteral("[This article could not be read: %1]").arg(why); }

}  // namespace qbx
