/*
 * Reads, edits and writes ini text as a list of raw lines, so untouched lines survive a save
 * unchanged. Find is the one lookup that all the readers and writers share. It locates the first
 * section of a name, the first line of a key in it and that section's last key line. Loading
 * detects the encoding and line ending. Saving writes a temporary file beside the target, flushes
 * it and renames it over the target.
 */
#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "text/CodePageText.h"

namespace qbx {
namespace {

bool IsComment(const QString& trimmed) { return trimmed.startsWith(u';'); }

// The section name of a "[name]" line, or nothing.
std::optional<QString> SectionOf(const QString& line) {
    // "[name] junk" yields "name"; a line with "[" but no "]" is not a header.
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// We write UTF-8; files written by the original program are code page 936.
QString DecodeFile(const QByteArray& bytes) {
    // Stateless decoding lets hasError() tell at once whether the whole buffer was valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return Cp936ToUnicode(bytes);
}

// A control character would end the line or hide part of it from editors.
bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// The file's bytes when it is a regular file; a FIFO or a device is not
// waited on, and a missing or unreadable file has none.
QByteArray ReadRegularFile(const QString& path) {
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of hanging; fstat
    // then rejects it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        // Reading goes on until end of file; an interrupted read is retried and any other error
        // keeps the bytes read so far.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    return bytes;
}

// All of `bytes` to `fd`, however the writes are cut; false on any error.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        at += n;
        left -= size_t(n);
    }
    return true;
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
    // "+5" is rejected, as is anything beyond 32 bits. Example: "0xFFFFFFFF" is 4294967295, which
    // is within UINT32_MAX and becomes -1 through the uint32 cast.
    if (!ok || t.contains(u'+') || v < INT32_MIN || v > static_cast<qlonglong>(UINT32_MAX)) return std::nullopt;
    // A minus is allowed only in decimal, so "$-1" is no number.
    if ((t.startsWith(u'$') || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) && t.contains(u'-'))
        return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

IniFile::IniFile(const QString& path) : path_(path) {
    const QByteArray bytes = ReadRegularFile(path);
    // Empty bytes leave no lines, but the path is kept so that Save can create the file.
    if (bytes.isEmpty()) return;
    *this = FromText(DecodeFile(bytes));
    // The assignment replaced path_ with FromText's empty one, so it is set again.
    path_ = path;
}

IniFile IniFile::FromText(const QString& text) {
    IniFile ini;
    // One CRLF anywhere makes every line end in CRLF when the file is written back.
    if (text.contains(QLatin1String("\r\n"))) ini.lineEnd_ = QStringLiteral("\r\n");
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    ini.lines_ = normal.split(u'\n');
    // The piece after a final line break is dropped, so "a\nb\n" gives ["a", "b"], and Text()
    // writes "a\nb\n" back.
    if (!ini.lines_.isEmpty() && ini.lines_.last().isEmpty()) ini.lines_.removeLast();
    return ini;
}

// A key is the text before the first '='; a line with no '=' has an empty key.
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
            // The next header after the found section stops the scan, so a later section of the
            // same name is never read or written.
            if (f.sectionLine >= 0) break;  // the section ended
            if (SameName(*name, wantSection)) f.sectionLine = f.lastLine = i;
            continue;
        }
        if (f.sectionLine < 0) continue;
        const QString t = lines_[i].trimmed();
        if (t.isEmpty() || IsComment(t) || !t.contains(u'=')) continue;
        // lastLine advances past every key line, even after the key is found, because writers
        // insert after it.
        f.lastLine = i;
        // Only the first line of a repeated key is reported.
        if (f.keyLine < 0 && SameName(KeyOf(t), wantKey)) f.keyLine = i;
    }
    return f;
}

bool IniFile::HasKey(const QString& section, const QString& key) const { return Find(section, key).keyLine >= 0; }

QStringList IniFile::Keys(const QString& section) const {
    QStringList keys;
    const Found f = Find(section, QString());
    if (f.sectionLine < 0) return keys;
    // Ending at lastLine skips the section's trailing blank and comment lines.
    for (int i = f.sectionLine + 1; i <= f.lastLine; ++i) {
        const QString t = lines_[i].trimmed();
        if (t.isEmpty() || IsComment(t) || !t.contains(u'=')) continue;
        keys << KeyOf(t);
    }
    return keys;
}

