// qxsqlbench: SQL over a company with 1,000,000 tickets, 50,000 clients and
// 10,000 items. Prints one line per measurement (milliseconds).
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "data/sql/builders.hpp"
#include "data/sql/statements.hpp"
#include "sqlbridge/bridge.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;
using namespace xbase;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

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

struct Db {
    sqlite3* db = nullptr;
    std::unique_ptr<sqlbridge::Bridge> bridge;
    explicit Db(const fs::path& dir) {
        sqlite3_open(":memory:", &db);
        sqlbridge::Options o;
        o.extraIndexes["PESAGEM"] = {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"};
        std::string error;
        bridge = sqlbridge::Bridge::attach(db, dir.string(), o, &error);
        if (!bridge) throw std::runtime_error(error);
    }
    ~Db() {
        bridge.reset();
        sqlite3_close(db);
    }
};

// Runs sql with text parameters; returns the row count and puts the first
// row's first columns in `first`.
long run(sqlite3* db, const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params,
         std::string* first = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (const auto& [name, value] : params)
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, (":" + name).c_str()), value.c_str(), -1,
                          SQLITE_TRANSIENT);
    long rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (rows++ == 0 && first)
            for (int i = 0; i < sqlite3_column_count(st) && i < 3; ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                *first += (i ? " " : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
    }
    std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (!err.empty()) throw std::runtime_error(err);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qxsqlbench";
        int64_t n = argc > 2 ? std::stoll(argv[2]) : 1000000;
        if (!fs::exists(dir / "PESAGEM.dbf")) {
            fs::create_directories(dir);
            auto t0 = Clock::now();
            makeTickets(dir, n);
            makeCodes(dir / "CLIENTES.DBF", "CODIGO_CLI", "NOME_CLI", "INDCODCL", 50000, "Cliente",
                      {{"STATUS_CLI", "A"}});
            makeCodes(dir / "ITEM.DBF", "CODITEM", "DESCRICAO", "CODITEM", 10000, "Produto");
            makeCodes(dir / "FORNECED.DBF", "CODIGO_FOR", "NOME_FOR", "LFCODFOR", 500, "Fornecedor");
            makeSilos(dir);
            std::printf("setup %.0f\n", msSince(t0));
            malloc_trim(0);
        }
        const std::string ini = "2024-02-05", fim = "2024-03-05";

        // The engine's own scoped scan of the 30 days, as a reference; each
        // range figure is the best of five runs, so other load on the machine
        // does not decide the ratio.
        double engineBest = 1e30, sqlBest = 1e30;
        long count = 0;
        double sum = 0;
        std::string first;
        for (int round = 0; round < 5; ++round) {
            OpenOptions oo;
            oo.mode = OpenMode::Exclusive;
            oo.indexes = {(dir / "PEDATPES.cdx").string()};
            auto t = Table::open((dir / "PESAGEM.dbf").string(), oo);
            t->setOrder("PEDATPES");
            auto t0 = Clock::now();
            t->setScope(Value(std::string("20240205")), Value(std::string("20240305")));
            count = 0;
            sum = 0;
            int liq = t->fieldIndex("PESO_LIQUI");
            for (bool ok = t->goTop(); ok; ok = t->skip(1), ++count) sum += t->get(liq).num();
            engineBest = std::min(engineBest, msSince(t0));
        }
        std::printf("engine-range %.1f %ld %.0f\n", engineBest, count, sum);
        Db db(dir);
        for (int round = 0; round < 5; ++round) {
            first.clear();
            auto t0 = Clock::now();
            run(db.db, "SELECT COUNT(*), SUM(PESO_LIQUI) FROM PESAGEM WHERE DATA BETWEEN :A AND :B",
                {{"A", ini}, {"B", fim}}, &first);
            sqlBest = std::min(sqlBest, msSince(t0));
        }
        std::printf("sql-range %.1f %s (%.2f x engine)\n", sqlBest, first.c_str(), sqlBest / engineBest);
        {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db.db, "SELECT * FROM PESAGEM WHERE CODIGO = :C", -1, &st, nullptr);
            Random rnd;
            rnd.s = 99;
            int hits = 0;
            const int lookups = 1000;
            auto t0 = Clock::now();
            for (int i = 0; i < lookups; ++i) {
                char code[16];
                std::snprintf(code, sizeof code, "%06lld", static_cast<long long>(rnd.range(n) % 1000000));
                sqlite3_bind_text(st, 1, code, -1, SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW) ++hits;
                sqlite3_reset(st);
            }
            std::printf("sql-point %.3f per lookup, %d of %d found\n", msSince(t0) / lookups, hits, lookups);
            sqlite3_finalize(st);
        }
        {
            auto built = qx::sql::montaMovMensal(qx::sql::MovimentoPor::Cliente, false, false, false);
            auto t0 = Clock::now();
            long rows = run(db.db, built.sql, {{"DATAINI", "2024-02-01"}, {"DATAFIM", "2024-02-29"}});
            std::printf("monthly-clients %.0f %ld rows\n", msSince(t0), rows);
        }
        {
            const auto* s = qx::sql::findStatement("silo.consulta");
            if (!s) throw std::runtime_error("silo.consulta is not in the catalogue");
            auto t0 = Clock::now();
            long rows = run(db.db, std::string(s->sql), {});
            std::printf("silo-query %.1f %ld rows\n", msSince(t0), rows);
        }
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("RSS %ld\n", ru.ru_maxrss);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qxsqlbench: %s\n", e.what());
        return 1;
    }
}
