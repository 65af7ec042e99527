#include "BookText.h"

#include <QStringList>

#include "XhtmlWriter.h"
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

QString ArticleHeadXhtml(const PlannedNode& node, const ArticleContent* content, const QString& damage) {
    QString head = QStringLiteral("<h1>%1</h1>\n").arg(XmlEscaped(node.number + u' ' + node.title));
    if (!damage.isEmpty())
        return head + QStringLiteral("<p class=\"notice\">%1</p>\n").arg(XmlEscaped(DamageNotice(damage)));
    const QString meta = content ? PropertiesLine(*content) : QString();
    if (!meta.isEmpty()) head += QStringLiteral("<p class=\"meta\">%1</p>\n").arg(XmlEscaped(meta));
    return head;
}

}  // namespace qbx
