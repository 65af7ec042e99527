#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "text/CodePageText.h"

namespace qbx {
namespace {

bool IsComment(const QString& trimmed) { return trimmed.startsWith(u';'); }

// The section name of a "[name]" line, or nothing.
std::optional<QString> SectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// We write UTF-8; files written by the original program are code page 936.
QString DecodeFile(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return Cp936ToUnicode(bytes);
}

}  // namespace

std::optional<int32_t> ParseIniInteger(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || t.contains(u'+') || v < INT32_MIN || v > static_cast<qlonglong>(UINT32_MAX)) return std::nullopt;
    if ((t.startsWith(u'$') || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) && t.contains(u'-'))
        return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

IniFile::IniFile(const QString& path) : path_(path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString text = DecodeFile(f.readAll());
    *this = FromText(text);
    path_ = path;
}

IniFile IniFile::FromText(const QString& text) {
    IniFile ini;
    if (text.contains(QLatin1String("\r\n"))) ini.lineEnd_ = QStringLiteral("\r\n");
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    ini.lines_ = normal.split(u'\n');
    if (!ini.lines_.isEmpty() && ini.lines_.last().isEmpty()) ini.lines_.removeLast();
    return ini;
}

QString IniFile::KeyOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// The first section of that name counts, and in it the first line of the key.
IniFile::Found IniFile::Find(const QString& section, const QString& key) const {
    Found f;
    const QString wantSection = section.trimmed(), wantKey = key.trimmed();
    for (int i = 0; i < lines_.size(); ++i) {
        const auto name = SectionOf(lines_[i]);
        if (name) {
            if (f.sectionLine >= 0) break;  // the section ended
            if (SameName(*name, wantSection)) f.sectionLine = f.lastLine = i;
            continue;
        }
        if (f.sectionLine < 0) continue;
        const QString t = lines_[i].trimmed();
        if (t.isEmpty() || IsComment(t) || !t.contains(u'=')) continue;
        f.lastLine = i;
        if (f.keyLine < 0 && SameName(KeyOf(t), wantKey)) f.keyLine = i;
    }
    return f;
}

bool IniFile::HasKey(const QString& section, const QString& key) const { return Find(section, key).keyLine >= 0; }

QStringList IniFile::Keys(const QString& section) const {
    QStringList keys;
    const Found f = Find(section, QString());
    if (f.sectionLine < 0) return keys;
    for (int i = f.sectionLine + 1; i <= f.lastLine; ++i) {
        const QString t = lines_[i].trimmed();
        if (t.isEmpty() || IsComment(t) || !t.contains(u'=')) continue;
        keys << KeyOf(t);
    }
    return keys;
}

void IniFile::RemoveKey(const QString& section, const QString& key) {
    for (Found f = Find(section, key); f.keyLine >= 0; f = Find(section, key)) lines_.removeAt(f.keyLine);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Found f = Find(section, key);
    if (f.keyLine < 0) return defaultValue;
    const QString& line = lines_[f.keyLine];
    return line.mid(line.indexOf(u'=') + 1).trimmed().left(kMaxIniValueLength);
}

int32_t IniFile::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const {
    const Found f = Find(section, key);
    if (f.keyLine < 0) return defaultValue;
    return ParseIniInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // A line break inside a value would end the line and start another key.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key.trimmed() + u'=' + oneLine;
    const Found f = Find(section, key);
    if (f.keyLine >= 0) {
        lines_[f.keyLine] = line;
    } else if (f.sectionLine >= 0) {
        lines_.insert(f.lastLine + 1, line);
    } else {
        lines_ << u'[' + section.trimmed() + u']' << line;
    }
}

void IniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::Text() const { return lines_.isEmpty() ? QString() : lines_.join(lineEnd_) + lineEnd_; }

bool IniFile::Save() const {
    if (path_.isEmpty()) return false;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(Text().toUtf8());
    return f.commit();
}

}  // namespace qbx
