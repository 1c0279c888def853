/*
 * Turns a MensagemEmail into the bytes of a multipart/mixed message. The headers come first, with
 * RFC 2047 encoded words for Latin-1 text that is not plain ASCII. A quoted-printable ISO-8859-1
 * text part follows, then one base64 part per attachment. Control characters are stripped from
 * every value placed in a header.
 */
#include "mail/mensagemmime.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

namespace qx {

namespace {

const QByteArray kFim = QByteArrayLiteral("\r\n");
// Longest output line in base64 and quoted-printable bodies, not counting CR LF.
constexpr int kLinhaMaxima = 76;

char hexa(int v) { return "0123456789ABCDEF"[v & 0xF]; }

// Byte 0xE9 gives "=E9".
QByteArray escapa(unsigned char c) {
    QByteArray out("=");
    out += hexa(c >> 4);
    out += hexa(c);
    return out;
}

// Characters above U+00FF become '?': "€" turns into "?".
QByteArray latin1(const QString& texto) {
    QByteArray out;
    out.reserve(texto.size());
    for (const QChar c : texto) out += c.unicode() < 256 ? char(c.unicode()) : '?';
    return out;
}

// Printable ASCII only, and no "=?" that a reader could take for the start of an encoded word.
bool asciiSimples(const QByteArray& b) {
    for (const char c : b)
        if (uchar(c) < 0x20 || uchar(c) > 0x7E) return false;
    return !b.contains("=?");
}

// One character of an RFC 2047 "Q" word.
QByteArray caractereQ(unsigned char c) {
    if (c == ' ') return "_";
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        QByteArrayLiteral("!*+-/").contains(char(c)))
        return QByteArray(1, char(c));
    return escapa(c);
}

QByteArray endereco(const QString& texto) { return semControles(texto).trimmed().toUtf8(); }

// A plain ASCII name is quoted, with its backslashes and quotes escaped, e.g. Acme "X" becomes
// "Acme \"X\"". An encoded name goes in as it is.
QByteArray cabecalhoDe(const MensagemEmail& m) {
    const QByteArray nome = textoCabecalho(semControles(m.nomeRemetente).trimmed());
    const QByteArray end = "<" + endereco(m.remetente) + ">";
    if (nome.isEmpty()) return "From: " + end + kFim;
    return "From: " +
           (asciiSimples(nome) ? "\"" + QByteArray(nome).replace("\\", "\\\\").replace("\"", "\\\"") + "\""
                               : nome) +
           " " + end + kFim;
}

// Addresses after the first are folded onto continuation lines: CR LF followed by a space.
QByteArray cabecalhoPara(const QStringList& destinatarios) {
    QByteArray out = "To: ";
    for (qsizetype i = 0; i < destinatarios.size(); ++i) {
        if (i > 0) out += "," + kFim + " ";
        out += endereco(destinatarios[i]);
    }
    return out + kFim;
}

QByteArray parteAnexo(const Anexo& a) {
    // Quotes are removed from the name because it goes inside quoted name= and filename=
    // parameters.
    const QByteArray nome = textoCabecalho(semControles(a.nome)).replace("\"", "");
    return "Content-Type: " + latin1(semControles(a.tipo)) + "; name=\"" + nome + "\"" + kFim +
           "Content-Transfer-Encoding: base64" + kFim + "Content-Disposition: attachment; filename=\"" +
           nome + "\"" + kFim + kFim + base64EmLinhas(a.conteudo);
}

}  // namespace

// Drops characters below 0x20 and DEL, so a CR or LF in a value cannot start a new header line.
QString semControles(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) out += c;
    return out;
}

// A soft break "=" CR LF is added when the next piece would take the line past 75 characters,
// leaving room for the '='. Every byte outside 33–126 is escaped, CR and LF included, so the
// text's own line breaks travel as =0D=0A. A space or tab is escaped only as the very last byte.
// For example, "a=b" becomes "a=3Db".
QByteArray quotedPrintable(const QByteArray& dados) {
    QByteArray out, linha;
    auto poe = [&](const QByteArray& pedaco) {
        if (linha.size() + pedaco.size() > kLinhaMaxima - 1) {
            out += linha + "=" + kFim;
            linha.clear();
        }
        linha += pedaco;
    };
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const auto c = uchar(dados[i]);
        const bool ultimo = i + 1 == dados.size();
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
            poe(QByteArray(1, char(c)));
        else
            poe(escapa(c));
    }
    return out + linha;
}

