// The settings and language files: Windows ini text. Section and key names
// match without regard to case, with surrounding blanks dropped; values are
// trimmed and cut to 2047 characters; lines starting with ";" are comments.
// Writing keeps every other line, comment and key order; a new key goes at
// the end of its section and a new section at the end of the file. A value
// stays on its line (control characters become blanks); a key that could not
// (a line break or another control character, "=", a leading "[" or ";") is
// not written.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>

namespace qbx {

constexpr int kMaxIniValueLength = 2047;

// Integers: decimal (with a minus), "0x" or "$" hexadecimal; anything else is
// no number. Values up to 0xFFFFFFFF wrap to 32 bits as colours do.
std::optional<int32_t> ParseIniInteger(const QString& text);

class IniFile {
public:
    IniFile() = default;
    // Reads `path`; a missing or unreadable file is an empty one. The bytes
    // are UTF-8, or code page 936 when they are not valid UTF-8.
    explicit IniFile(const QString& path);
    // The same from text already in memory (tests, the embedded English file).
    static IniFile FromText(const QString& text);

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    bool HasKey(const QString& section, const QString& key) const;
    // The keys of a section, in file order (the first section of that name).
    QStringList Keys(const QString& section) const;
    using Entries = QList<std::pair<QString, QString>>;
    // Its keys with their values, in file order, read in one pass.
    Entries SectionEntries(const QString& section) const;
    void RemoveKey(const QString& section, const QString& key);
    // The section's keys become `entries`, in one pass; comments and blank
    // lines in it go too. Keys that cannot be written are left out.
    void ReplaceSection(const QString& section, const Entries& entries);

    // Whether `key` can be written as a key of its own.
    static bool IsWritableKey(const QString& key);
    // False when the key cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Writes the file in UTF-8, creating its folder: a new file beside it
    // is written, flushed to the disk and renamed over it, so a failure (a
    // full disk) keeps the old file and a symbolic link in its place is
    // replaced, never followed. False when that fails.
    bool Save() const;
    QString Text() const;
    const QString& Path() const { return path_; }

private:
    struct Found {
        int sectionLine = -1;  // the section header
        int keyLine = -1;      // the key's line, or -1
        int lastLine = -1;     // the section's last key line (or its header)
    };
    Found Find(const QString& section, const QString& key) const;
    static QString KeyOf(const QString& line);
    static QString LineOf(const QString& key, const QString& value);

    QString path_;
    QStringList lines_;
    QString lineEnd_ = QStringLiteral("\n");
};

}  // namespace qbx
