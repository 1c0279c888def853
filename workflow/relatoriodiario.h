#pragma once
// The selections of the day-by-day report windows as plain code: movements by date, daily movements, the
// client-per-silo report and the ticket listing. Each selection is checked as the operator typed it (the
// message to show, or empty), then its statement is built from the options with every typed value bound
// as a parameter, and its rows are read into value structs for the layouts. A read watches the progress it
// is given: stopped there, it gives no row (and writes nothing anywhere).

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "data/resultado.h"
#include "data/sql/builders.hpp"
#include "workflow/progresso.h"

namespace qx {

class TDM;

// Operator messages of these windows.
namespace msgrel {
inline const QString kDataInvalida = QStringLiteral("Data Inválida!");
inline const QString kFinalMenor = QStringLiteral("Data Final menor que a data Inicial!");
inline const QString kInicialMaior = QStringLiteral("Data inicial maior que data final!");
inline const QString kNenhum = QStringLiteral("Nenhum registro encontrado");
inline const QString kNenhumExcl = QStringLiteral("Nenhum registro encontrado!");
inline const QString kFiltro = QStringLiteral("Favor, digite um filtro.");
}  // namespace msgrel

// Success when both dates are real and the start is not after the end; otherwise "Data Inválida!" or "Data
// Final menor que a data Inicial!" (the period pair's messages).
Sucesso conferePeriodo(const QString& inicio, const QString& fim);

// ---- Movement by date -----------------------------------------------------------
struct SelecaoMovData {
    bool porPlaca = false;  // "Sintético": per plate and date
    sql::FiltroParte filtro = sql::FiltroParte::Cliente;
    QString placa;  // empty: every plate
    bool toneladas = false;
    QString dataIni, dataFim;  // as typed
};
struct LinhaMovData {
    QString placa;  // per plate only
    QDate data;
    double peso = 0;
};
Sucesso confereMovData(const SelecaoMovData& s);
Resultado<QList<LinhaMovData>> leMovData(TDM& dm, const SelecaoMovData& s,
                                         Progresso& progresso = semProgresso());

// ---- Daily movements --------------------------------------------------------------
struct SelecaoMovimentacoes {
    sql::TipoMovimento tipo = sql::TipoMovimento::Entrada;
    QString parteIni, parteFim;      // supplier or client codes as typed
    QString produtoIni, produtoFim;  // offered by the window; the report does not restrict by them
    QString dataIni, dataFim;
};
struct LinhaMovimentacao {
    QString codigo, nome, codItem, descricao, placa;
    QDate data;
    double peso = 0;
};
Sucesso confereMovimentacoes(const SelecaoMovimentacoes& s);
Resultado<QList<LinhaMovimentacao>> leMovimentacoes(TDM& dm, const SelecaoMovimentacoes& s,
                                                    Progresso& progresso = semProgresso());
// "Fornecedor" for incoming, "Cliente" for outgoing.
QString nomeParte(sql::TipoMovimento tipo);

// ---- Client per silo --------------------------------------------------------------
struct SelecaoClienteSilo {
    sql::AgrupaSilo agrupa = sql::AgrupaSilo::Cliente;
    QString dataIni, dataFim;  // both filled, or the period is not a filter
    QString cliente;           // five digits or empty
    QString silo;              // silo number or empty
};
struct LinhaClienteSilo {
    QString codPesagem, placa, tipoPesagem, especie, qtdEspecie, descSilo, cliente, produto, transportadora,
        cidade, empresa, nomeForno;
    int noSilo = 0, codForno = 0;
    double tara = 0, bruto = 0, liquido = 0;
    QDate data;
};
Sucesso confereClienteSilo(const SelecaoClienteSilo& s);
Resultado<QList<LinhaClienteSilo>> leClienteSilo(TDM& dm, const SelecaoClienteSilo& s,
                                                 Progresso& progresso = semProgresso());
// "Período : start a end" with both dates, empty otherwise.
QString periodoClienteSilo(const SelecaoClienteSilo& s);

// ---- Ticket listing ---------------------------------------------------------------
struct SelecaoListagem {
    QString dataIni, dataFim;
    QString placa;  // empty: every plate
};
struct LinhaListagem {
    QString codigo, codCli, nomeCli, horaIni, horaFim, placa, tempo;
    QDate data;
    double toneladas = 0;
};
// Only an impossible date is refused: a start after the end finds no ticket.
Sucesso confereListagem(const SelecaoListagem& s);
Resultado<QList<LinhaListagem>> leListagem(TDM& dm, const SelecaoListagem& s,
                                           Progresso& progresso = semProgresso());
// The time between the two weighings as hh:mm:ss when both are HH:MM:SS, empty otherwise; a second weighing
// earlier in the day than the first is one the next day (the stay crossed midnight).
QString tempoPermanencia(const QString& horaIni, const QString& horaFim);

}  // namespace qx
