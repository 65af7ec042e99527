#include "MailPage.h"

#include <QFile>
#include <QSaveFile>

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
    QSaveFile out(page);  // a new file renamed into place: no link is followed
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
        "<pre style=\"white-space: pre-wrap; font-family: sans-serif\">");
    out.write(text->toHtmlEscaped().toUtf8());
    out.write("</pre></body></html>\n");
    return out.commit() ? page : QString();
}

}  // namespace qbx
