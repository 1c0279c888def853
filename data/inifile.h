#pragma once
// A Windows profile file: [sections] and key=value lines. Section and key
// names compare without regard to case. Values read as the Windows profile
// functions return them: blanks and tabs around the value removed, then one
// pair of matching quotes (" or ') around it removed; no escapes (a backslash
// is just a backslash). Lines that are neither sections nor keys are kept as
// they are.
//
// Writes change the copy in memory at once; save() then changes only those
// keys in the file as it is on disk (other programs and hand edits made since
// the load survive), under a lock shared by every writer of the file, and
// replaces the file in one step.
//
// Encoding: code page 1252 (ANSI), as a Windows station reads and writes the
// file, for a new file, a plain ASCII file and any file that is not UTF-8; a
// file with a UTF-8 or UTF-16 byte order mark keeps it; a file without a mark
// that is UTF-8 holding only characters of code page 1252 stays UTF-8 (a text
// editor's file). A text that code page 1252 cannot hold is written as UTF-8
// with a byte order mark rather than lose characters. Lines end in CRLF.

#include <QString>
#include <optional>
#include <vector>

#include "data/resultado.h"

namespace qx {

class IniFile {
public:
    enum class Codificacao { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be };

    // Reads path; a file that does not exist gives an empty profile (success).
    Sucesso load(const QString& path);
    // Writes the keys changed since the load (or the last save) into the file
    // as it is now on disk, and takes that result as the copy in memory. A new
    // file is readable by its owner only: it holds passwords.
    Sucesso save();
    const QString& path() const { return m_path; }
    bool existed() const { return m_existed; }
    Codificacao codificacao() const { return m_doc.codificacao; }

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

    // A raw value as the Windows profile functions read it, and the text to
    // write for a value so that it reads back unchanged.
    static QString valorLido(QStringView bruto);
    static QString valorEscrito(const QString& valor);

private:
    struct Line {
        enum Kind { Section, Key, Other } kind = Other;
        QString name;   // section or key name as written, trimmed
        QString value;  // key lines: the value as read
        QString raw;    // the line as read; empty once a key's value changes
    };
    struct Documento {
        std::vector<Line> lines;
        Codificacao codificacao = Codificacao::Ansi;
        void parse(const QString& text);
        QString text() const;
        int findSection(const QString& section) const;
        int findKey(int sectionLine, const QString& key) const;
        void set(const QString& section, const QString& key, const QString& value);
        bool remove(const QString& section, const QString& key);
    };
    struct Alteracao {
        QString section, key;
        std::optional<QString> value;  // nullopt: removed
    };
    static Sucesso le(const QString& path, Documento& doc);
    Sucesso mescla();

    QString m_path;
    bool m_existed = false;
    Documento m_doc;
    std::vector<Alteracao> m_pendentes;
};

}  // namespace qx
