#pragma once
// The large company of the benchmarks: the demo company's tables plus many tickets (spread over the 1,000
// days before today, every 50th cancelled, with client, supplier, driver and plate) and 100,000 vehicles,
// written with the table engine under a base folder and kept for the next run.

#include <QDate>
#include <filesystem>
#include <string>

namespace bench {

inline constexpr int kVeiculos = 100000;

// The plate of vehicle i (a Mercosul-shaped plate).
std::string placa(long i);
// The client and supplier codes (right-aligned to 5) and the driver of ticket i.
std::string clienteDoTicket(long i);
std::string fornecedorDoTicket(long i);
std::string motoristaDoTicket(long i);

// base/tickets-N: the company with that many tickets, generated when it is not there yet.
std::filesystem::path empresaGrande(const std::filesystem::path& base, long tickets, const QDate& hoje);

}  // namespace bench
