/*
 * Reads a column as text, trimming both sides for Ambos or only trailing spaces otherwise.
 */
#include "data/registro.h"

#include "data/qxutil.h"

namespace qx {

QString texto(const QSqlRecord& r, const char* campo, Aparar aparar) {
    const QString valor = r.value(QLatin1String(campo)).toString();
    return aparar == Aparar::Ambos ? valor.trimmed() : qxUtil::removeBrancosDireita(valor);
}

}  // namespace qx
