#pragma once
// Listing reports in bands: on every page a heading and the column titles; the data rows grouped by one
// column, with a group heading, the group's totals under it, and the grand totals at the end; "Página N/M" at
// the foot. The rows are values by column name; the result is a report of the layer like any other.

#include <QList>
#include <QVariantMap>

#include "reports/relatorio.h"

namespace qx::rel {

struct Coluna {
    QString titulo, campo;
    qreal largura = 30;  // mm
    Alinha alinha = Alinha::Esquerda;
    int casas = -1;     // a number with that many decimals ("%2.Nn"); -1 prints the value as text
    bool soma = false;  // summed in the group and grand totals
};

struct DefinicaoBandas {
    QString titulo;
    QSizeF mm{210, 297};
    QStringList cabecalho;  // lines under the title ([NAME] variables allowed)
    QList<Coluna> colunas;
    QString campoGrupo;   // empty: no groups
    QString rotuloGrupo;  // caption before the group's value
    qreal alturaLinha = 5;
};

Relatorio relatorioEmBandas(const DefinicaoBandas& d, const QList<QVariantMap>& linhas);

}  // namespace qx::rel
