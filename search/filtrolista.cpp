/*
 * Splits the filter at each '%' and matches the pieces from left to right.
 */
#include "search/filtrolista.h"

namespace qx::lista {

bool casaFiltro(QStringView valor, QStringView filtro) {
    if (filtro.isEmpty()) return true;
    qsizetype ini = 0;
    while (ini < valor.size() && valor.at(ini) == u' ') ++ini;
    valor = valor.mid(ini);
    // The first piece anchors at the start; every later one is looked for after the previous.
    qsizetype pos = 0;
    qsizetype inicioPeca = 0;
    bool primeira = true;
    // Example: filter "%cal" on value "  Decalque". The value drops its leading blanks to
    // "Decalque", the empty first piece matches at 0, "cal" is found at 2, and the match succeeds.
    // Without a '%' the filter only needs to be a prefix.
    while (inicioPeca <= filtro.size()) {
        qsizetype fim = filtro.indexOf(u'%', inicioPeca);
        if (fim < 0) fim = filtro.size();
        const QStringView peca = filtro.mid(inicioPeca, fim - inicioPeca);
        if (primeira) {
            if (!valor.startsWith(peca, Qt::CaseInsensitive)) return false;
            pos = peca.size();
            primeira = false;
        } else if (!peca.isEmpty()) {
            const qsizetype achado = valor.indexOf(peca, pos, Qt::CaseInsensitive);
            if (achado < 0) return false;
            pos = achado + peca.size();
        }
        inicioPeca = fim + 1;
    }
    return true;
}

}  // namespace qx::lista
