#pragma once
// A Windows profile file: [sections] and key=value lines. Section and key
// names compare without regard to case, values are kept exactly as written
// (no trimming, no escapes: a backslash is just a backslash). Lines that are
// neither are kept as they are. Written with CRLF line ends, in the encoding
// it was read in (UTF-8 for a new file, code page 1252 for a file that is not
// valid UTF-8).

#include <QString>
#include <optional>
#include <vector>

namespace qx {

class IniFile {
public:
    // Reads path; a file that does not exist gives an empty profile (true).
    bool load(const QString& path, QString* error = nullptr);
    // Writes the profile back to the path it was loaded from, replacing the
    // file in one step. A new file is readable by its owner only: it holds
    // passwords.
    bool save(QString* error = nullptr) const;
    const QString& path() const { return m_path; }
    bool existed() const { return m_existed; }

    // The value of section.key (the first when repeated); nullopt when absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // The value read as a decimal integer; fallback when absent or not a number.
    int readInteger(const QString& section, const QString& key, int fallback) const;

    // Sets section.key, keeping the spelling of an existing key; a new key goes
    // after the last key of its section, a new section at the end. Refuses
    // (false) a value holding a line break, which would damage the file.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool removeKey(const QString& section, const QString& key);

    QString text() const;  // the file's text as save() writes it (CRLF)

private:
    struct Line {
        enum Kind { Section, Key, Other } kind = Other;
        QString name;   // section or key name as written, trimmed
        QString value;  // key lines: everything after the first '='
        QString raw;    // the line as read; empty once a key's value changes
    };
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    void parse(const QString& text);

    QString m_path;
    bool m_existed = false;
    bool m_utf8 = true;
    bool m_bom = false;
    std::vector<Line> m_lines;
};

}  // namespace qx
