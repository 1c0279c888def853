#pragma once
// The report selections as plain code: what the monthly movement window and the two vehicle movement
// windows check, the statement each runs (with its parameters bound), and the rows their layouts print.
// The windows read their editors into a selection, call these and show the message or the preview.

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "data/resultado.h"
#include "data/sql/builders.hpp"
#include "workflow/periodo.h"
#include "workflow/progresso.h"
#include "workflow/tabelatemporaria.h"

class QSqlQuery;

namespace qx {

class TDM;

namespace relatorios {

enum class TipoRelatorio { Analitico, Sintetico };

inline const QString kNenhumRegistro = QStringLiteral("Nenhum registro encontrado");

// The period as typed: a message when a date is empty or impossible ("Data Inválida!") or the end is before
// the start ("Data Final menor que a data Inicial!"); the dates otherwise.
Resultado<Periodo> periodoDigitado(const QString& inicio, const QString& fim);
// Prepares a built statement on the data directory's connection, binds its parameters by name (a name
// missing from valores is bound NULL) and runs it; a failure names the ticket table or the data directory.
Sucesso executa(TDM& dm, QSqlQuery& q, const sql::BuiltStatement& st,
                const QHash<QString, QVariant>& valores);
// "Período de <start> a <end>" with the dates as typed.
QString textoPeriodo(const QString& inicio, const QString& fim);
// A range end as the statements compare it: trimmed and right-aligned with blanks to 5.
QString fimDeFaixa(const QString& texto);

// ---- Monthly movement -------------------------------------------------------------------------------
struct SelecaoMovMensal {
    TipoRelatorio tipo = TipoRelatorio::Analitico;
    sql::MovimentoPor por = sql::MovimentoPor::Cliente;
    QString dataInicial, dataFinal;  // as typed, dd/mm/yyyy
    QString codigoInicial, codigoFinal, produtoInicial, produtoFinal;
    bool somenteCanceladas = false;
};

// The fields of the work table for that item code width.
std::vector<xbase::FieldSpec> camposTmpBal1(int tamItem);

// The party label of a product row: "Cliente: c Fornecedor:f", "Cliente: c", "Fornecedor: f" or "".
QString rotuloProduto(const QString& cliente, const QString& fornecedor);

// One run: the rows of the selection copied (names looked up, codes formatted) into a new work table made
// under pastaTemporaria (the system's temporary folder when empty), then read back for the layout. The work
// table is handed back so that the window keeps it until it closes; a failure or a cancel leaves nothing.
struct ExecucaoMovMensal {
    std::unique_ptr<TabelaTemporaria> tabela;
    QList<QVariantMap> linhas;          // the work table's records, in statement order
    QHash<QString, QString> variaveis;  // PERIODO, EMPRESA, STATUS, FORCLI
    bool cancelada = false;
};
Resultado<ExecucaoMovMensal> executaMovMensal(TDM& dm, const SelecaoMovMensal& s, Progresso& progresso,
                                              const QString& pastaTemporaria = {});

// ---- Vehicle movement -------------------------------------------------------------------------------
struct SelecaoMovVeiculo {
    bool porCliente = false;  // the clients' window (loading); otherwise the suppliers' (unloading)
    TipoRelatorio tipo = TipoRelatorio::Analitico;
    sql::AgrupaVeiculo agrupa = sql::AgrupaVeiculo::Placa;  // the clients' window groups by plate
    QString dataInicial, dataFinal;
    QString codigoInicial, codigoFinal, produtoInicial, produtoFinal;
    QString placa;
    bool toneladas = false;
};

// The checks of the clients' window before a run; nullopt when it may run.
std::optional<QString> verificaMovVeiculoCliente(const SelecaoMovVeiculo& s);

struct ExecucaoMovVeiculo {
    QList<QVariantMap> linhas;  // CODIGO, COD_PROD, DESCRICAO, DATA, HORAINI, HORAFIM, PLACA, COD, NOME,
                                // TARA, PESO_BRUTO, PESO_LIQUI, and PARTE ("code - name"), PRODUTO
    QHash<QString, QString> variaveis;  // PERIODO, EMPRESA
    bool cancelada = false;
};
Resultado<ExecucaoMovVeiculo> executaMovVeiculo(TDM& dm, const SelecaoMovVeiculo& s, Progresso& progresso);

// The plates of the vehicle list: one blank entry, then every PLACA of VEICULO in table order.
Resultado<QStringList> placasVeiculos(TDM& dm);

}  // namespace relatorios
}  // namespace qx
