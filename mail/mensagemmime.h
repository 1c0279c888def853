#pragma once
// The message as it goes over SMTP, built byte by byte: headers in ISO-8859-1 (RFC 2047 words where a
// text is not plain ASCII), a multipart/mixed body with the text part in quoted-printable and the
// attachment in base64. Pure functions: no clock, no random numbers, no files.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qx {

struct Anexo {
    QString nome;  // file name only, as the receiver sees it
    QString tipo;  // media type
    QByteArray conteudo;
};

struct MensagemEmail {
    QString remetente, nomeRemetente;  // From: address and name
    QStringList destinatarios;         // To:
    QString assunto;
    QString corpo;  // the text, its line breaks kept exactly (CR and LF as they are)
    QList<Anexo> anexos;
    QDateTime data;         // Date:
    QByteArray separador;   // the multipart boundary (unique per message)
    QByteArray idMensagem;  // Message-ID without the angle brackets
};

// The whole message, lines ending in CR LF. Control characters never reach a header: they are dropped from
// addresses and names, so no header can be added through a field.
QByteArray montaMensagemMime(const MensagemEmail& m);

// ---- Pieces, public for their tests ------------------------------------------------------------------
// Quoted-printable of ISO-8859-1 bytes: every CR and LF encoded (so the text comes back byte for byte),
// soft line breaks keeping lines within 76 characters.
QByteArray quotedPrintable(const QByteArray& latin1);
// The text as it stands in a header: plain when it is printable ASCII, else one or more RFC 2047 words
// (=?ISO-8859-1?Q?...?=) folded onto continuation lines.
QByteArray textoCabecalho(const QString& texto);
// Base64 in lines of 76 characters, each ending in CR LF.
QByteArray base64EmLinhas(const QByteArray& dados);
// "Fri, 15 Mar 2024 10:00:00 -0300".
QByteArray dataCabecalho(const QDateTime& data);
// A text without control characters (C0, DEL).
QString semControles(const QString& texto);
// A fresh boundary and message id for one message (random).
QByteArray novoSeparador();
QByteArray novoIdMensagem(const QString& dominio);

}  // namespace qx
