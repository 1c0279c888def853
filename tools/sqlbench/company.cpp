/*
 * Generates the benchmark company's xbase tables from fixed seeds, so every run with the same
 * ticket count writes the same rows. makeCompany creates the directory, then writes the tickets
 * with their tag files, the code tables and the silo tables in turn. Each helper creates its table
 * in the layout that qx::sql::fieldsOf gives for the table name, then appends, fills and posts one
 * record at a time. Ticket product and client codes are drawn from 1..10000 and 1..50000 and
 * padded to five characters like the ITEM and CLIENTES codes, so tickets join onto those tables.
 */
#include "company.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/sql/layouts.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;
using namespace xbase;

namespace sqlbench {

namespace {

// Park–Miller generator, as the engine benchmark uses.
struct Random {
    int64_t s = 4711;
    // Returns a value from 1 to n: s stays in 1..2147483646, so (s - 1) / 2147483646.0 lies in [0,
    // 1); flooring its product with n and adding 1 gives 1..n. For example range(26) yields 1..26,
    // which char(64 + ...) turns into 'A'..'Z'.
    int64_t range(int64_t n) {
        s = (16807 * s) % 2147483647;
        return static_cast<int64_t>(std::floor((s - 1) / 2147483646.0 * n)) + 1;
    }
};

// Right-aligns v in width characters with spaces, e.g. padLeft(7, 5) is "    7"; wider values are
// not cut.
std::string padLeft(int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
    return buf;
}

const Date kFirstDay = Date::fromYmd(2023, 1, 1);

void makeTickets(const fs::path& dir, int64_t n) {
    auto t = Table::create((dir / "PESAGEM.dbf").string(), qx::sql::fieldsOf("PESAGEM"));
    Random rnd;
    for (int64_t i = 1; i <= n; ++i) {
        char code[16], plate[16];
        // Codes are the record number in six zero-padded digits, e.g. i = 42 gives "000042"; the
        // modulo makes ticket 1,000,000 "000000".
        std::snprintf(code, sizeof code, "%06lld", static_cast<long long>(i % 1000000));
        // Plates read three letters A–Z, a digit 0–9, a letter A–J and two digits 00–99, for
        // example "ABC1D23".
        std::snprintf(plate, sizeof plate, "%c%c%c%lld%c%02lld", char(64 + rnd.range(26)),
                      char(64 + rnd.range(26)), char(64 + rnd.range(26)),
                      static_cast<long long>(rnd.range(10) - 1), char(64 + rnd.range(10)),
                      static_cast<long long>(rnd.range(100) - 1));
        // Tare is 8001..18000 and net 1..40000, so gross, their sum, lies in 8002..58000.
        double tara = static_cast<double>(8000 + rnd.range(10000));
        double liquido = static_cast<double>(rnd.range(40000));
        t->append();
        t->put("CODIGO", Value(std::string(code)));
        t->put("PESO_BRUTO", Value(tara + liquido));
        t->put("PESO_LIQUI", Value(liquido));
        t->put("TARA", Value(tara));
        // Spreads the tickets evenly over 1095 days from kFirstDay with offset (i - 1) * 1095 / n.
        // With n = 1,000,000, ticket 1 falls on offset 0 and ticket 1,000,000 on offset 1094,
        // about 913 tickets a day.
        t->put("DATA", Value(Date{kFirstDay.jdn + static_cast<int32_t>((i - 1) * 1095 / n)}));
        t->put("HORAINI", Value(std::string("07:30:00")));
        t->put("HORAFIM", Value(std::string("07:55:00")));
        t->put("PLACA", Value(std::string(plate)));
        t->put("COD_PROD", Value(padLeft(rnd.range(10000), 5)));
        t->put("COD_CLI", Value(padLeft(rnd.range(50000), 5)));
        t->put("STATUS", Value(std::string(rnd.range(100) == 1 ? "C" : "A")));
        t->post();
    }
    t->flush();
    // Each ticket tag goes to its own file named after the tag; openBridge in main.cpp hands these
    // three files to the bridge as extra indexes, and native.cpp mirrors them as SQLite indexes.
    t->createTag({"PECODPES", "CODIGO", "", false, false, (dir / "PECODPES.cdx").string()});
    t->createTag({"PEDATPES", "DTOS(DATA)+CODIGO", "", false, false, (dir / "PEDATPES.cdx").string()});
    t->createTag({"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)", "", false, false, (dir / "PEPLAPES.cdx").string()});
}

void makeCodes(const fs::path& file, const char* table, const char* codeField, const char* nameField,
               const char* tag, int count, const char* prefix,
               const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    auto t = Table::create(file.string(), qx::sql::fieldsOf(table));
    for (int i = 1; i <= count; ++i) {
        t->append();
        // Codes run 1..count padded to five characters, and names read prefix and number, e.g.
        // "Cliente 7".
        t->put(codeField, Value(padLeft(i, 5)));
        t->put(nameField, Value(std::string(prefix) + " " + std::to_string(i)));
        // Every record gets the same extra values, e.g. STATUS_CLI A for each client.
        for (const auto& [name, value] : extra) t->put(name, Value(value));
        t->post();
    }
    t->createTag({tag, codeField, "", false, false, ""});
}

void makeSilos(const fs::path& dir) {
    auto create = [&dir](const char* file, const char* table) {
        return Table::create((dir / file).string(), qx::sql::fieldsOf(table));
    };
    auto forno = create("SIFORNO.DBF", "SIFORNO");
    auto box = create("SIBOX.DBF", "SIBOX");
    auto silo = create("SISILO.DBF", "SISILO");
    auto lot = create("SILOTBAL.DBF", "SILOTBAL");
    auto sal = create("SILOTSAL.DBF", "SILOTSAL");
    auto fila = create("FILA.dbf", "FILA");
    auto veic = create("VEICULO.DBF", "VEICULO");
    // A single lot, code 000042, to which every silo balance row below belongs.
    lot->append();
    lot->put("CODIGO_LOT", Value(std::string("000042")));
    lot->put("DATA_LOT", Value(Date::fromYmd(2025, 12, 31)));
    lot->post();
    int silos = 0;
    for (int f = 1; f <= 3; ++f) {
        forno->append();
        forno->put("COD_FORNO", Value(f));
        forno->put("NOME_FORNO", Value("FORNO " + std::to_string(f)));
        forno->post();
        for (int b = 1; b <= 2; ++b) {
            // Boxes are numbered across furnaces: f = 2, b = 1 gives box 3, so the six boxes are
            // 1..6.
            int codBox = (f - 1) * 2 + b;
            box->append();
            box->put("COD_BOX", Value(codBox));
            box->put("NO_BOX", Value(codBox));
            box->put("FORNO", Value(f));
            box->put("STATUS_BOX", Value(std::string("A")));
            box->post();
            for (int s = 1; s <= 4; ++s) {
                // silos counts across all loops, giving 3 furnaces × 2 boxes × 4 silos = 24 silo
                // codes 1..24.
                ++silos;
                silo->append();
                silo->put("COD_SILO", Value(silos));
                silo->put("NO_SILO", Value(silos));
                silo->put("BOX", Value(codBox));
                silo->put("CAPACIDADE", Value(500000.0));
                silo->put("STATUS_SIL", Value(std::string("A")));
                silo->post();
                sal->append();
                sal->put("LOTE", Value(std::string("000042")));
                sal->put("SILO", Value(silos));
                sal->put("SALDO_ATU", Value(100000.0));
                sal->put("LIBERADO", Value(true));
                // Reserved only for silos 7, 14 and 21, the multiples of 7 up to 24.
                sal->put("RESERVADO", Value(silos % 7 == 0));
                sal->post();
            }
        }
    }
    for (int v = 1; v <= 500; ++v) {
        // Plates read FIL and the number right-aligned in four characters, e.g. v = 12 gives "FIL
        // 12".
        std::string plate = "FIL" + padLeft(v, 4);
        veic->append();
        veic->put("CODIGO", Value(padLeft(v, 5)));
        veic->put("PLACA", Value(plate));
        veic->put("CARGA_EST", Value(25000.0 + v));
        veic->post();
        if (v <= 30) {
            fila->append();
            fila->put("CODIGO", Value(v));
            fila->put("PLACA", Value(plate));
            // silos is 24 here, so the 30 queued vehicles cycle through the silos: v = 1 goes to
            // 2, v = 23 to 24, v = 24 back to 1.
            fila->put("COD_SILO", Value(1 + v % silos));
            fila->post();
        }
    }
}

}  // namespace

void makeCompany(const fs::path& dir, int64_t tickets) {
    fs::create_directories(dir);
    makeTickets(dir, tickets);
    makeCodes(dir / "CLIENTES.DBF", "CLIENTES", "CODIGO_CLI", "NOME_CLI", "INDCODCL", 50000, "Cliente",
              {{"STATUS_CLI", "A"}});
    makeCodes(dir / "ITEM.DBF", "ITEM", "CODITEM", "DESCRICAO", "CODITEM", 10000, "Produto");
    makeCodes(dir / "FORNECED.DBF", "FORNECED", "CODIGO_FOR", "NOME_FOR", "LFCODFOR", 500, "Fornecedor");
    makeSilos(dir);
}

}  // namespace sqlbench
