#pragma once
// Listing reports in bands: on every page a heading and the column titles; the data rows grouped by one or
// more columns (outermost first), each group with its heading and its totals under it, and the grand totals
// at the end; the page number at the foot ("Página N/M") or in the heading. The rows are values by column
// name; the result is a report of the layer like any other.

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <functional>

#include "reports/relatorio.h"

namespace qx::rel {

struct Coluna {
    QString titulo, campo;
    qreal largura = 30;  // mm
    Alinha alinha = Alinha::Esquerda;
    int casas = -1;     // a number with that many decimals ("%2.Nn"); -1 prints the value as text
    bool soma = false;  // summed in the group and grand totals
    std::function<QVariant(const QVariantMap&)> valor{};  // set: the cell's value made from the row's values
};

struct Grupo {
    QString campo;       // the rows of one group share this value
    QString cabecalho;   // the group's heading; {CAMPO} quotes a value of its first row
    QString rodape;      // caption of the group's totals; empty: "Total " and the group's value
    QString contagem{};  // not empty: a line under the totals with this caption and the group's line count
    bool semRodape = false;  // no totals under the group
};

struct DefinicaoBandas {
    QString titulo;
    QSizeF mm{210, 297};
    QStringList cabecalho;        // lines under the title ([NAME] variables allowed)
    QStringList cabecalhoCentro;  // centred lines under those
    QList<Coluna> colunas;
    QString campoGrupo;    // one group by this column (when grupos is empty); empty: no groups
    QString rotuloGrupo;   // caption before the group's value
    QList<Grupo> grupos;   // several levels, outermost first
    bool detalhes = true;  // false: group headings and totals only (a synthetic report)
    QString rotuloTotalGeral = QStringLiteral("Total Geral");  // empty: no grand totals
    QHash<QString, QString> legendasTotalGeral;                // captions over the grand totals, by column
    QString rotuloPagina;       // not empty: this caption and the page number at the heading's right
    bool monoespacada = false;  // the texts of a dot-matrix page
    qreal alturaLinha = 5;
};

// The rows are let go of one by one as they are laid out: a caller that moves its rows in does not keep
// them and the report at once.
Relatorio relatorioEmBandas(const DefinicaoBandas& d, QList<QVariantMap> linhas);

// A heading with {CAMPO} replaced by the row's values (text trimmed, dates dd/mm/yyyy).
QString textoComCampos(const QString& modelo, const QVariantMap& linha);

}  // namespace qx::rel
