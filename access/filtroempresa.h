#pragma once
// The login window's company box: accented letters typed are replaced by
// their plain letters, and the list keeps the companies whose text contains
// the typed text without regard to case (and to accents).

#include <QString>
#include <QStringList>

namespace qx {

// "Ã" -> "A", "ç" -> "c"; other characters unchanged.
QString semAcento(const QString& texto);
QStringList filtraEmpresas(const QStringList& empresas, const QString& digitado);

}  // namespace qx