IniFile::Entries IniFile::SectionEntries(const QString& section) const {
    Entries entries;
    const Found f = Find(section, QString());
    if (f.sectionLine < 0) return entries;
    for (int i = f.sectionLine + 1; i <= f.lastLine; ++i) {
        const QString t = lines_[i].trimmed();
        if (t.isEmpty() || IsComment(t) || !t.contains(u'=')) continue;
        // The value is everything after the first '=', trimmed and cut as in ReadString.
        entries.append({KeyOf(t), t.mid(t.indexOf(u'=') + 1).trimmed().left(kMaxIniValueLength)});
    }
    return entries;
}

void IniFile::ReplaceSection(const QString& section, const Entries& entries) {
    QStringList body;
    for (const auto& [key, value] : entries)
        if (IsWritableKey(key)) body << LineOf(key, value);
    const Found f = Find(section, QString());
    if (f.sectionLine < 0) {
        // A missing section is created only if it will have keys.
        if (!body.isEmpty()) lines_ << u'[' + section.trimmed() + u']' << body;
        return;
    }
    // The section runs to the next header; blank lines before it stay.
    int end = f.sectionLine + 1;
    while (end < lines_.size() && !SectionOf(lines_[end])) ++end;
    int keep = end;
    while (keep > f.sectionLine + 1 && lines_[keep - 1].trimmed().isEmpty()) --keep;
    QStringList lines = lines_.mid(0, f.sectionLine + 1);
    lines << body << lines_.mid(keep);
    lines_ = lines;
}

void IniFile::RemoveKey(const QString& section, const QString& key) {
    // Find runs again after each removal because the line numbers shift; every line of the key in
    // the first section goes.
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
    // A value that is not a number gives the default, not zero.
    return ParseIniInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any nonzero number is true; "yes" is no number, so the default applies.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::IsWritableKey(const QString& key) {
    const QString k = key.trimmed();
    return !k.isEmpty() && !k.contains(u'=') && !k.startsWith(u'[') && !k.startsWith(u';') &&
           std::none_of(k.begin(), k.end(), IsControl);
}

// A line break inside a value would end the line and start another key.
QString IniFile::LineOf(const QString& key, const QString& value) {
    // Tabs stay as they are; line breaks and other control characters become spaces. The value
    // itself is not trimmed here, but reading trims it.
    QString oneLine = value;
    for (QChar& c : oneLine)
        if (IsControl(c) && c != u'\t') c = u' ';
    return key.trimmed() + u'=' + oneLine;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    if (!IsWritableKey(key)) return false;
    const QString line = LineOf(key, value);
    const Found f = Find(section, key);
    if (f.keyLine >= 0) {
        lines_[f.keyLine] = line;
    } else if (f.sectionLine >= 0) {
        // The new key goes right after the last key line, before any trailing comments or blank
        // lines, or right after the header of a section with no keys.
        lines_.insert(f.lastLine + 1, line);
    } else {
        // A new section goes at the end of the file.
        lines_ << u'[' + section.trimmed() + u']' << line;
    }
    return true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Every line, the last one included, ends in lineEnd_; no lines give empty text.
QString IniFile::Text() const { return lines_.isEmpty() ? QString() : lines_.join(lineEnd_) + lineEnd_; }

bool IniFile::Save() const {
    // A file built with FromText or the default constructor has no path and cannot be saved.
    if (path_.isEmpty()) return false;
    const QFileInfo info(path_);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) return false;
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // A name of our own (O_EXCL), in the same folder so the rename stays on its file system.
    QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp fills in the XXXXXX and creates the file exclusively.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat old {};
    // An existing regular file's permission bits carry over; otherwise the new file keeps the mode
    // mkostemp gives it.
    if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 0777);
    bool written = WriteAll(fd, Text().toUtf8()) && ::fsync(fd) == 0;
    // The descriptor is closed even when writing failed, and a failed close also fails the save.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Syncing the folder is best effort; its result does not change the outcome.
    return true;
}

}  // namespace qbx
