/*
 * Builds the benchmark company once under base/tickets-N: the demo tables, then PESAGEM with N
 * generated tickets and VEICULO with kVeiculos vehicles, each indexed after its rows are written.
 * An empty "pronto" file is written last; a folder that has it is returned untouched, and one
 * without it is removed and built again. The plate, client, supplier and driver are computed from
 * the ticket or vehicle number, so callers can recompute what any ticket holds.
 */
#include "tools/ticketbench/empresagrande.hpp"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "tools/demo/dados.hpp"
#include "tools/demo/tabelas.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace bench {

// Each position takes a different digit of i; for i = 123456 this gives "AMD4F66".
std::string placa(long i) {
    std::string p = "AAA0A00";
    p[0] = char('A' + (i / 260000) % 26);
    p[1] = char('A' + (i / 10000) % 26);
    p[2] = char('A' + (i / 1000) % 10);
    p[3] = char('0' + (i / 100) % 10);
    p[4] = char('A' + (i / 10) % 10);
    p[5] = char('0' + i % 10);
    p[6] = char('0' + (i / 7) % 10);
    return p;
}

// Clients cycle through 1..40, right-aligned to 5, so ticket 41 names "    2".
std::string clienteDoTicket(long i) { return demo::direita(std::to_string(1 + i % 40), 5); }
// Unloading tickets (every third) come from one of 30 suppliers.
std::string fornecedorDoTicket(long i) {
    return i % 3 == 0 ? demo::direita(std::to_string(1 + i % 30), 5) : "";
}
// 500 driver names repeat over the tickets.
std::string motoristaDoTicket(long i) { return "MOTORISTA " + std::to_string(i % 500); }

namespace {

// Tickets spread over the days before today (the newest today), every 50th cancelled; then the three tags.
void criaPesagens(const fs::path& dir, long quantos, const xbase::Date& hoje) {
    auto t = demo::criaTabela(dir, "PESAGEM.DBF");
    // At least one ticket per day; 1,000,000 tickets give 1000 per day, while 500 tickets give 1
    // per day over 500 days.
    const long porDia = std::max(1L, quantos / 1000);
    const int codigo = t->fieldIndex("CODIGO"), data = t->fieldIndex("DATA"), pl = t->fieldIndex("PLACA"),
              bruto = t->fieldIndex("PESO_BRUTO"), tara = t->fieldIndex("TARA"),
              liquido = t->fieldIndex("PESO_LIQUI"), status = t->fieldIndex("STATUS"),
              tipo = t->fieldIndex("TIPCARGA"), cli = t->fieldIndex("COD_CLI"),
              forn = t->fieldIndex("COD_FOR"), motorista = t->fieldIndex("NMOTORISTA"),
              prod = t->fieldIndex("COD_PROD");
    for (long i = 1; i <= quantos; ++i) {
        t->append();
        t->put(codigo, xbase::Value(demo::zeros(i % 1000000, 6)));  // six digits: the millionth is 000000
        // Ticket i is dated (quantos - i) / porDia days before today, so the last porDia tickets
        // fall on today.
        t->put(data, xbase::Value(xbase::Date{hoje.jdn - int32_t((quantos - i) / porDia)}));
        // i % kVeiculos always names a plate that VEICULO holds, because the vehicles use
        // placa(0..kVeiculos-1).
        t->put(pl, xbase::Value(placa(i % kVeiculos)));
        t->put(bruto, xbase::Value(double(40000 + i % 5000)));
        t->put(tara, xbase::Value(15000.0));
        t->put(liquido, xbase::Value(double(25000 + i % 5000)));
        t->put(status, xbase::Value(std::string(i % 50 == 0 ? "C" : "A")));
        t->put(tipo, xbase::Value(std::string(i % 3 == 0 ? "Descarga" : "Carga")));
        t->put(cli, xbase::Value(clienteDoTicket(i)));
        t->put(forn, xbase::Value(fornecedorDoTicket(i)));
        t->put(motorista, xbase::Value(motoristaDoTicket(i)));
        t->put(prod, xbase::Value(demo::direita(std::to_string(1 + i % 8), 5)));
        t->post();
    }
    // The tags are built after all rows are written, each in its own .cdx bag named after the tag.
    const std::pair<const char*, const char*> tags[] = {
        {"PECODPES", "CODIGO"}, {"PEDATPES", "DTOS(DATA)+CODIGO"}, {"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)"}};
    for (const auto& [nome, chave] : tags)
        t->createTag({nome, chave, "", false, false, (dir / (std::string(nome) + ".cdx")).string()});
}

void criaVeiculos(const fs::path& dir) {
    auto t = demo::criaTabela(dir, "VEICULO.DBF");
    for (long i = 0; i < kVeiculos; ++i)
        demo::grava(
            *t, {{"CODIGO", demo::zeros(i, 5)}, {"PLACA", placa(i)}, {"PLACA_UF", "MG"}, {"TARA", "15000"}});
    t->createTag({"veCodVei", "CODIGO", "", false, false, (dir / "veCodVei.cdx").string()});
    t->createTag({"vePlaVei", "PLACA", "", false, false, (dir / "vePlaVei.cdx").string()});
}

}  // namespace

fs::path empresaGrande(const fs::path& base, long tickets, const QDate& hojeQt) {
    const fs::path dir = base / ("tickets-" + std::to_string(tickets));
    // Only the mark is checked, not the contents of the folder.
    if (fs::exists(dir / "pronto")) return dir;
    fs::remove_all(dir);
    std::printf("gerando a empresa com %ld tickets em %s...\n", tickets, dir.c_str());
    std::fflush(stdout);
    const demo::Data hoje{hojeQt.year(), hojeQt.month(), hojeQt.day()};
    demo::criaEmpresa(dir, hoje);
    criaPesagens(dir, tickets, xbase::Date::fromYmd(hojeQt.year(), hojeQt.month(), hojeQt.day()));
    criaVeiculos(dir);
    // Opening a QFile for writing creates the empty mark, which is closed when the temporary is
    // destroyed.
    QFile(QString::fromStdString((dir / "pronto").string())).open(QIODevice::WriteOnly);
    return dir;
}

}  // namespace bench
