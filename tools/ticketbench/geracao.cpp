/*
 * Builds benchmark companies sized by a Massa: the demo tables, then CLIENTES and ITEM grown to
 * the sizes asked for, then PESAGEM and VEICULO written row by row and indexed afterwards. The
 * ticket fields come from the ticket number and m, so the helper functions give callers the same
 * client, supplier, plate and driver that a ticket stores. empresaGerada builds the company only
 * when its folder lacks the "pronto" mark, which is written last.
 */
#include "tools/ticketbench/geracao.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/demo/dados.hpp"
#include "tools/demo/tabelas.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace bench {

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

// Multiplying by 7919 scatters the clients over the tickets; with 40 clients, ticket 1 gives 7919
// % 40 = 39, so "   40".
std::string clienteDoTicket(long i, const Massa& m) {
    return demo::direita(std::to_string(1 + (i * 7919) % m.clientes), 5);
}

// Every third ticket names a supplier and the others name none, as do all tickets when
// fornecedores is 0; ticket 3 with 30 suppliers gives 1 + 1 % 30 = "    2".
std::string fornecedorDoTicket(long i, const Massa& m) {
    return m.fornecedores > 0 && i % 3 == 0 ? demo::direita(std::to_string(1 + (i / 3) % m.fornecedores), 5)
                                            : std::string();
}

std::string motoristaDoTicket(long i) { return "MOTORISTA " + std::to_string(i % 500); }

namespace {

// Hours wrap at 24; 22500 seconds prints "06:15:00".
std::string hora(long segundos) {
    char b[16];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", (segundos / 3600) % 24, (segundos / 60) % 60,
                  segundos % 60);
    return b;
}

}  // namespace

void criaPesagens(const fs::path& dir, const Massa& m, const xbase::Date& hoje) {
    auto t = demo::criaTabela(dir, "PESAGEM.DBF");
    // At least one ticket per day, and a zero dias is taken as 1; 1,000,000 tickets over 1000 days
    // give 1000 per day.
    const long porDia = std::max(1L, m.tickets / std::max(1L, m.dias));
    const int codigo = t->fieldIndex("CODIGO"), data = t->fieldIndex("DATA"), pl = t->fieldIndex("PLACA"),
              bruto = t->fieldIndex("PESO_BRUTO"), tara = t->fieldIndex("TARA"),
              liquido = t->fieldIndex("PESO_LIQUI"), status = t->fieldIndex("STATUS"),
              tipo = t->fieldIndex("TIPCARGA"), cli = t->fieldIndex("COD_CLI"),
              forn = t->fieldIndex("COD_FOR"), prod = t->fieldIndex("COD_PROD"),
              motorista = t->fieldIndex("NMOTORISTA"), horaIni = t->fieldIndex("HORAINI"),
              horaFim = t->fieldIndex("HORAFIM");
    for (long i = 1; i <= m.tickets; ++i) {
        t->append();
        t->put(codigo, xbase::Value(demo::zeros(i % 1000000, 6)));  // six digits: the millionth is 000000
        t->put(data, xbase::Value(xbase::Date{hoje.jdn - int32_t((m.tickets - i) / porDia)}));
        t->put(pl, xbase::Value(placa(i % m.veiculos)));
        t->put(bruto, xbase::Value(double(40000 + i % 5000)));
        t->put(tara, xbase::Value(15000.0));
        t->put(liquido, xbase::Value(double(25000 + i % 5000)));
        t->put(status, xbase::Value(std::string(i % 50 == 0 ? "C" : "A")));
        t->put(tipo, xbase::Value(std::string(i % 3 == 0 ? "Descarga" : "Carga")));
        t->put(cli, xbase::Value(clienteDoTicket(i, m)));
        // A ticket with no supplier leaves COD_FOR unset.
        if (const std::string f = fornecedorDoTicket(i, m); !f.empty()) t->put(forn, xbase::Value(f));
        t->put(motorista, xbase::Value(motoristaDoTicket(i)));
        t->put(prod, xbase::Value(demo::direita(std::to_string(1 + (i * 31) % m.produtos), 5)));
        // Start times run from 06:00 in 50-second steps within each day, and each ticket ends 900
        // s later; position 999 starts at 21600 + 49950 = 71550 s, which is 19:52:30.
        const long segundo = 6 * 3600 + (i % porDia) * 50;
        t->put(horaIni, xbase::Value(hora(segundo)));
        t->put(horaFim, xbase::Value(hora(segundo + 900)));
        t->post();
    }
    const std::pair<const char*, const char*> tags[] = {
        {"PECODPES", "CODIGO"}, {"PEDATPES", "DTOS(DATA)+CODIGO"}, {"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)"}};
    for (const auto& [nome, chave] : tags)
        t->createTag({nome, chave, "", false, false, (dir / (std::string(nome) + ".cdx")).string()});
}

