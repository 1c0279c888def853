#pragma once
// Listing reports in bands: on every page a heading and the column titles; the data rows grouped by one
// column or by several nested ones, each group with its heading and its totals (and line count) under it,
// and the grand totals at the end; "Página N/M" at the foot. The rows are values by column name; the result
// is a report of the layer like any other.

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

// One level of grouping: a new group starts whenever the value of campo changes (or that of an outer level).
struct Grupo {
    QString campo;
    QString rotulo;  // the heading: rotulo + the value
    // The footer: rodape (empty: "Total " + the value) and the sums of the summed columns; with contagem, a
    // line under it with that caption and the number of data lines of the group.
    QString rodape;
    QString contagem;
    bool semRodape = false;
};

struct DefinicaoBandas {
    QString titulo;
    QSizeF mm{210, 297};
    QStringList cabecalho;  // lines under the title ([NAME] variables allowed)
    QList<Coluna> colunas;
    QString campoGrupo;   // empty: no groups
    QString rotuloGrupo;  // caption before the group's value
    QList<Grupo> grupos;  // nested levels, outermost first (used instead of campoGrupo when given)
    QString totalGeral = QStringLiteral("Total Geral");     // empty: no grand total line
    bool monoespacada = false;                              // the texts of a dot-matrix page
    QString rotuloPagina = QStringLiteral("Página %1/%2");  // at the foot: the page (%1) of (%2)
    qreal alturaLinha = 5;
};

Relatorio relatorioEmBandas(const DefinicaoBandas& d, const QList<QVariantMap>& linhas);

}  // namespace qx::rel
