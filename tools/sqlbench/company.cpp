#include "company.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "xbase/table.hpp"

namespace fs = std::filesystem;
using namespace xbase;

namespace sqlbench {

namespace {

// Park–Miller generator, as the engine benchmark uses.
struct Random {
    int64_t s = 4711;
    int64_t range(int64_t n) {
        s = (16807 * s) % 2147483647;
        return static_cast<int64_t>(std::floor((s - 1) / 2147483646.0 * n)) + 1;
    }
};

std::string padLeft(int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
    return buf;
}

const Date kFirstDay = Date::fromYmd(2023, 1, 1);

void makeTickets(const fs::path& dir, int64_t n) {
    auto t = Table::create((dir / "PESAGEM.dbf").string(), {{"CODIGO", 'C', 6, 0},
                                                            {"PESO_BRUTO", 'N', 11, 0},
                                                            {"PESO_LIQUI", 'N', 11, 0},
                                                            {"TARA", 'N', 11, 0},
                                                            {"DATA", 'D', 8, 0},
                                                            {"HORAINI", 'C', 8, 0},
                                                            {"HORAFIM", 'C', 8, 0},
                                                            {"PLACA", 'C', 8, 0},
                                                            {"COD_PROD", 'C', 5, 0},
                                                            {"COD_CLI", 'C', 5, 0},
                                                            {"COD_FOR", 'C', 5, 0},
                                                            {"STATUS", 'C', 1, 0},
                                                            {"OBS", 'C', 200, 0}});
    Random rnd;
    for (int64_t i = 1; i <= n; ++i) {
        char code[16], plate[16];
        std::snprintf(code, sizeof code, "%06lld", static_cast<long long>(i % 1000000));
        std::snprintf(plate, sizeof plate, "%c%c%c%lld%c%02lld", char(64 + rnd.range(26)),
                      char(64 + rnd.range(26)), char(64 + rnd.range(26)),
                      static_cast<long long>(rnd.range(10) - 1), char(64 + rnd.range(10)),
                      static_cast<long long>(rnd.range(100) - 1));
        double tara = static_cast<double>(8000 + rnd.range(10000));
        double liquido = static_cast<double>(rnd.range(40000));
        t->append();
        t->put(0, Value(std::string(code)));
        t->put(1, Value(tara + liquido));
        t->put(2, Value(liquido));
        t->put(3, Value(tara));
        t->put(4, Value(Date{kFirstDay.jdn + static_cast<int32_t>((i - 1) * 1095 / n)}));
        t->put(5, Value(std::string("07:30:00")));
        t->put(6, Value(std::string("07:55:00")));
        t->put(7, Value(std::string(plate)));
        t->put(8, Value(padLeft(rnd.range(10000), 5)));
        t->put(9, Value(padLeft(rnd.range(50000), 5)));
        t->put(11, Value(std::string(rnd.range(100) == 1 ? "C" : "A")));
        t->post();
    }
    t->flush();
    t->createTag({"PECODPES", "CODIGO", "", false, false, (dir / "PECODPES.cdx").string()});
    t->createTag({"PEDATPES", "DTOS(DATA)+CODIGO", "", false, false, (dir / "PEDATPES.cdx").string()});
    t->createTag({"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)", "", false, false, (dir / "PEPLAPES.cdx").string()});
}

void makeCodes(const fs::path& file, const char* codeField, const char* nameField, const char* tag, int count,
               const char* prefix, const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    std::vector<FieldSpec> fields = {{codeField, 'C', 5, 0}, {nameField, 'C', 50, 0}};
    for (const auto& [name, value] : extra)
        fields.push_back({name, 'C', static_cast<uint16_t>(value.size()), 0});
    auto t = Table::create(file.string(), fields);
    for (int i = 1; i <= count; ++i) {
        t->append();
        t->put(0, Value(padLeft(i, 5)));
        t->put(1, Value(std::string(prefix) + " " + std::to_string(i)));
        for (size_t k = 0; k < extra.size(); ++k) t->put(static_cast<int>(2 + k), Value(extra[k].second));
        t->post();
    }
    t->createTag({tag, codeField, "", false, false, ""});
}

void makeSilos(const fs::path& dir) {
    auto forno =
        Table::create((dir / "SIFORNO.DBF").string(), {{"COD_FORNO", 'N', 3, 0}, {"NOME_FORNO", 'C', 20, 0}});
    auto box = Table::create((dir / "SIBOX.DBF").string(), {{"COD_BOX", 'N', 3, 0},
                                                            {"NO_BOX", 'N', 3, 0},
                                                            {"FORNO", 'N', 3, 0},
                                                            {"NOME_BOX", 'C', 80, 0},
                                                            {"STATUS_BOX", 'C', 1, 0}});
    auto silo = Table::create((dir / "SISILO.DBF").string(), {{"COD_SILO", 'N', 3, 0},
                                                              {"NO_SILO", 'N', 3, 0},
                                                              {"BOX", 'N', 3, 0},
                                                              {"CAPACIDADE", 'N', 10, 2},
                                                              {"STATUS_SIL", 'C', 1, 0},
                                                              {"DESCRICAO", 'C', 80, 0},
                                                              {"RESERVADO", 'C', 1, 0}});
    auto lot =
        Table::create((dir / "SILOTBAL.DBF").string(), {{"CODIGO_LOT", 'C', 6, 0}, {"DATA_LOT", 'D', 8, 0}});
    auto sal = Table::create((dir / "SILOTSAL.DBF").string(), {{"LOTE", 'C', 6, 0},
                                                               {"SILO", 'N', 3, 0},
                                                               {"SALDO_ATU", 'N', 10, 2},
                                                               {"LIBERADO", 'L', 1, 0},
                                                               {"RESERVADO", 'L', 1, 0}});
    auto fila = Table::create(
        (dir / "FILA.dbf").string(),
        {{"CODIGO", 'N', 6, 0}, {"PLACA", 'C', 8, 0}, {"COD_SILO", 'N', 3, 0}, {"STATUS", 'N', 6, 0}});
    auto veic = Table::create((dir / "VEICULO.DBF").string(),
                              {{"CODIGO", 'C', 5, 0}, {"PLACA", 'C', 8, 0}, {"CARGA_EST", 'N', 10, 2}});
    lot->append();
    lot->put(0, Value(std::string("000042")));
    lot->put(1, Value(Date::fromYmd(2025, 12, 31)));
    lot->post();
    int silos = 0;
    for (int f = 1; f <= 3; ++f) {
        forno->append();
        forno->put(0, Value(f));
        forno->put(1, Value("FORNO " + std::to_string(f)));
        forno->post();
        for (int b = 1; b <= 2; ++b) {
            int codBox = (f - 1) * 2 + b;
            box->append();
            box->put(0, Value(codBox));
            box->put(1, Value(codBox));
            box->put(2, Value(f));
            box->put(4, Value(std::string("A")));
            box->post();
            for (int s = 1; s <= 4; ++s) {
                ++silos;
                silo->append();
                silo->put(0, Value(silos));
                silo->put(1, Value(silos));
                silo->put(2, Value(codBox));
                silo->put(3, Value(500000.0));
                silo->put(4, Value(std::string("A")));
                silo->post();
                sal->append();
                sal->put(0, Value(std::string("000042")));
                sal->put(1, Value(silos));
                sal->put(2, Value(100000.0));
                sal->put(3, Value(true));
                sal->put(4, Value(silos % 7 == 0));
                sal->post();
            }
        }
    }
    for (int v = 1; v <= 500; ++v) {
        std::string plate = "FIL" + padLeft(v, 4);
        veic->append();
        veic->put(0, Value(padLeft(v, 5)));
        veic->put(1, Value(plate));
        veic->put(2, Value(25000.0 + v));
        veic->post();
        if (v <= 30) {
            fila->append();
            fila->put(0, Value(v));
            fila->put(1, Value(plate));
            fila->put(2, Value(1 + v % silos));
            fila->post();
        }
    }
}

}  // namespace

void makeCompany(const fs::path& dir, int64_t tickets) {
    fs::create_directories(dir);
    makeTickets(dir, tickets);
    makeCodes(dir / "CLIENTES.DBF", "CODIGO_CLI", "NOME_CLI", "INDCODCL", 50000, "Cliente",
              {{"STATUS_CLI", "A"}});
    makeCodes(dir / "ITEM.DBF", "CODITEM", "DESCRICAO", "CODITEM", 10000, "Produto");
    makeCodes(dir / "FORNECED.DBF", "CODIGO_FOR", "NOME_FOR", "LFCODFOR", 500, "Fornecedor");
    makeSilos(dir);
}

}  // namespace sqlbench
