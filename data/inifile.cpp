/*
 * Reads, edits and writes a Windows profile file while keeping every line it does not change. le
 * decodes the bytes, choosing their encoding, and Documento::parse splits the text into section,
 * key and other lines. value and the read methods search that list; writeString and removeKey
 * change it and also record each change in m_pendentes. save takes the writers' lock, re-reads the
 * file through mescla, replays the recorded changes on that fresh copy, then encodes it and
 * replaces the file.
 */
#include "data/inifile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "data/ansi.h"
#include "data/gravacaoarquivo.h"

namespace qx {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The blanks the Windows profile functions remove around a value (not the
// no-break space: code 160 is an ordinary character of a scrambled password).
bool branco(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x1A;
}

bool cabeEmAnsi(const QString& texto) {
    for (QChar c : texto)
        if (codigoAnsi(c) == 0 && c.unicode() != 0) return false;
    return true;
}

const QByteArray kBomUtf8("\xEF\xBB\xBF");
const QByteArray kBomUtf16Le("\xFF\xFE");
const QByteArray kBomUtf16Be("\xFE\xFF");

// The encoding of a file's bytes and its text.
QString decodifica(const QByteArray& bytes, IniFile::Codificacao& cod) {
    struct Marca {
        const QByteArray& bom;
        IniFile::Codificacao cod;
        QStringDecoder::Encoding encoding;
    };
    // Byte order marks decide first and are stripped before decoding. The encoding found goes into
    // cod, so a later save writes the same mark back.
    for (const Marca& m : {Marca{kBomUtf8, IniFile::Codificacao::Utf8Bom, QStringDecoder::Utf8},
                           Marca{kBomUtf16Le, IniFile::Codificacao::Utf16Le, QStringDecoder::Utf16LE},
                           Marca{kBomUtf16Be, IniFile::Codificacao::Utf16Be, QStringDecoder::Utf16BE}}) {
        if (!bytes.startsWith(m.bom)) continue;
        cod = m.cod;
        return QStringDecoder(m.encoding)(bytes.mid(m.bom.size()));
    }
    bool ascii = true;
    for (char b : bytes) ascii = ascii && static_cast<unsigned char>(b) < 0x80;
    if (!ascii) {
        // UTF-8 only when it decodes to characters a Windows station could have
        // written: the bytes of a scrambled password are often valid UTF-8 too,
        // but they then decode to Greek, Hebrew, Asian and other characters.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8(bytes);
        if (!utf8.hasError() && cabeEmAnsi(texto)) {
            cod = IniFile::Codificacao::Utf8;
            return texto;
        }
    }
    cod = IniFile::Codificacao::Ansi;
    return deAnsi(bytes);
}

QByteArray codifica(const QString& texto, IniFile::Codificacao& cod) {
    using C = IniFile::Codificacao;
    // cod is changed in place, so once a text needs more than code page 1252 the document stays
    // UTF-8 with a mark for every later save. For example, a Greek letter written into an ANSI
    // file turns the whole file into UTF-8 with a mark.
    if ((cod == C::Ansi || cod == C::Utf8) && !cabeEmAnsi(texto)) cod = C::Utf8Bom;
    switch (cod) {
        case C::Ansi:
            return paraAnsi(texto);
        case C::Utf8:
            return texto.toUtf8();
        case C::Utf8Bom:
            return kBomUtf8 + texto.toUtf8();
        case C::Utf16Le:
            return kBomUtf16Le + QStringEncoder(QStringEncoder::Utf16LE)(texto).operator QByteArray();
        case C::Utf16Be:
            return kBomUtf16Be + QStringEncoder(QStringEncoder::Utf16BE)(texto).operator QByteArray();
    }
    return {};
}

}  // namespace

// Example: the raw text   'a b'   is trimmed to 'a b' and then loses its quotes, giving a b. A
// lone quote or a mismatched pair is left in place.
QString IniFile::valorLido(QStringView bruto) {
    qsizetype ini = 0, fim = bruto.size();
    while (ini < fim && branco(bruto[ini])) ++ini;
    while (fim > ini && branco(bruto[fim - 1])) --fim;
    QStringView v = bruto.mid(ini, fim - ini);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

QString IniFile::valorEscrito(const QString& valor) {
    // Quotes are added only when reading would change the value. A value with a leading blank,
    // such as ' x', would lose that blank, so it is written inside double quotes, and reading
    // strips exactly those quotes off again.
    if (valorLido(valor) == valor) return valor;
    return QLatin1Char('"') + valor + QLatin1Char('"');
}

Sucesso IniFile::le(const QString& path, Documento& doc) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Falha::em(path, f.errorString());
    // The lines are cleared only after the open succeeds, so a failed read leaves the document as
    // it was.
    doc.lines.clear();
    doc.parse(decodifica(f.readAll(), doc.codificacao));
    return {};
}

Sucesso IniFile::load(const QString& path) {
    m_path = path;
    m_doc = Documento();
    m_pendentes.clear();
    m_existed = QFile::exists(path);
    if (!m_existed) return {};
    return le(path, m_doc);
}

void IniFile::Documento::parse(const QString& text) {
    QString normal = text;
    // CRLF is replaced first so that it does not become two line breaks when lone CRs are replaced
    // next.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rows = normal.split(QLatin1Char('\n'));
    // The empty piece after the final line break is dropped. Without this, text(), which ends
    // every line with CRLF, would add a blank line on each round trip.
    if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    for (const QString& row : rows) {
        Line line;
        line.raw = row;
        const QString t = row.trimmed();
        const qsizetype eq = row.indexOf(QLatin1Char('='));
        // A section is any line whose trimmed text starts with [ and has a later ]; text after the
        // ] is ignored. A key needs a non-blank name before the first =, so =x and a ; comment
        // holding = stay Other lines.
        if (t.startsWith(QLatin1Char('[')) && t.indexOf(QLatin1Char(']')) > 0) {
            line.kind = Line::Section;
            line.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !row.left(eq).trimmed().isEmpty()) {
            line.kind = Line::Key;
            line.name = row.left(eq).trimmed();
            line.value = valorLido(QStringView(row).mid(eq + 1));
        }
        lines.push_back(std::move(line));
    }
}

int IniFile::Documento::findSection(const QString& section) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && sameName(lines[i].name, section)) return int(i);
    return -1;
}

