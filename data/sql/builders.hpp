// Statements whose text depends on optional pieces of a selection window (a range
// filled or not, a plate chosen, weights in tons...). Each function only joins
// fixed fragments; operator values are always parameters, returned by name (no
// ':') in order of first appearance. Parameter conventions as in statements.hpp:
// dates ISO 'YYYY-MM-DD', codes already normalised by the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::sql {

struct BuiltStatement {
    std::string sql;
    std::vector<std::string> params;
};

// ---- Ticket query tab "Consulta (F3)" -----------------------------------------
// The search value's field. Value conventions for :VALOR: plate upper-cased;
// client and supplier right-aligned with leading blanks to 5; driver as typed;
// ticket number zero-filled to 6.
enum class FiltroConsulta { Nenhum, Placa, Cliente, Fornecedor, Motorista, Ticket };

// comPeriodo: both date editors hold a date (:DATAINI, :DATAFIM). A ticket-number
// search ignores the period. Cancelled tickets are included. Oldest first.
BuiltStatement montaConsultaTickets(bool comPeriodo, FiltroConsulta filtro);

// ---- Monthly movement report (TfrmMovMensal) -----------------------------------
enum class MovimentoPor { Cliente, Fornecedor, Produto };

// Period :DATAINI/:DATAFIM always. faixaCodigo (ignored for Produto): both code
// ends filled, :CODINI/:CODFIM right-aligned with blanks to 5. faixaProduto: both
// product ends filled, :PRODINI/:PRODFIM right-aligned with blanks to 5. The client
// and supplier statements also answer the party's NOME and FANTASIA from the join.
BuiltStatement montaMovMensal(MovimentoPor por, bool somenteCanceladas, bool faixaCodigo, bool faixaProduto);

// ---- Vehicle movement reports --------------------------------------------------
enum class AgrupaVeiculo { Placa, Fornecedor };

// TfrmMovMensalVeiculo. toneladas: weights divided by 1000 (decimal result; the
// layout prints whole numbers). faixaFornecedor: :CODINI/:CODFIM; faixaProduto:
// :PRODINI/:PRODFIM (both right-aligned to 5); comPlaca: :PLACA.
BuiltStatement montaMovVeiculoFornecedor(AgrupaVeiculo agrupa, bool toneladas, bool faixaFornecedor,
                                         bool faixaProduto, bool comPlaca);

// TfrmRelMovMensVeicCliente: as above with the client range (:CODINI/:CODFIM),
// always grouped by plate.
BuiltStatement montaMovVeiculoCliente(bool toneladas, bool faixaCliente, bool faixaProduto, bool comPlaca);

// ---- Movement by date (TfrmRelMovData) -----------------------------------------
enum class FiltroParte { Cliente, Fornecedor };

// porPlaca false: net per date, only tickets with a client (or a supplier);
// porPlaca true: net per plate and date (by plate, then date), the party filter
// does not apply.
BuiltStatement montaMovData(bool porPlaca, FiltroParte filtro, bool toneladas, bool comPlaca);

// ---- Daily movements (TfrmMovimentacoes) ---------------------------------------
enum class TipoMovimento { Entrada, Saida };

// faixaParte: the start party is filled (:PARTEINI/:PARTEFIM, right-aligned to 5;
// an empty end gives an empty range, as the window does).
BuiltStatement montaMovimentacoes(TipoMovimento tipo, bool faixaParte);

// ---- Client-per-silo report (TfrmClienteSilo) ----------------------------------
enum class AgrupaSilo { Cliente, Silo, Forno };

// comPeriodo: :DATAINI/:DATAFIM; comCliente: :CLIENTE as an integer; comSilo:
// :SILO as an integer (silo number). The window requires at least one of them.
BuiltStatement montaClienteSilo(AgrupaSilo agrupa, bool comPeriodo, bool comCliente, bool comSilo);

// ---- Ticket listing (TfrmpesagemPData) -----------------------------------------
// comPlaca: a plate is chosen (:PLACA). Every ticket of :DATAINI..:DATAFIM,
// cancelled or not; net in tons with decimals; by date and first-weighing time.
BuiltStatement montaTicketsPeriodo(bool comPlaca);

// ---- Search bindings: the description of a typed code --------------------------
// "SELECT <descricao> FROM <tabela> WHERE <chave> = :CODIGO". The names are
// checked against the table list (layouts.hpp) before they reach the text;
// nullopt when the table or either field is not in it.
std::optional<BuiltStatement> montaDescricaoCodigo(std::string_view tabela, std::string_view chave,
                                                   std::string_view descricao);

// Every combination of every function above, named "<window>[options]"; used by
// the tests to prepare them all.
struct BuiltVariant {
    std::string name;
    BuiltStatement statement;
};
std::vector<BuiltVariant> allBuiltVariants();

}  // namespace qx::sql
