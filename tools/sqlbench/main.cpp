// qxsqlbench: SQL over a company with 1,000,000 tickets, 50,000 clients and
// 10,000 items, through the bridge and on plain SQLite tables holding the
// same rows. Prints one line per measurement (milliseconds), a ratio line
// per statement and the bridge's peak memory.
//
//   qxsqlbench [DIR [TICKETS]]
//
// DIR keeps the generated company and its SQLite copy between runs. With
// QXSQLBENCH_ONLY=NAME only that statement runs, through the bridge alone.
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "company.hpp"
#include "data/sql/builders.hpp"
#include "data/sql/statements.hpp"
#include "native.hpp"
#include "sqlbridge/bridge.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;
using namespace xbase;
using Clock = std::chrono::steady_clock;

namespace {

// Milliseconds since t0 on the steady clock, as a fraction.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using Params = std::vector<std::pair<std::string, std::string>>;

// The rows of a statement as a count and an order-free digest of their text.
struct Outcome {
    long rows = 0;
    // Sum of rowHash over all rows; addition does not depend on order, so two sides returning the
    // same rows in different orders get the same digest.
    uint64_t digest = 0;
    bool operator==(const Outcome& o) const { return rows == o.rows && digest == o.digest; }
};

// Hashes the text of every column byte by byte with xor and multiply. A NULL column hashes as a
// fixed marker text, and a separator byte after each column keeps "AB","C" apart from "A","BC".
uint64_t rowHash(sqlite3_stmt* st) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        for (const unsigned char* p = t ? t : reinterpret_cast<const unsigned char*>("\x01NULL"); *p; ++p)
            h = (h ^ *p) * 1099511628211ull;
        h = (h ^ 0x1F) * 1099511628211ull;
    }
    return h;
}

// Throws with the statement text and SQLite's message when preparation fails; the caller owns and
// finalizes the returned statement.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    return st;
}

// Steps a prepared statement to its end, adding its rows to out.
void drain(sqlite3* db, sqlite3_stmt* st, Outcome& out) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++out.rows;
        out.digest += rowHash(st);
    }
    // A step that ends in neither ROW nor DONE throws, leaving finalization to the caller.
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    // Resetting leaves the statement ready to be bound and stepped again, which pointLookups
    // relies on.
    sqlite3_reset(st);
}

Outcome run(sqlite3* db, const std::string& sql, const Params& params) {
    sqlite3_stmt* st = prepare(db, sql);
    // Each parameter name is bound with a leading colon, so A binds :A; SQLITE_TRANSIENT makes
    // SQLite copy the text.
    for (const auto& [name, value] : params)
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, (":" + name).c_str()), value.c_str(), -1,
                          SQLITE_TRANSIENT);
    Outcome out;
    try {
        drain(db, st, out);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
    return out;
}

// 1,000 look-ups of random ticket codes through one prepared statement.
Outcome pointLookups(sqlite3* db, int64_t tickets) {
    sqlite3_stmt* st = prepare(db, "SELECT * FROM PESAGEM WHERE CODIGO = :C");
    int64_t s = 99;  // Park–Miller, as the engine benchmark draws
    Outcome out;
    for (int i = 0; i < 1000; ++i) {
        s = (16807 * s) % 2147483647;
        // Same draw as Random::range in company.cpp, giving a record number 1..tickets, and the
        // same six-digit code format as makeTickets, so every look-up names a generated ticket.
        auto k = static_cast<long long>(std::floor((s - 1) / 2147483646.0 * tickets)) + 1;
        char code[16];
        std::snprintf(code, sizeof code, "%06lld", k % 1000000);
        sqlite3_bind_text(st, 1, code, -1, SQLITE_TRANSIENT);
        // Rows and digests of all 1,000 look-ups add up into one Outcome.
        drain(db, st, out);
    }
    sqlite3_finalize(st);
    return out;
}

struct Bench {
    Bench(const char* n, std::function<Outcome(sqlite3*)> b) : name(n), body(std::move(b)) {}
    const char* name;
    std::function<Outcome(sqlite3*)> body;
    // Starts high so the first round always replaces it; each side keeps its fastest round.
    double best[2] = {1e30, 1e30};  // bridge, native
    // Overwritten each round, so the comparison in main uses each side's last round.
    Outcome outcome[2];
};

