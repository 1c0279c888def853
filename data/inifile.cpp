#include "data/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "data/ansi.h"

namespace qx {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

bool IniFile::load(const QString& path, QString* error) {
    m_path = path;
    m_lines.clear();
    m_utf8 = true;
    m_bom = false;
    QFile f(path);
    m_existed = f.exists();
    if (!m_existed) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = path + ": " + f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        m_utf8 = false;
        text = deAnsi(bytes);
    }
    parse(text);
    return true;
}

void IniFile::parse(const QString& text) {
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rows = normal.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    for (const QString& row : rows) {
        Line line;
        line.raw = row;
        const QString t = row.trimmed();
        const qsizetype eq = row.indexOf(QLatin1Char('='));
        if (t.startsWith(QLatin1Char('[')) && t.indexOf(QLatin1Char(']')) > 0) {
            line.kind = Line::Section;
            line.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !row.left(eq).trimmed().isEmpty()) {
            line.kind = Line::Key;
            line.name = row.left(eq).trimmed();
            line.value = row.mid(eq + 1);
        }
        m_lines.push_back(std::move(line));
    }
}

int IniFile::findSection(const QString& section) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section)) return int(i);
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    if (sectionLine < 0) return -1;
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section) break;
        if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name, key)) return int(i);
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const int k = findKey(findSection(section), key);
    if (k < 0) return std::nullopt;
    return m_lines[size_t(k)].value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const auto v = value(section, key);
    if (!v) return fallback;
    bool ok = false;
    const int n = v->trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) return false;
    int s = findSection(section);
    const int k = findKey(s, key);
    if (k >= 0) {
        Line& l = m_lines[size_t(k)];
        if (l.value != value) l.raw.clear();  // rewritten as name=value
        l.value = value;
        return true;
    }
    Line line;
    line.kind = Line::Key;
    line.name = key;
    line.value = value;
    if (s < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section;
        m_lines.push_back(head);
        m_lines.push_back(line);
        return true;
    }
    size_t at = size_t(s) + 1;
    for (size_t i = at; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i)
        if (m_lines[i].kind == Line::Key) at = i + 1;
    m_lines.insert(m_lines.begin() + qsizetype(at), line);
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    const int k = findKey(findSection(section), key);
    if (k < 0) return false;
    m_lines.erase(m_lines.begin() + k);
    return true;
}

QString IniFile::text() const {
    QString out;
    for (const Line& l : m_lines) {
        switch (l.kind) {
            case Line::Section:
                out += l.raw.isEmpty() ? QLatin1Char('[') + l.name + QLatin1Char(']') : l.raw;
                break;
            case Line::Key:
                out += l.raw.isEmpty() ? l.name + QLatin1Char('=') + l.value : l.raw;
                break;
            case Line::Other:
                out += l.raw;
                break;
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

bool IniFile::save(QString* error) const {
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = m_path + ": " + f.errorString();
        return false;
    }
    const bool isNew = !QFile::exists(m_path);
    QByteArray bytes = m_utf8 ? text().toUtf8() : paraAnsi(text());
    if (m_bom) bytes.prepend("\xEF\xBB\xBF");
    f.write(bytes);
    if (!f.commit()) {
        if (error) *error = m_path + ": " + f.errorString();
        return false;
    }
    if (isNew) QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

}  // namespace qx
