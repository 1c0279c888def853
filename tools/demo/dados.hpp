#pragma once
// The demo company's data: names, places and products of a lime and limestone plant, generated the same
// way on every machine (a fixed seed), and the dates around the day the company is created.

#include <filesystem>
#include <string>

namespace demo {

struct Data {
    int ano, mes, dia;
    std::string iso() const;
    Data mais(int dias) const;
};
Data hoje();

// Creates the ERP's tables of one company in dir (which must not hold them yet).
void criaEmpresa(const std::filesystem::path& dir, const Data& hoje);
// The lot of the day with the silo balances, when the company has none of that day yet; true when added.
bool garanteLoteDoDia(const std::filesystem::path& dir, const Data& hoje);

// A valid CNPJ (14 digits) from a 12-digit base number.
std::string cnpj(long long base);
// ASCII lower case without accents, letters and digits only.
std::string slug(const std::string& utf8);

}  // namespace demo
