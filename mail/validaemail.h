#pragma once
// Address rules of the e-mail sending: one address (ValidaEmail), a list of addresses each followed by ";"
// (validaEmailsSplit), the recipients as they go out (limpaDestinatarios) and the media-type table
// (EmailTipoMIME). Pure functions, no I/O.

#include <QString>
#include <QStringList>

namespace qx {

// The address rules, on at most the first 255 characters; an empty text is valid. Control characters
// (line breaks among them) are refused as well, so that no address can add a header or an SMTP command.
bool ValidaEmail(const QString& texto);
// The pieces of the list between the ";" separators (n separators give n + 1 pieces).
QStringList separaEmails(const QString& lista);
// Every non-empty piece of the list is a valid address (also true for a list with no such piece).
bool validaEmailsSplit(const QString& lista);
// The addresses that receive the message: the list trimmed, every "*", blank and control character
// removed, lower-cased, split at ";" with the empty pieces left out.
QStringList limpaDestinatarios(const QString& lista);
// The media type of an index 0..36 ("text/plain" .. "text/xml"); empty for any other index.
QString EmailTipoMIME(int indice);

}  // namespace qx
