#pragma once
// The Windows ANSI code page (1252) of the stations: the code of a character
// and the character of a code, as the configuration file and the SMTP
// password scrambling count them.

#include <QByteArray>
#include <QChar>
#include <QString>

namespace qx {

// The code of c in code page 1252, or 0 when the code page has no such
// character. Codes that 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// travel as the Latin-1 control characters of the same number.
int codigoAnsi(QChar c);
// The character of an ANSI code (0..255).
QChar caractereAnsi(int code);

QString deAnsi(const QByteArray& bytes);
// Characters without an ANSI code become '?'.
QByteArray paraAnsi(const QString& text);

}  // namespace qx