// Text that needs encoding is cut into words of at most 58 payload characters (75 − 15 − 2),
// joined by CR LF and a space.
QByteArray textoCabecalho(const QString& texto) {
    const QByteArray bytes = latin1(texto);
    if (asciiSimples(bytes)) return bytes;
    // Each word at most 75 characters: prefix and suffix take 17.
    const QByteArray inicio = "=?ISO-8859-1?Q?", fim = "?=";
    QByteArray out, palavra;
    for (const char c : bytes) {
        const QByteArray q = caractereQ(uchar(c));
        if (palavra.size() + q.size() > 75 - inicio.size() - fim.size()) {
            out += (out.isEmpty() ? "" : kFim + " ") + inicio + palavra + fim;
            palavra.clear();
        }
        palavra += q;
    }
    return out + (out.isEmpty() ? "" : kFim + " ") + inicio + palavra + fim;
}

// Each output line holds 76 base64 characters plus CR LF; empty data gives empty output.
QByteArray base64EmLinhas(const QByteArray& dados) {
    const QByteArray b64 = dados.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / kLinhaMaxima * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += kLinhaMaxima) out += b64.mid(i, kLinhaMaxima) + kFim;
    return out;
}

// The C locale keeps day and month names in English. An offset of −180 minutes gives "-0300".
QByteArray dataCabecalho(const QDateTime& data) {
    const QLocale c = QLocale::c();
    const int deslocamento = data.offsetFromUtc() / 60;
    const int horas = qAbs(deslocamento) / 60, minutos = qAbs(deslocamento) % 60;
    return (c.toString(data, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) +
            (deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
            QStringLiteral("%1%2").arg(horas, 2, 10, QLatin1Char('0')).arg(minutos, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

// 24 random bytes give 48 hex digits after "=_qx_". Quoted-printable escapes every '=', and '_' is
// not in the base64 alphabet, so no body line can match the boundary.
QByteArray novoSeparador() {
    QByteArray aleatorio(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(aleatorio.data()), 6);
    return "=_qx_" + aleatorio.toHex();
}

// 16 random bytes give 32 hex digits. An empty domain, after removing controls, brackets and
// spaces, becomes "localhost".
QByteArray novoIdMensagem(const QString& dominio) {
    QByteArray aleatorio(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(aleatorio.data()), 4);
    QString d = semControles(dominio).trimmed();
    d.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char(' '));
    return aleatorio.toHex() + "@" + (d.isEmpty() ? QByteArray("localhost") : d.toUtf8());
}

QByteArray montaMensagemMime(const MensagemEmail& m) {
    const QByteArray sep = m.separador;
    QByteArray out = cabecalhoDe(m) + cabecalhoPara(m.destinatarios) +
                     "Subject: " + textoCabecalho(semControles(m.assunto)) + kFim +
                     "Date: " + dataCabecalho(m.data) + kFim + "Message-ID: <" + m.idMensagem + ">" + kFim +
                     "MIME-Version: 1.0" + kFim + "Content-Type: multipart/mixed; charset=ISO-8859-1;" +
                     kFim + " boundary=\"" + sep + "\"" + kFim + kFim +
                     "This is a multi-part message in MIME format." + kFim;
    out += kFim + "--" + sep + kFim + "Content-Type: text/plain; charset=ISO-8859-1" + kFim +
           "Content-Transfer-Encoding: quoted-printable" + kFim + kFim + quotedPrintable(latin1(m.corpo));
    // The line break before each boundary belongs to the boundary: the text comes back without one of its
    // own.
    for (const Anexo& a : m.anexos) out += kFim + "--" + sep + kFim + parteAnexo(a);
    // The closing delimiter adds "--" after the boundary and ends the message.
    return out + kFim + "--" + sep + "--" + kFim;
}

}  // namespace qx
