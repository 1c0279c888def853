#pragma once
// The options that only print: "--version" and "--help" (or "-h"). The program prints their text and ends
// before the application object exists, so they need no display.

#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

// The text of the first informative option among the arguments (without the program name); nothing when
// there is none.
std::optional<QString> textoInformativo(const QStringList& argumentos);

// "qxbalanca VERSÃO", the version with the build number.
QString textoVersao();
// The usage, the options and where Balanca.ini is looked for.
QString textoAjuda();

}  // namespace qx
