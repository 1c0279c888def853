/*
 * Checks and cleans the e-mail addresses used for sending. ValidaEmail cuts the text to 255
 * characters, accepts an empty text, and otherwise requires that there are no control characters
 * and that formaValida accepts the shape. validaEmailsSplit applies ValidaEmail to each trimmed,
 * non-empty piece of a ";"-separated list. limpaDestinatarios strips characters and splits the
 * list without validating anything. EmailTipoMIME maps an index to a media type from a fixed
 * table.
 */
#include "mail/validaemail.h"

#include <array>

namespace qx {

namespace {

// The 39 characters no address may contain.
const QString kProibidos = QStringLiteral("!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/|[]{}ºª°");

// True when any character is below 0x20 (the C0 set, including CR, LF and tab) or is DEL.
bool temControle(const QString& t) {
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// True only when both positions exist (indexOf gives -1 for a missing character) and sit next to
// each other. For example, "a@.b" has '@' at 1 and '.' at 2, so they are neighbours; a missing '-'
// never counts.
bool vizinhos(qsizetype a, qsizetype b) { return a >= 0 && b >= 0 && (a - b == 1 || b - a == 1); }

bool formaValida(const QString& t) {
    const qsizetype arroba = t.indexOf(QLatin1Char('@'));
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    const qsizetype ultimo = t.size() - 1;
    if (arroba < 0 || ponto < 0) return false;
    if (arroba == 0 || arroba == ultimo || ponto == 0 || ponto == ultimo) return false;
    if (t.contains(QLatin1Char(' ')) || vizinhos(arroba, ponto)) return false;
    for (const QChar c : kProibidos)
        if (t.contains(c)) return false;
    // A second '@', two dots in a row and a trailing dot are checked over the whole text, not only
    // at the first occurrences.
    if (t.count(QLatin1Char('@')) >= 2 || t.contains(QLatin1String("..")) || t.back() == u'.') return false;
    const QChar primeiro = t.front();
    if (primeiro == u'.' || primeiro == u'_' || primeiro == u'-') return false;
    // A '-' or '_' directly before or after the '@' is refused, but only the first '-' and the
    // first '_' are compared.
    return !vizinhos(arroba, t.indexOf(QLatin1Char('-'))) && !vizinhos(arroba, t.indexOf(QLatin1Char('_')));
}

}  // namespace

bool ValidaEmail(const QString& texto) {
    // The cut comes before every check, so characters past position 255 are never examined.
    const QString t = texto.left(255);
    if (t.isEmpty()) return true;
    return !temControle(t) && formaValida(t);
}

QStringList separaEmails(const QString& lista) { return lista.split(QLatin1Char(';')); }

bool validaEmailsSplit(const QString& lista) {
    for (QString peca : separaEmails(lista)) {
        peca = peca.remove(QLatin1Char(';')).trimmed();
        if (!peca.isEmpty() && !ValidaEmail(peca)) return false;
    }
    return true;
}

QStringList limpaDestinatarios(const QString& lista) {
    QString limpa;
    for (const QChar c : lista.trimmed())
        if (c != u'*' && c != u' ' && c.unicode() >= 0x20 && c.unicode() != 0x7F) limpa += c;
    QStringList out;
    for (const QString& e : limpa.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts)) out << e;
    return out;
}

QString EmailTipoMIME(int indice) {
    static const std::array<const char*, 37> kTipos = {
        "text/plain",
        "text/html",
        "text/richtext",
        "text/x-aiff",
        "audio/basic",
        "audio/wav",
        "image/gif",
        "image/jpeg",
        "image/pjpeg",
        "image/tiff",
        "image/x-png",
        "image/x-xbitmap",
        "image/bmp",
        "image/x-jg",
        "image/x-emf",
        "image/x-wmf",
        "video/avi",
        "video/mpeg",
        "application/postscript",
        "application/base64",
        "application/macbinhex40",
        "application/pdf",
        "application/x-compressed",
        "application/x-zip-compressed",
        "application/x-gzip-compressed",
        "application/java",
        "application/x-msdownload",
        "application/octet-stream",
        "multipart/mixed",
        "multipart/relative",
        "multipart/digest",
        "multipart/alternative",
        "multipart/related",
        "multipart/report",
        "multipart/signed",
        "multipart/encrypted",
        "text/xml",
    };
    // An index outside the table gives an empty string instead of reading past its end.
    if (indice < 0 || indice >= int(kTipos.size())) return {};
    return QString::fromLatin1(kTipos[size_t(indice)]);
}

}  // namespace qx