void measure(Bench& b, sqlite3* db, int side) {
    auto t0 = Clock::now();
    // The timing covers the whole body, including preparing and finalizing its statements.
    b.outcome[side] = b.body(db);
    b.best[side] = std::min(b.best[side], msSince(t0));
}

sqlite3* openBridge(const fs::path& dir, std::unique_ptr<sqlbridge::Bridge>& bridge) {
    sqlite3* db = nullptr;
    // The bridge attaches the data directory's tables to this in-memory connection; the three
    // ticket tag files written by makeTickets are listed as extra indexes of PESAGEM.
    sqlite3_open(":memory:", &db);
    sqlbridge::Options o;
    o.extraIndexes["PESAGEM"] = {"PECODPES.cdx", "PEDATPES.cdx", "PEPLAPES.cdx"};
    std::string error;
    bridge = sqlbridge::Bridge::attach(db, dir.string(), o, &error);
    // Throws with the text the bridge reported when it cannot attach.
    if (!bridge) throw std::runtime_error(error);
    return db;
}

// Exports the company in a child process, so that this one's peak memory
// stays the bridge's.
void makeNative(const fs::path& dir, const fs::path& file) {
    auto t0 = Clock::now();
    pid_t kid = fork();
    if (kid < 0) throw std::runtime_error("fork failed");
    // The child opens its own bridge and writes the SQLite copy; _exit keeps it from running the
    // exit handlers and destructors it shares with the parent.
    if (kid == 0) {
        try {
            std::unique_ptr<sqlbridge::Bridge> bridge;
            sqlite3* db = openBridge(dir, bridge);
            sqlbench::exportNative(db, dir, file);
            bridge.reset();
            sqlite3_close(db);
            _exit(0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qxsqlbench: %s\n", e.what());
            _exit(1);
        }
    }
    int status = 0;
    waitpid(kid, &status, 0);
    // Any abnormal or non-zero exit of the child throws; peakKb asks for RUSAGE_SELF, so the
    // child's export memory stays out of RSS-bridge.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("export to SQLite failed");
    // The printed time includes forking and waiting.
    std::printf("native-export %.0f\n", msSince(t0));
}

// The engine's own scoped scan of the 30 days, as a reference.
void engineRange(const fs::path& dir) {
    double best = 1e30, sum = 0;
    long count = 0;
    for (int round = 0; round < 5; ++round) {
        OpenOptions oo;
        oo.mode = OpenMode::Exclusive;
        oo.indexes = {(dir / "PEDATPES.cdx").string()};
        auto t = Table::open((dir / "PESAGEM.dbf").string(), oo);
        t->setOrder("PEDATPES");
        // The timer starts after opening and choosing the order, so only the scoped scan is timed.
        auto t0 = Clock::now();
        // Scope keys are DTOS text, matching the PEDATPES expression DTOS(DATA)+CODIGO, and cover
        // the same 30 days that range30 asks for in SQL.
        t->setScope(Value(std::string("20240205")), Value(std::string("20240305")));
        count = 0;
        sum = 0;
        int liq = t->fieldIndex("PESO_LIQUI");
        // count rises in the loop step after each skip, so it ends equal to the records visited:
        // with two records it is 1 after the first skip and 2 when the second skip fails.
        for (bool ok = t->goTop(); ok; ok = t->skip(1), ++count) sum += t->get(liq).num();
        best = std::min(best, msSince(t0));
    }
    // Prints the best time of five rounds with the last round's count and net sum, to check
    // against range30.
    std::printf("engine-range %.1f %ld %.0f\n", best, count, sum);
}

long peakKb() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is the process's peak resident size, in kilobytes on Linux.
    return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qxsqlbench";
        // The ticket count only matters when the company is generated; an existing PESAGEM.dbf is
        // reused with whatever count it holds.
        int64_t n = argc > 2 ? std::stoll(argv[2]) : 1000000;
        if (!fs::exists(dir / "PESAGEM.dbf")) {
            auto t0 = Clock::now();
            sqlbench::makeCompany(dir, n);
            std::printf("setup %.0f\n", msSince(t0));
            malloc_trim(0);
        }
        fs::path nativeFile = dir / "native.sqlite";
        // The SQLite copy is made once and reused, so deleting native.sqlite forces a new export.
        if (!fs::exists(nativeFile)) makeNative(dir, nativeFile);
        if (!std::getenv("QXSQLBENCH_ONLY")) engineRange(dir);

        // The lambdas below capture monthly and silo by reference, so both must outlive benches.
        const auto monthly = qx::sql::montaMovMensal(qx::sql::MovimentoPor::Cliente, false, false, false);
        const auto* silo = qx::sql::findStatement("silo.consulta");
        if (!silo) throw std::runtime_error("silo.consulta is not in the catalogue");
        Bench benches[] = {
            {"range30",
             [](sqlite3* db) {
                 // The same 30-day window that engineRange scans through the date tag.
                 return run(db, "SELECT COUNT(*), SUM(PESO_LIQUI) FROM PESAGEM WHERE DATA BETWEEN :A AND :B",
                            {{"A", "2024-02-05"}, {"B", "2024-03-05"}});
             }},
            {"point1000", [n](sqlite3* db) { return pointLookups(db, n); }},
            {"monthly-clients",
             [&](sqlite3* db) {
                 return run(db, monthly.sql, {{"DATAINI", "2024-02-01"}, {"DATAFIM", "2024-02-29"}});
             }},
            {"silo-query", [&](sqlite3* db) { return run(db, std::string(silo->sql), {}); }},
        };

        std::unique_ptr<sqlbridge::Bridge> bridge;
        sqlite3* db = openBridge(dir, bridge);
        // For profiling: one statement through the bridge, nothing else.
        if (const char* only = std::getenv("QXSQLBENCH_ONLY")) {
            // plan prints the detail column of SQLite's query plan for the monthly statement; no
            // bench is named plan, so nothing is timed after it.
            if (std::string(only) == "plan") {
                sqlite3_stmt* st = prepare(db, "EXPLAIN QUERY PLAN " + monthly.sql);
                while (sqlite3_step(st) == SQLITE_ROW)
                    std::printf("plan %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
                sqlite3_finalize(st);
            }
            for (Bench& b : benches)
                if (std::string(only) == b.name) {
                    // Only the bridge side runs, for five rounds, and its best time is printed.
                    for (int round = 0; round < 5; ++round) measure(b, db, 0);
                    std::printf("bridge %s %.2f %ld rows\n", b.name, b.best[0], b.outcome[0].rows);
                }
            return 0;
        }
        // One pass through the bridge alone gives its peak memory; then each
        // statement's rounds alternate between the two sides, so that other
        // load on the machine weighs on both alike.
        for (Bench& b : benches) measure(b, db, 0);
        // Taken after one pass of every statement through the bridge and before the native file is
        // opened.
        long bridgePeak = peakKb();
        sqlite3* native = nullptr;
        if (sqlite3_open_v2(nativeFile.c_str(), &native, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + nativeFile.string());
        // The export registered the same collation on its output file, so the native tables are
        // queried with it too.
        sqlbridge::registerCollation(native);
        for (Bench& b : benches)
            for (int round = 0; round < 5; ++round) {
                // Native runs first in each round, then the bridge; the bridge's best also counts
                // its earlier single pass.
                measure(b, native, 1);
                measure(b, db, 0);
            }
        sqlite3_close(native);
        bridge.reset();
        sqlite3_close(db);

        bool equal = true;
        for (const Bench& b : benches) {
            // Both sides' last rounds must match in row count and digest.
            bool same = b.outcome[0] == b.outcome[1];
            equal &= same;
            std::printf("rows %s %ld %s\n", b.name, b.outcome[0].rows, same ? "equal" : "DIFFERENT");
            // The third number is bridge time over native time; above 1 the bridge is slower.
            std::printf("ratio %s %.2f %.2f %.2f\n", b.name, b.best[0], b.best[1], b.best[0] / b.best[1]);
        }
        std::printf("RSS-bridge %ld\n", bridgePeak);
        // Exit code 2 marks differing rows; 1 marks any thrown error.
        return equal ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qxsqlbench: %s\n", e.what());
        return 1;
    }
}
