// The reports' bench company: the demo company's tables grown to 50,000 clients and 10,000 items, with
// 1,000,000 tickets over about three years (some 27,000 a month) and 20,000 vehicles.
//
//   qxbench-rel-gera DIR    (writes DIR/READY when complete; a DIR holding READY is left as it is)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/demo/dados.hpp"
#include "tools/ticketbench/geracao.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: qxbench-rel-gera DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    if (fs::exists(dir / "READY")) {
        std::printf("%s já está pronta\n", dir.c_str());
        return 0;
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto inicio = std::chrono::steady_clock::now();
    const demo::Data hoje = demo::hoje();
    bench::Massa m;
    m.tickets = 1000000;
    m.veiculos = 20000;
    m.dias = 1100;
    m.clientes = 50000;
    m.fornecedores = 50;
    m.produtos = 10000;
    m.clientesCadastro = 50000;
    m.itensCadastro = 10000;
    bench::geraEmpresa(dir, m, xbase::Date::fromYmd(hoje.ano, hoje.mes, hoje.dia));
    std::ofstream(dir / "READY").put('\n');
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::printf("empresa gerada em %s em %.0f s\n", dir.c_str(), s);
    return 0;
}
