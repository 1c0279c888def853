/*
 * Writes a set of DBF tables into a given directory through the xbase table engine. It also opens
 * an in-memory SQLite connection with the bridge attached over that directory, and runs statements
 * whose results come back as text rows. makeCompany fills each table from fixed rows, flags some
 * rows deleted after they are posted, and then builds the tags. bridgeOptions lists PESAGEM's
 * three separate index files, so the bridge can open the tags makeCompany writes there. Connection
 * owns both handles and releases the bridge before the database. query turns any failure into a
 * single error row.
 */
#pragma once
// A small company directory for the SQL tests, written with the table engine
// in the layouts of the table list (data/sql/layouts.hpp):
// tickets with their three index files, clients with right-aligned codes,
// items, silo balances; some deleted rows and empty dates.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/sql/layouts.hpp"
#include "sqlbridge/bridge.hpp"
#include "xbase/table.hpp"

namespace fixture {

namespace fs = std::filesystem;

// useIndexes lets the same directory be read with tag use on or off. The three file names are the
// ones makeCompany gives PESAGEM's tags. The CLIENTES and ITEM tags are created with an empty file
// name and are not listed here.
inline sqlbridge::Options bridgeOptions(bool useIndexes) {
    sqlbridge::Options o;
    o.useIndexes = useIndexes;
    o.extraIndexes["PESAGEM"] = {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"};
    return o;
}

// One PESAGEM row for makeCompany. cli keeps the client code with its blanks exactly as stored, so
// '   12', '  123' and '1234 ' match only the CLIENTES rows the tests expect.
struct Ticket {
    const char* codigo;
    const char* data;  // ISO or "" for empty
    const char* placa;
    const char* cli;
    const char* prod;
    double liquido;
    // Set for 000005 only, so plate ABC1D23 has three rows in the file but two visible ones.
    bool deleted;
};

inline const std::vector<Ticket>& tickets() {
    // A function-local static built on the first call, so the returned reference stays valid for
    // the whole run. 000004 has no date and 000005 is flagged deleted; the SQL cases count on
    // both.
    static const std::vector<Ticket> t = {
        {"000001", "2024-02-01", "ABC1D23", "   12", "00001", 1000, false},
        {"000002", "2024-02-05", "XYZ9A01", "   12", "00002", 2500, false},
        {"000003", "2024-02-05", "ABC1D23", "  123", "00001", 1750, false},
        {"000004", "", "QWE4R56", "   12", "00001", 300, false},
        {"000005", "2024-03-05", "ABC1D23", "  123", "00002", 4000, true},
        {"000006", "2024-03-06", "JKL2M34", "1234 ", "00001", 900, false},
        {"000007", "2024-03-05", "XYZ9A01", "   12", "00002", 1200, false},
    };
    return t;
}

inline void makeCompany(const fs::path& dir) {
    using namespace xbase;
    // The caller clears the directory beforehand, as companyDir and each write test do with
    // remove_all. Each table is written inside its own block, so its handle goes out of scope
    // before the next table is created.
    fs::create_directories(dir);
    {
        auto t = Table::create((dir / "PESAGEM.dbf").string(), qx::sql::fieldsOf("PESAGEM"));
        for (const Ticket& k : tickets()) {
            t->append();
            t->put("CODIGO", Value(std::string(k.codigo)));
            t->put("PESO_LIQUI", Value(k.liquido));
            Date d;
            // An empty string never reaches fromIso, and a string fromIso rejects is skipped too.
            // Either way DATA is left unset, which SQL reads back as NULL.
            if (*k.data && Date::fromIso(k.data, d)) t->put("DATA", Value(d));
            t->put("PLACA", Value(std::string(k.placa)));
            t->put("COD_PROD", Value(std::string(k.prod)));
            t->put("COD_CLI", Value(std::string(k.cli)));
            t->put("STATUS", Value(std::string("A")));
            t->post();
            // The flag is set after post, so the row is stored with all its values and then
            // marked.
            if (k.deleted) t->deleteRecord();
        }
        // Tags are built only after every row is in. Keys are: CODIGO; the date as DTOS text
        // followed by the code; and the plate, code and date.
        t->createTag({"PECODPES", "CODIGO", "", false, false, (dir / "PECODPES.cdx").string()});
        t->createTag({"PEDATPES", "DTOS(DATA)+CODIGO", "", false, false, (dir / "PEDATPES.cdx").string()});
        t->createTag(
            {"PEPLAPES", "PLACA+CODIGO+DTOS(DATA)", "", false, false, (dir / "PEPLAPES.cdx").string()});
    }
    {
        auto t = Table::create((dir / "CLIENTES.DBF").string(), qx::sql::fieldsOf("CLIENTES"));
        // The codes are right-aligned in the field, and '1234 ' has a trailing blank. The
        // leading-blank and trailing-blank cases in test_bridge.cpp depend on these exact strings.
        const char* rows[][3] = {{"   12", "Calcário São João", "A"},
                                 {"  123", "Mineração Açaí", "A"},
                                 {"1234 ", "Transportes Ômega", "I"}};
        for (auto& r : rows) {
            t->append();
            t->putText("CODIGO_CLI", r[0]);
            t->putText("NOME_CLI", r[1]);
            t->putText("STATUS_CLI", r[2]);
            t->post();
        }
        t->createTag({"INDCODCL", "CODIGO_CLI", "", false, false, ""});
        t->createTag({"INDNOMCL", "NOME_CLI", "", false, false, ""});
    }
    {
        auto t = Table::create((dir / "ITEM.DBF").string(), qx::sql::fieldsOf("ITEM"));
        const char* rows[][2] = {{"00001", "Cal virgem"}, {"00002", "Calcário moído"}};
        // Raised by 100 after each post, so 00001 sells at 150.5 and 00002 at 250.5.
        double price = 150.5;
        for (auto& r : rows) {
            t->append();
            t->putText("CODITEM", r[0]);
            t->putText("DESCRICAO", r[1]);
            t->put("VENDANORM", Value(price));
            t->post();
            price += 100;
        }
        t->createTag({"CODITEM", "CODITEM", "", false, false, ""});
    }
    {
        auto t = Table::create((dir / "SILOTSAL.DBF").string(), qx::sql::fieldsOf("SILOTSAL"));
        // Three silos of lot 000042, each with a balance of 100000.0. RESERVADO is true only for
        // silo 3, which is why logical_true counts one row.
        for (int silo = 1; silo <= 3; ++silo) {
            t->append();
            t->put("LOTE", Value(std::string("000042")));
            t->put("SILO", Value(silo));
            t->put("SALDO_ATU", Value(100000.0));
            t->put("LIBERADO", Value(true));
            t->put("RESERVADO", Value(silo == 3));
            t->post();
        }
    }
}

// An in-memory SQLite connection with the bridge attached.
struct Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<sqlbridge::Bridge> bridge;
    Connection(const fs::path& dir, bool useIndexes) {
        sqlite3_open(":memory:", &db);
        std::string error;
        // The tests treat an empty bridge as a failed attach. The error text goes no further than
        // this constructor.
        bridge = sqlbridge::Bridge::attach(db, dir.string(), bridgeOptions(useIndexes), &error);
    }
    ~Connection() {
        // The bridge was attached to db, so it is released while the handle is still open.
        bridge.reset();
        sqlite3_close(db);
    }
};

// Runs a statement with named text/integer parameters; rows as tab-joined
// text lines, or "ERROR: message".
inline std::vector<std::string> query(sqlite3* db, const std::string& sql,
                                      const std::vector<std::pair<std::string, std::string>>& params = {}) {
    // Every value is bound as text with SQLITE_TRANSIENT, so SQLite keeps its own copy. A name
    // that does not appear in the statement gets index 0, the bind is refused, and that parameter
    // stays NULL.
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    // On a failed prepare st stays null, so there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return {"ERROR: " + std::string(sqlite3_errmsg(db))};
    for (const auto& [name, value] : params)
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name.c_str()), value.c_str(), -1,
                          SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string line;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            if (i) line += "\t";
            const unsigned char* t = sqlite3_column_text(st, i);
            // A NULL cell gives a null pointer and is written as the text NULL, as the types
            // test's expected rows show.
            line += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        rows.push_back(line);
    }
    // Rows gathered before the failure are dropped. An interrupted read therefore yields only
    // "ERROR: interrupted".
    if (rc != SQLITE_DONE) rows = {"ERROR: " + std::string(sqlite3_errmsg(db))};
    // Reached on both the normal path and the error path.
    sqlite3_finalize(st);
    return rows;
}

}  // namespace fixture
