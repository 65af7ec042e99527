#include "MailPage.h"

#include <QFile>

#include "document/QbxError.h"
#include "document/SafeFile.h"
#include "text/MailText.h"

namespace qbx {

namespace {

constexpr qint64 kMaxMailBytes = 16 << 20;  // more is no mail worth reading as one page

}  // namespace

QString WriteMailTextPage(const QString& name, const QString& file) {
    if (!name.toLower().endsWith(QLatin1String(".eml"))) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxMailBytes) return {};
    const std::optional<QString> text = OnePartMailText(in.readAll());
    if (!text) return {};
    // Our own page: the message's text escaped, nothing of it active.
    const QString page = file + QStringLiteral(".html");
    const QByteArray html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
        "<pre style=\"white-space: pre-wrap; font-family: sans-serif\">" +
        text->toHtmlEscaped().toUtf8() + "</pre></body></html>\n";
    try {  // beside the message's own file, for this user only, never through a link
        WriteFileSafely(QFile::encodeName(page).toStdString(), html.constData(), size_t(html.size()), 0600);
    } catch (const QbxError&) {
        return {};
    }
    return page;
}

}  // namespace qbx
