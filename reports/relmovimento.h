#pragma once
// The layouts of the movement reports: the monthly movement (by client, supplier or product, analytic or
// synthetic) read from its work table's records, and the vehicle movements (grouped by plate or by
// supplier) read from their statement's rows. Landscape A4, heading repeated on every page.

#include <QDate>
#include <QHash>

#include "reports/relatorio.h"
#include "workflow/relatorios.h"

namespace qx::rel {

inline const QString kTituloMovimento = QStringLiteral("Relatório de Movimentação de Pesagem por Período");

// linhas: the work table's records (CODIGO, CODCF, NOME, CODPROD, DESCRICAO, FANTASIA, PLACA, DATA, HORAINI,
// HORAFIM, TARA, PBRUTO, PLIQUI), taken over (a listing of thousands of rows is not copied); variaveis:
// PERIODO, EMPRESA, STATUS.
Relatorio relatorioMovMensal(QList<QVariantMap> linhas, relatorios::TipoRelatorio tipo, sql::MovimentoPor por,
                             const QHash<QString, QString>& variaveis, const QDate& hoje);

// linhas: the rows of executaMovVeiculo; the selection says the window, the grouping and the report type.
Relatorio relatorioMovVeiculo(const QList<QVariantMap>& linhas, const relatorios::SelecaoMovVeiculo& s,
                              const QHash<QString, QString>& variaveis, const QDate& hoje);

}  // namespace qx::rel