int IniFile::Documento::findKey(int sectionLine, const QString& key) const {
    if (sectionLine < 0) return -1;
    for (size_t i = size_t(sectionLine) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section) break;
        if (lines[i].kind == Line::Key && sameName(lines[i].name, key)) return int(i);
    }
    return -1;
}

void IniFile::Documento::set(const QString& section, const QString& key, const QString& value) {
    const int s = findSection(section);
    const int k = findKey(s, key);
    if (k >= 0) {
        Line& l = lines[size_t(k)];
        // raw is kept while the value stays the same, so the original spacing and quoting survive.
        // Once raw is cleared, text() rebuilds the line from name and value.
        if (l.value != value) l.raw.clear();  // rewritten as name=value
        l.value = value;
        return;
    }
    Line line;
    line.kind = Line::Key;
    line.name = key;
    line.value = value;
    if (s < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section;
        lines.push_back(head);
        lines.push_back(line);
        return;
    }
    // A new key goes after the last key line of its section, ahead of trailing comments and
    // blanks. With [A], x=1, a blank line and then [B], it lands between x=1 and the blank line.
    size_t at = size_t(s) + 1;
    for (size_t i = at; i < lines.size() && lines[i].kind != Line::Section; ++i)
        if (lines[i].kind == Line::Key) at = i + 1;
    lines.insert(lines.begin() + qsizetype(at), line);
}

bool IniFile::Documento::remove(const QString& section, const QString& key) {
    const int k = findKey(findSection(section), key);
    if (k < 0) return false;
    // Only the first matching line is erased; if the key is repeated, the next copy then becomes
    // its value.
    lines.erase(lines.begin() + k);
    return true;
}

QString IniFile::Documento::text() const {
    QString out;
    for (const Line& l : lines) {
        switch (l.kind) {
            case Line::Section:
                out += l.raw.isEmpty() ? QLatin1Char('[') + l.name + QLatin1Char(']') : l.raw;
                break;
            case Line::Key:
                out += l.raw.isEmpty() ? l.name + QLatin1Char('=') + valorEscrito(l.value) : l.raw;
                break;
            case Line::Other:
                out += l.raw;
                break;
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const int k = m_doc.findKey(m_doc.findSection(section), key);
    if (k < 0) return std::nullopt;
    return m_doc.lines[size_t(k)].value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const auto v = value(section, key);
    if (!v) return fallback;
    bool ok = false;
    // The value is parsed in base 10 from the already trimmed text, so text such as 12abc is not a
    // number and gives the fallback.
    const int n = v->toInt(&ok, 10);
    return ok ? n : fallback;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) return false;
    m_doc.set(section, key, value);
    // The change is recorded beside the in-memory edit so that save can replay it on the file as
    // it is on disk at that moment.
    m_pendentes.push_back({section, key, value});
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    if (!m_doc.remove(section, key)) return false;
    m_pendentes.push_back({section, key, std::nullopt});
    return true;
}

QString IniFile::text() const { return m_doc.text(); }

// The file as it is now on disk with this copy's changes applied; a file
// that has gone meanwhile is written again from this copy.
Sucesso IniFile::mescla() {
    if (!QFile::exists(m_path)) return {};
    Documento atual;
    if (auto lido = le(m_path, atual); !lido) return lido;
    for (const Alteracao& a : m_pendentes) {
        if (a.value)
            atual.set(a.section, a.key, *a.value);
        else
            atual.remove(a.section, a.key);
    }
    // The merged copy replaces the one in memory, bringing in other writers' changes and the
    // encoding found on disk.
    m_doc = std::move(atual);
    return {};
}

Sucesso IniFile::save() {
    // The lock is held until return, across the merge read and the replacement, so two savers
    // cannot each lose the other's keys.
    const TravaArquivo trava(m_path);
    if (!trava.ok()) return Falha(trava.erro());
    if (auto lido = mescla(); !lido) return lido;
    const QByteArray bytes = codifica(m_doc.text(), m_doc.codificacao);
    if (auto gravado = substituiArquivo(m_path, bytes); !gravado) return gravado;
    // Pending changes are cleared only after the file is replaced. On any failure they stay, and a
    // later save replays them.
    m_pendentes.clear();
    m_existed = true;
    return {};
}

}  // namespace qx