void criaVeiculos(const fs::path& dir, const Massa& m) {
    auto t = demo::criaTabela(dir, "VEICULO.DBF");
    for (long i = 0; i < m.veiculos; ++i)
        demo::grava(
            *t, {{"CODIGO", demo::zeros(i, 5)}, {"PLACA", placa(i)}, {"PLACA_UF", "MG"}, {"TARA", "15000"}});
    t->createTag({"veCodVei", "CODIGO", "", false, false, (dir / "veCodVei.cdx").string()});
    t->createTag({"vePlaVei", "PLACA", "", false, false, (dir / "vePlaVei.cdx").string()});
}

namespace {

// Appends rows numbered after the table's last up to total; linha gives a row's fields from its number.
template <typename F>
void amplia(const fs::path& arquivo, long total, F linha) {
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(arquivo.string(), o);
    // The row numbers continue after the existing rows, and each number also gives the row's code;
    // a table that already has total rows or more gets none, and the rows are committed in one go.
    for (long n = long(t->recordCount()) + 1; n <= total; ++n) demo::grava(*t, linha(n));
    t->commit();
}

}  // namespace

// CLIENTES and ITEM must exist before ampliaCadastros opens them, so the demo company is created
// first.
void geraEmpresa(const fs::path& dir, const Massa& m, const xbase::Date& hoje) {
    int ano = 0, mes = 0, dia = 0;
    hoje.toYmd(ano, mes, dia);
    demo::criaEmpresa(dir, demo::Data{ano, mes, dia});
    ampliaCadastros(dir, m);
    criaPesagens(dir, m, hoje);
    criaVeiculos(dir, m);
}

fs::path empresaGerada(const fs::path& base, const Massa& m, const xbase::Date& hoje) {
    // Only m.tickets names the folder, so a marked folder is reused as it is, whatever the other
    // fields of m are.
    const fs::path dir = base / ("tickets-" + std::to_string(m.tickets));
    if (fs::exists(dir / "pronto")) return dir;
    fs::remove_all(dir);
    std::printf("gerando a empresa com %ld tickets em %s...\n", m.tickets, dir.c_str());
    std::fflush(stdout);
    geraEmpresa(dir, m, hoje);
    // The mark is written only after every table is complete.
    std::ofstream(dir / "pronto").put('\n');
    return dir;
}

// A size of 0, or one no larger than the demo's own table, appends nothing.
void ampliaCadastros(const fs::path& dir, const Massa& m) {
    amplia(dir / "CLIENTES.DBF", m.clientesCadastro, [](long n) {
        return demo::Linha{{"CODIGO_CLI", demo::direita(std::to_string(n), 5)},
                           {"NOME_CLI", "CLIENTE GERADO " + std::to_string(n)},
                           {"FANT_CLI", "GERADO " + std::to_string(n)},
                           {"STATUS_CLI", "A"}};
    });
    amplia(dir / "ITEM.DBF", m.itensCadastro, [](long n) {
        return demo::Linha{{"CODITEM", demo::direita(std::to_string(n), 5)},
                           {"DESCRICAO", "PRODUTO GERADO " + std::to_string(n)},
                           {"UNIDADE", "TN"},
                           {"STATUS_ITM", "A"}};
    });
}

}  // namespace bench
