/*
 * Builds a plain SQLite copy of the data directory's tables by reading them back through a bridge
 * connection. exportNative writes into a .partial file with journaling off and inside one
 * transaction. It copies each .dbf found in dataDir through copyTable, adds one index per tag from
 * kIndexes, commits and runs ANALYZE. Only then does it rename the file into place, so an
 * interrupted export leaves no file under the final name. copyTable needs db to expose each table
 * as temp.NAME.
 */
#include "native.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "sqlbridge/bridge.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace sqlbench {

namespace {

struct IndexDef {
    const char* table;
    const char* name;
    const char* columns;
};

// The tags of the generated company, as SQLite indexes.
const IndexDef kIndexes[] = {
    {"PESAGEM", "PECODPES", "CODIGO"},
    {"PESAGEM", "PEDATPES", "DATA, CODIGO"},
    {"PESAGEM", "PEPLAPES", "PLACA, CODIGO, DATA"},
    {"CLIENTES", "INDCODCL", "CODIGO_CLI"},
    {"ITEM", "CODITEM", "CODITEM"},
    {"FORNECED", "LFCODFOR", "CODIGO_FOR"},
};

void exec(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string text = msg ? msg : "unknown error";
        sqlite3_free(msg);
        throw std::runtime_error(sql + ": " + text);
    }
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    }
    // Finalizes on every exit path, including the throws in copyTable.
    ~Statement() { sqlite3_finalize(st); }
};

void copyTable(sqlite3* from, sqlite3* to, const std::string& name, const fs::path& file) {
    xbase::OpenOptions oo;
    oo.mode = xbase::OpenMode::ReadOnly;
    // The xbase table is opened read-only and only for its field list, from which the column
    // declarations come; it is closed before any rows are read.
    oo.openStructural = false;
    auto table = xbase::Table::open(file.string(), oo);
    std::string create = "CREATE TABLE " + name + " (", insert = "INSERT INTO " + name + " VALUES (";
    const auto& fields = table->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        create += (i ? ", " : "") + sqlbridge::columnDeclaration(fields[i]);
        insert += i ? ", ?" : "?";
    }
    table.reset();
    exec(to, create + ")");
    Statement read(from, "SELECT * FROM temp." + name), write(to, insert + ")");
    int rc;
    while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(read.st); ++i)
            sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
        if (sqlite3_step(write.st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(to));
        sqlite3_reset(write.st);
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(name + ": " + sqlite3_errmsg(from));
}

}  // namespace

void exportNative(sqlite3* db, const fs::path& dataDir, const fs::path& path) {
    fs::path partial = path.string() + ".partial";
    // A partial file left by an interrupted run is removed first.
    fs::remove(partial);
    sqlite3* out = nullptr;
    if (sqlite3_open(partial.c_str(), &out) != SQLITE_OK)
        throw std::runtime_error("cannot create " + partial.string());
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close(db); }
    } closer{out};
    sqlbridge::registerCollation(out);
    exec(out, "PRAGMA journal_mode = OFF; BEGIN");
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        std::string file = entry.path().filename().string(), upper;
        for (char c : file) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Names are upper-cased, so pesagem.dbf and PESAGEM.DBF both give the table PESAGEM; a
        // bare ".DBF" is skipped.
        if (upper.size() < 5 || upper.substr(upper.size() - 4) != ".DBF") continue;
        copyTable(db, out, upper.substr(0, upper.size() - 4), entry.path());
    }
    for (const IndexDef& ix : kIndexes)
        exec(out, std::string("CREATE INDEX ") + ix.name + " ON " + ix.table + " (" + ix.columns + ")");
    exec(out, "COMMIT; ANALYZE");
    sqlite3_close(out);
    closer.db = nullptr;
    fs::rename(partial, path);
}

}  // namespace sqlbench
