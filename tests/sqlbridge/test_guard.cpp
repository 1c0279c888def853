// A bridge connection reaches only the data directory's tables: statements
// that would open or write any other file are refused, and so is a text
// holding more than one statement.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.hpp"
#include "sqlbridge/guard.hpp"

namespace fs = std::filesystem;

namespace {

struct GuardCase {
    const char* name;
    std::string sql;    // $OUT stands for a folder outside the data directory
    const char* error;  // start of the message, or "" when the statement runs
};

std::ostream& operator<<(std::ostream& os, const GuardCase& c) { return os << c.name; }

const char* const kRefused = "refused: statements here only read and write the data directory's tables";

const GuardCase kGuardCases[] = {
    {"attach", "ATTACH DATABASE '$OUT/x.db' AS x", kRefused},
    {"vacuum_into", "VACUUM INTO '$OUT/v.db'", kRefused},
    {"vacuum", "VACUUM", kRefused},
    {"vtab_elsewhere", "CREATE VIRTUAL TABLE temp.t USING xbase('$OUT/X.dbf')", kRefused},
    {"vtab_other_module", "CREATE VIRTUAL TABLE temp.t USING fts5(a)", kRefused},
    {"temp_table", "CREATE TEMP TABLE t(x)", kRefused},
    {"table", "CREATE TABLE t AS SELECT * FROM PESAGEM", kRefused},
    {"temp_view", "CREATE TEMP VIEW v AS SELECT 1", kRefused},
    {"temp_trigger", "CREATE TEMP TRIGGER tr AFTER INSERT ON PESAGEM BEGIN SELECT 1; END", "cannot create"},
    {"load_extension", "SELECT load_extension('$OUT/x.so')", kRefused},
    {"pragma_setting", "PRAGMA temp_store_directory = '$OUT'", kRefused},
    {"pragma_journal", "PRAGMA journal_mode = WAL", kRefused},
    {"two_statements", "SELECT 1; DELETE FROM PESAGEM",
     "only one statement at a time: the text goes on after the first statement"},
    {"trailing_semicolon", "SELECT COUNT(*) FROM PESAGEM;  -- all tickets\n", ""},
    {"describe_table", "PRAGMA table_info(PESAGEM)", ""},
};

class Guarded : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guarded, OnlyTheDataDirectorysTables) {
    const GuardCase& c = GetParam();
    fs::path root = fs::temp_directory_path() / ("sqlbridge-guard-" + std::to_string(getpid()));
    fs::remove_all(root);
    fixture::makeCompany(root / "data");
    fs::create_directories(root / "out");
    std::string sql = c.sql;
    for (size_t at; (at = sql.find("$OUT")) != std::string::npos;)
        sql.replace(at, 4, (root / "out").string());
    {
        fixture::Connection conn(root / "data", true);
        ASSERT_TRUE(conn.bridge);
        sqlite3_stmt* st = nullptr;
        std::string error;
        // Some statements are refused when prepared, others when they run.
        int rc = sqlbridge::prepareOne(conn.db, sql, &st, &error);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) error = sqlbridge::errorText(conn.db);
        }
        sqlite3_finalize(st);
        if (*c.error)
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        else
            EXPECT_EQ(rc, SQLITE_ROW) << error;
        // Nothing of the statement ran: the tickets are all there.
        EXPECT_EQ(fixture::query(conn.db, "SELECT COUNT(*) FROM PESAGEM"), std::vector<std::string>{"6"});
    }
    EXPECT_TRUE(fs::is_empty(root / "out"));
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Bridge, Guarded, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
