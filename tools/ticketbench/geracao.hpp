#pragma once
// Large generated companies for the benchmarks: the demo company's tables plus many tickets, vehicles, and
// (for the reports) many clients and items. Written with the table engine; plain C++, no Qt.

#include <filesystem>
#include <string>

#include "xbase/value.hpp"

namespace bench {

struct Massa {
    long tickets = 1000;
    long veiculos = 100000;
    long dias = 1000;          // the tickets are spread over that many days up to today
    int clientes = 40;         // tickets name clients 1..clientes
    int fornecedores = 0;      // every third ticket names a supplier 1..fornecedores (0: none)
    int produtos = 8;          // tickets name items 1..produtos
    int clientesCadastro = 0;  // CLIENTES grown to that many rows (0: the demo's)
    int itensCadastro = 0;     // ITEM grown to that many rows (0: the demo's)
};

// The plate of vehicle i (ABC1D23 form).
std::string placa(long i);
// The client and supplier codes (right-aligned to 5; no supplier on loading tickets) and the driver of
// ticket i of a company generated with m.
std::string clienteDoTicket(long i, const Massa& m);
std::string fornecedorDoTicket(long i, const Massa& m);
std::string motoristaDoTicket(long i);

// PESAGEM with m.tickets rows over the days before today (the newest today), every 50th cancelled, then its
// three tags in their own bags.
void criaPesagens(const std::filesystem::path& dir, const Massa& m, const xbase::Date& hoje);
// VEICULO with m.veiculos rows and its two tags.
void criaVeiculos(const std::filesystem::path& dir, const Massa& m);
// The demo company's tables in dir (a new folder) with m's tickets, vehicles, clients and items.
void geraEmpresa(const std::filesystem::path& dir, const Massa& m, const xbase::Date& hoje);
// base/tickets-N (N = m.tickets): the demo company's tables with m's tickets and vehicles, generated when
// the folder has no mark "pronto" yet, and kept for the next run.
std::filesystem::path empresaGerada(const std::filesystem::path& base, const Massa& m,
                                    const xbase::Date& hoje);
// Appends clients and items to the demo's tables up to m.clientesCadastro and m.itensCadastro.
void ampliaCadastros(const std::filesystem::path& dir, const Massa& m);

}  // namespace bench
