#pragma once
// The tab "Consulta (F3)" without widgets: the filter choices and their masks, the search typed by the
// operator turned into a selection of the data module's ticket table (the same table object the window
// walks, so the navigation buttons walk the found tickets), the grid's rows read from it on demand, and the
// check that keeps Delete away from a ticket with an invoice or a receivable.
//
// The selection goes through the table's tags, never a scan of the whole table: a ticket number seeks the
// number tag, a plate the plate tag; the other searches take the date tag's range and compare their value
// beside it. Every typed value is bound: it becomes key bytes of a tag or a value compared as bytes, never
// text of a filter expression.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "data/resultado.h"

namespace qx {

class DbfTable;
class TDM;

// "Filtro (F5):", in the selector's order.
enum class FiltroPesquisa { Placa = 0, Cliente = 1, Fornecedor = 2, Motorista = 3, Ticket = 4 };
const QStringList& itensFiltroPesquisa();
// The value editor's pattern for a filter choice (the whole text must match).
QString mascaraPesquisa(FiltroPesquisa f);
bool valorAceito(FiltroPesquisa f, const QString& valor);

inline const QString kMsgDataInicialInvalida = QStringLiteral("Data Inicial inválida!");
inline const QString kMsgDataFinalInvalida = QStringLiteral("Data Final inválida!");
inline const QString kMsgPeriodoInvertido = QStringLiteral("A Data Inicial é maior que a Data Final!");

// What the tab holds when "Pesquisar" runs: the date editors' texts ("dd/mm/yyyy"; blanks and separators
// alone count as empty), the filter choice and the value as typed.
struct PedidoPesquisa {
    QString dataIni, dataFim;
    FiltroPesquisa filtro = FiltroPesquisa::Placa;
    QString valor;
};

// The search as the table receives it.
struct CriterioPesquisa {
    bool comPeriodo = false;  // both dates given (a ticket-number search never has one)
    QDate ini, fim;
    bool comValor = false;
    FiltroPesquisa filtro = FiltroPesquisa::Placa;
    QString valor;  // normalised: plate upper case, codes right-aligned to 5, ticket zero-filled to 6
};

// The criterion, or the message for an impossible date or a start after the end.
Resultado<CriterioPesquisa> criterioPesquisa(const PedidoPesquisa& p);

// Selects the tickets of the criterion in the ticket table (opened when closed) and goes to the last one.
// Cancelled tickets are included. The window's default view (VistaPesagem::abre) replaces it again.
Sucesso aplicaPesquisa(DbfTable& pesagem, const CriterioPesquisa& c);

// ---- The grid
// ------------------------------------------------------------------------------------------------------------

// Captions and ticket fields of the grid's columns, in order.
const QStringList& titulosConsulta();
const QStringList& camposConsulta();

struct LinhaConsulta {
    uint32_t registro = 0;  // record number in the ticket table
    QStringList valores;    // one text per column
};

// Up to `quantos` rows of the selection going back from the row before record `antesDe` (0: from the last
// row), newest first. The table's current row is left where it was.
QList<LinhaConsulta> linhasConsulta(DbfTable& pesagem, uint32_t antesDe, int quantos);

// Makes a row of the grid the table's current row; false when the selection does not hold it any more.
bool posicionaConsulta(DbfTable& pesagem, uint32_t registro);

// Delete on the grid: an invoice (SINF) or a "Ticket" receivable (SIRBMOV, type 26) of the ticket exists.
Resultado<bool> ticketTemNotaOuTitulo(TDM& dm, const QString& ticket);

}  // namespace qx
