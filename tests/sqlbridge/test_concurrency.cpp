// Two stations change one silo balance through SQL at once; a statement reads
// a table that another process keeps appending to.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.hpp"

namespace fs = std::filesystem;
using fixture::query;

namespace {

// Each tag gets its own folder under the temp directory, suffixed with this process's pid, and any
// leftover from an earlier run is wiped before the fixture company is written. Forked children
// inherit the returned path.
fs::path freshCompany(const char* tag) {
    fs::path d =
        fs::temp_directory_path() / (std::string("sqlbridge-") + tag + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fixture::makeCompany(d);
    return d;
}

// Body of one child process: it opens its own SQL connection and subtracts 1.5 from silo 1 of lot
// 000042, `times` times. An UPDATE yields no rows, so any row that comes back is taken as an
// error, printed and reported as exit code 1. Exit code 2 means the bridge did not come up.
int decrementMany(const fs::path& dir, int times) {
    fixture::Connection conn(dir, true);
    if (!conn.bridge) return 2;
    for (int i = 0; i < times; ++i) {
        auto rows =
            query(conn.db, "UPDATE SILOTSAL SET SALDO_ATU = SALDO_ATU - :net WHERE LOTE = :lote AND SILO = 1",
                  {{":net", "1.5"}, {":lote", "000042"}});
        if (!rows.empty()) {
            std::fprintf(stderr, "%s\n", rows[0].c_str());
            return 1;
        }
    }
    return 0;
}

// Two processes run the same relative update concurrently. Together they remove 2 × 1000 × 1.5 =
// 3000, so silo 1 must read 97000.0, and silo 2, which neither touches, must keep its value.
TEST(BridgeConcurrency, RelativeUpdatesFromTwoProcessesLoseNothing) {
    fs::path dir = freshCompany("relupd");
    pid_t kids[2];
    for (pid_t& k : kids) {
        k = fork();
        ASSERT_GE(k, 0);
        // _exit ends the child without running the test framework's or the static objects' exit
        // handlers copied from the parent.
        if (k == 0) _exit(decrementMany(dir, 1000));
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        // A child killed by a signal fails here before its exit code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    fixture::Connection conn(dir, true);
    EXPECT_EQ(query(conn.db, "SELECT SALDO_ATU FROM SILOTSAL WHERE SILO = 1"),
              std::vector<std::string>{"97000.0"});
    EXPECT_EQ(query(conn.db, "SELECT SALDO_ATU FROM SILOTSAL WHERE SILO = 2"),
              std::vector<std::string>{"100000.0"});
    fs::remove_all(dir);
}

// A child appends 3000 tickets through the table engine while this process repeats aggregate
// queries 200 times, so statements run against a file that grows underneath them.
TEST(BridgeConcurrency, ReadWhileAnotherProcessAppendsSeesWholeRecords) {
    fs::path dir = freshCompany("append");
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
        try {
            xbase::OpenOptions oo;
            oo.mode = xbase::OpenMode::Shared;
            oo.indexes = {(dir / "PECODPES.cdx").string(), (dir / "PEDATPES.cdx").string(),
                          (dir / "PEPLAPES.cdx").string()};
            auto t = xbase::Table::open((dir / "PESAGEM.dbf").string(), oo);
            for (int i = 0; i < 3000; ++i) {
                char code[8];
                // Codes run from 100000 to 102999, six digits each, so as text they are all >=
                // '100000' and the WHERE clause isolates the appended records.
                std::snprintf(code, sizeof code, "%06d", 100000 + i);
                t->append();
                t->put("CODIGO", xbase::Value(std::string(code)));
                t->put("PESO_LIQUI", xbase::Value(10.0));
                t->put("PLACA", xbase::Value(std::string("APP0A00")));
                t->put("DATA", xbase::Value(xbase::Date::fromYmd(2024, 5, 1)));
                t->post();
                t->unlockAll();
            }
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    fixture::Connection conn(dir, true);
    long last = 0;
    for (int round = 0; round < 200; ++round) {
        // Every appended record is whole: its weight and plate read back.
        auto rows = query(conn.db,
                          "SELECT COUNT(*), SUM(PESO_LIQUI), SUM(PLACA = 'APP0A00') FROM PESAGEM "
                          "WHERE CODIGO >= '100000'");
        ASSERT_EQ(rows.size(), 1u) << rows[0];
        long n = 0, sum = 0, plates = 0;
        // With no matching rows the sums are SQL NULL, so only the count is required to parse.
        ASSERT_EQ(std::sscanf(rows[0].c_str(), "%ld\t%ld\t%ld", &n, &sum, &plates) >= 1, true) << rows[0];
        if (n > 0) {
            // Each appended record weighs 10, so a record whose weight or plate is not yet written
            // shows up as a shortfall: 250 records must give a sum of 2500 and 250 plates.
            EXPECT_EQ(sum, 10 * n) << rows[0];
            EXPECT_EQ(plates, n) << rows[0];
        }
        // The count must never go down from one round to the next.
        EXPECT_GE(n, last);
        last = n;
        // This scan has no code filter, so a record that has its weight but not its plate would
        // show up here.
        auto scan =
            query(conn.db, "SELECT COUNT(*) FROM PESAGEM WHERE PESO_LIQUI = 10 AND PLACA <> 'APP0A00'");
        EXPECT_EQ(scan, std::vector<std::string>{"0"});
    }
    int status = 0;
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Once the child has exited cleanly, all 3000 appended tickets must be visible.
    EXPECT_EQ(query(conn.db, "SELECT COUNT(*) FROM PESAGEM WHERE CODIGO >= '100000'"),
              std::vector<std::string>{"3000"});
    fs::remove_all(dir);
}

}  // namespace
