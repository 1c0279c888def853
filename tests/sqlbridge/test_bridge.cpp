// SQL over the company tables: selections, xBase comparison rules, index use,
// writes and bad input. Every selection runs with index use on and off.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixture.hpp"

namespace fs = std::filesystem;
using fixture::query;

namespace {

fs::path companyDir() {
    // Built once per process, on first use. The pid in the name keeps concurrent runs of the test
    // program apart, and remove_all clears anything left under the same name.
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sqlbridge-company-" + std::to_string(getpid()));
        fs::remove_all(d);
        fixture::makeCompany(d);
        return d;
    }();
    return dir;
}

// Removes the shared company when the test program ends.
class CompanyCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        // Rebuilds the path instead of calling companyDir, because calling it would write the
        // company even when no test used it.
        fs::remove_all(fs::temp_directory_path() / ("sqlbridge-company-" + std::to_string(getpid())));
    }
};
// Registered during static initialization. Google Test takes ownership of the environment and
// calls TearDown after all tests.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new CompanyCleanup);

// params names carry their colon, such as ":c", because query looks them up with
// sqlite3_bind_parameter_index. rows holds the expected text lines: empty when nothing matches, or
// a single "ERROR: ..." line.
struct Case {
    const char* name;
    const char* sql;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::string> rows;
};

// Lets Google Test print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Worked expectations. date_open_range gives 3: tickets 000001 to 000003; 000004 has a NULL date
// and 000005 is deleted. grouped_movement gives '   12' as 1000+2500+1200=4700 over 3 dated rows;
// 000004 is dropped by IS NOT NULL. '1234 ' comes back as 1234, without its trailing blank.
// date_range leaves out the deleted 000005. join_clients_items sends 000006 to client '1234 ' and
// item 00001. quote_in_parameter binds the quote as plain text, so no plate matches.
const Case kCases[] = {
    {"point_lookup",
     "SELECT CODIGO, PESO_LIQUI FROM PESAGEM WHERE CODIGO = :c",
     {{":c", "000003"}},
     {"000003\t1750"}},
    {"lower_case_table_name", "select codigo from pesagem where codigo = '000001'", {}, {"000001"}},
    {"trailing_blanks_ignored", "SELECT CODIGO FROM PESAGEM WHERE CODIGO = '000002   '", {}, {"000002"}},
    {"leading_blanks_kept",
     "SELECT NOME_CLI FROM CLIENTES WHERE CODIGO_CLI = '   12'",
     {},
     {"Calcário São João"}},
    {"leading_blanks_differ", "SELECT NOME_CLI FROM CLIENTES WHERE CODIGO_CLI = '12'", {}, {}},
    {"code_with_trailing_blank",
     "SELECT NOME_CLI FROM CLIENTES WHERE CODIGO_CLI = '1234'",
     {},
     {"Transportes Ômega"}},
    {"deleted_rows_hidden",
     "SELECT CODIGO FROM PESAGEM WHERE PLACA = 'ABC1D23' ORDER BY CODIGO",
     {},
     {"000001", "000003"}},
    {"empty_date_is_null", "SELECT CODIGO FROM PESAGEM WHERE DATA IS NULL", {}, {"000004"}},
    {"date_range",
     "SELECT CODIGO, DATA FROM PESAGEM WHERE DATA BETWEEN :ini AND :fim ORDER BY DATA, CODIGO",
     {{":ini", "2024-02-05"}, {":fim", "2024-03-05"}},
     {"000002\t2024-02-05", "000003\t2024-02-05", "000007\t2024-03-05"}},
    {"date_open_range", "SELECT COUNT(*) FROM PESAGEM WHERE DATA < '2024-03-01'", {}, {"3"}},
    {"plate_prefix_range",
     "SELECT CODIGO FROM PESAGEM WHERE PLACA >= 'X' AND PLACA < 'Y' ORDER BY CODIGO",
     {},
     {"000002", "000007"}},
    {"order_by_tag",
     "SELECT CODIGO FROM PESAGEM ORDER BY CODIGO LIMIT 3",
     {},
     {"000001", "000002", "000003"}},
    {"order_by_plate",
     "SELECT PLACA, CODIGO FROM PESAGEM ORDER BY PLACA, CODIGO",
     {},
     {"ABC1D23\t000001", "ABC1D23\t000003", "JKL2M34\t000006", "QWE4R56\t000004", "XYZ9A01\t000002",
      "XYZ9A01\t000007"}},
    {"join_clients_items",
     "SELECT P.CODIGO, C.NOME_CLI, I.DESCRICAO FROM PESAGEM P JOIN CLIENTES C ON C.CODIGO_CLI = P.COD_CLI "
     "JOIN ITEM I ON I.CODITEM = P.COD_PROD WHERE P.DATA >= :ini ORDER BY P.CODIGO",
     {{":ini", "2024-03-01"}},
     {"000006\tTransportes Ômega\tCal virgem", "000007\tCalcário São João\tCalcário moído"}},
    {"grouped_movement",
     "SELECT COD_CLI, SUM(PESO_LIQUI), COUNT(*) FROM PESAGEM WHERE DATA IS NOT NULL GROUP BY COD_CLI ORDER "
     "BY COD_CLI",
     {},
     {"   12\t4700\t3", "  123\t1750\t1", "1234\t900\t1"}},
    {"numbers_by_decimals",
     "SELECT SILO, SALDO_ATU, LIBERADO, RESERVADO FROM SILOTSAL WHERE SILO = 3",
     {},
     {"3\t100000.0\t1\t1"}},
    {"logical_true", "SELECT COUNT(*) FROM SILOTSAL WHERE RESERVADO = 1", {}, {"1"}},
    {"accent_text", "SELECT CODIGO_CLI FROM CLIENTES WHERE NOME_CLI LIKE 'Minera%'", {}, {"  123"}},
    {"missing_table", "SELECT * FROM NAOEXISTE", {}, {"ERROR: no such table: NAOEXISTE"}},
    {"missing_column", "SELECT NAOEXISTE FROM PESAGEM", {}, {"ERROR: no such column: NAOEXISTE"}},
    {"syntax_error", "SELEC * FROM PESAGEM", {}, {"ERROR: near \"SELEC\": syntax error"}},
    {"quote_in_parameter", "SELECT CODIGO FROM PESAGEM WHERE PLACA = :p", {{":p", "X' OR '1'='1"}}, {}},
};

class Statements : public ::testing::TestWithParam<Case> {};

// Each mode is checked against the same expected rows, so the indexed and unindexed paths must
// also agree with each other.
TEST_P(Statements, SameRowsWithAndWithoutIndexes) {
    const Case& c = GetParam();
    for (bool useIndexes : {true, false}) {
        // A fresh connection per mode, because useIndexes only takes effect at attach. Both
        // connections read the one shared directory.
        fixture::Connection conn(companyDir(), useIndexes);
        ASSERT_TRUE(conn.bridge);
        std::vector<std::string> got = query(conn.db, c.sql, c.params);
        EXPECT_EQ(got, c.rows) << (useIndexes ? "with" : "without") << " indexes";
    }
}

// Case names become test names, so each one has to be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Bridge, Statements, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plan SQLite reports for a statement, one detail per row.
std::string plan(sqlite3* db, const std::string& sql) {
    // The plan rows are the id, parent, notused and detail columns joined by tabs, so the searches
    // below look through whole lines.
    std::string out;
    for (const std::string& row : query(db, "EXPLAIN QUERY PLAN " + sql)) out += row + "\n";
    return out;
}

// indexed means the plan names a tag, not idxNum 0. sorted means SQLite adds a TEMP B-TREE to
// satisfy ORDER BY.
struct PlanCase {
    const char* sql;
    bool indexed;
    bool sorted;
};

// An ORDER BY on a tagged column expects no temporary sort, so the bridge's tag order has to be
// accepted as the result order. PESO_LIQUI has no tag, so its cases expect a scan and, for ORDER
// BY, a sort.
TEST(Bridge, ConditionsOnLeadingColumnsUseTheirTags) {
    fixture::Connection conn(companyDir(), true);
    const PlanCase cases[] = {
        {"SELECT * FROM PESAGEM WHERE CODIGO = '000001'", true, false},
        {"SELECT * FROM PESAGEM WHERE DATA BETWEEN '2024-02-01' AND '2024-02-28'", true, false},
        {"SELECT * FROM PESAGEM WHERE PLACA = 'ABC1D23'", true, false},
        {"SELECT * FROM PESAGEM ORDER BY CODIGO", true, false},
        {"SELECT * FROM PESAGEM WHERE CODIGO >= '000003' ORDER BY CODIGO", true, false},
        {"SELECT * FROM CLIENTES WHERE CODIGO_CLI = '   12'", true, false},
        {"SELECT * FROM PESAGEM WHERE PESO_LIQUI > 10", false, false},
        {"SELECT * FROM PESAGEM ORDER BY PESO_LIQUI", false, true},
    };
    for (const PlanCase& c : cases) {
        std::string p = plan(conn.db, c.sql);
        // idxNum 0 is a scan in file order; anything else names a tag.
        bool indexed = p.find("VIRTUAL TABLE INDEX 0:") == std::string::npos;
        EXPECT_EQ(indexed, c.indexed) << c.sql << "\n" << p;
        EXPECT_EQ(p.find("TEMP B-TREE") != std::string::npos, c.sorted) << c.sql << "\n" << p;
    }
    // With index use off, even an equality on CODIGO must plan idxNum 0.
    fixture::Connection off(companyDir(), false);
    EXPECT_NE(plan(off.db, "SELECT * FROM PESAGEM WHERE CODIGO = '1'").find("INDEX 0:"), std::string::npos);
}

TEST(Bridge, WritesKeepIndexesAndAreSeenByTheEngine) {
    // A private copy of the company, so the shared directory stays unchanged for the read-only
    // tests.
    fs::path dir = fs::temp_directory_path() / ("sqlbridge-write-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fixture::makeCompany(dir);
    {
        fixture::Connection conn(dir, true);
        // A successful write returns no rows, so an empty vector means it was accepted.
        EXPECT_EQ(query(conn.db,
                        "INSERT INTO PESAGEM (CODIGO, DATA, PLACA, PESO_LIQUI) VALUES ('000008', "
                        "'2024-04-01', 'NEW0A00', 77)"),
                  std::vector<std::string>{});
        EXPECT_EQ(query(conn.db, "UPDATE PESAGEM SET PLACA = 'CHG1B11' WHERE CODIGO = '000001'"),
                  std::vector<std::string>{});
        EXPECT_EQ(query(conn.db, "DELETE FROM PESAGEM WHERE CODIGO = '000002'"), std::vector<std::string>{});
        EXPECT_EQ(query(conn.db, "SELECT CODIGO FROM PESAGEM WHERE PLACA = 'CHG1B11'"),
                  std::vector<std::string>{"000001"});
        // Six rows: seven written, minus the deleted 000005, plus 000008, minus the deleted
        // 000002.
        EXPECT_EQ(query(conn.db, "SELECT COUNT(*) FROM PESAGEM"), std::vector<std::string>{"6"});
        EXPECT_EQ(query(conn.db, "UPDATE PESAGEM SET DATA = 'amanhã' WHERE CODIGO = '000001'"),
                  std::vector<std::string>{"ERROR: PESAGEM: field DATA needs a date YYYY-MM-DD"});
        // Only the message prefix naming the table is checked.
        EXPECT_EQ(query(conn.db, "UPDATE PESAGEM SET CODIGO = '1234567' WHERE CODIGO = '000001'")
                      .at(0)
                      .rfind("ERROR: PESAGEM: ", 0),
                  0u);
    }
    // Runs after the connection's block has closed it. The engine opens the file read-only with
    // the three index files to check that the bridge's writes kept the tags current.
    xbase::OpenOptions oo;
    oo.mode = xbase::OpenMode::ReadOnly;
    oo.indexes = {(dir / "PECODPES.cdx").string(), (dir / "PEDATPES.cdx").string(),
                  (dir / "PEPLAPES.cdx").string()};
    auto t = xbase::Table::open((dir / "PESAGEM.dbf").string(), oo);
    t->setOrder("PEPLAPES");
    // The changed plate is found through the plate tag, so the UPDATE rewrote that key.
    EXPECT_TRUE(t->seek(xbase::Value(std::string("CHG1B11"))));
    EXPECT_EQ(t->getText("CODIGO"), "000001");
    t->setOrder("PECODPES");
    ASSERT_TRUE(t->seek(xbase::Value(std::string("000002"))));
    // The SQL DELETE left 000002 in the file and in the code tag, flagged deleted.
    EXPECT_TRUE(t->deleted());
    // The table is closed before its directory is removed.
    t.reset();
    fs::remove_all(dir);
}

TEST(Bridge, TablesCreatedAfterTheConnectionOpenedAreFound) {
    // A private directory, so the extra table never shows up in the shared company.
    fs::path dir = fs::temp_directory_path() / ("sqlbridge-late-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fixture::makeCompany(dir);
    fixture::Connection conn(dir, true);
    {
        // The file is written after attach under a lower-case name, while the query uses the
        // upper-case TMPREL01.
        auto t = xbase::Table::create((dir / "tmprel01.dbf").string(), {{"N", 'N', 5, 0}});
        t->append();
        t->put("N", xbase::Value(7));
        t->post();
    }
    // refresh makes the bridge see the new table; without it the SELECT below is expected to fail.
    ASSERT_TRUE(conn.bridge->refresh());
    EXPECT_EQ(query(conn.db, "SELECT N FROM TMPREL01"), std::vector<std::string>{"7"});
    fs::remove_all(dir);
}

// One unreadable file must fail only the statements that read it.
TEST(Bridge, DamagedTableGivesAnErrorForItsStatement) {
    fs::path dir = fs::temp_directory_path() / ("sqlbridge-damaged-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fixture::makeCompany(dir);
    fs::resize_file(dir / "ITEM.DBF", 40);  // header cut short
    fixture::Connection conn(dir, true);
    std::vector<std::string> rows = query(conn.db, "SELECT * FROM ITEM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("ERROR: ", 0), 0u);
    // The error names the damaged file, and CLIENTES still answers on the same connection.
    EXPECT_NE(rows[0].find("ITEM.DBF"), std::string::npos) << rows[0];
    EXPECT_EQ(query(conn.db, "SELECT COUNT(*) FROM CLIENTES"), std::vector<std::string>{"3"});
    fs::remove_all(dir);
}

}  // namespace

namespace {

// NULL, or a column an INSERT leaves out, stores the field's empty value for
// every type; a date-time field keeps its time.
TEST(Bridge, NullStoresEmptyValuesAndDateTimesKeepTheirTime) {
    // A private directory holding only one table with nine field types.
    fs::path dir = fs::temp_directory_path() / ("sqlbridge-types-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    xbase::Table::create((dir / "TIPOS.DBF").string(), {{"NOME", 'C', 10, 0},
                                                        {"PESO", 'N', 8, 2},
                                                        {"DATA", 'D', 8, 0},
                                                        {"ATIVO", 'L', 1, 0},
                                                        {"QTD", 'I', 4, 0},
                                                        {"VALOR", 'Y', 8, 0},
                                                        {"QUANDO", 'T', 8, 0},
                                                        {"MEDIDA", 'B', 8, 2},
                                                        {"OBS", 'M', 4, 0}});
    fixture::Connection conn(dir, true);
    ASSERT_TRUE(conn.bridge);
    // Columns left out of the INSERT take the same stored values that explicit NULLs give in the
    // next row.
    EXPECT_EQ(query(conn.db, "INSERT INTO TIPOS (NOME) VALUES ('vazio')"), std::vector<std::string>{});
    EXPECT_EQ(
        query(conn.db, "INSERT INTO TIPOS VALUES ('nulos', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
        std::vector<std::string>{});
    EXPECT_EQ(
        query(conn.db, "INSERT INTO TIPOS (NOME, QUANDO, QTD) VALUES ('hora', '2024-02-29 13:45:30', 7)"),
        std::vector<std::string>{});
    EXPECT_EQ(query(conn.db, "SELECT NOME, PESO, DATA, ATIVO, QTD, VALOR, QUANDO, MEDIDA, OBS FROM TIPOS"),
              (std::vector<std::string>{"vazio\t0.0\tNULL\t0\t0\t0.0\tNULL\t0.0\t",
                                        "nulos\t0.0\tNULL\t0\t0\t0.0\tNULL\t0.0\t",
                                        "hora\t0.0\tNULL\t0\t7\t0.0\t2024-02-29 13:45:30\t0.0\t"}));
    // A date with no time stored in a T field reads back as midnight.
    EXPECT_EQ(query(conn.db, "UPDATE TIPOS SET QUANDO = '2024-03-01' WHERE NOME = 'hora'"),
              std::vector<std::string>{});
    EXPECT_EQ(query(conn.db, "SELECT QUANDO FROM TIPOS WHERE NOME = 'hora'"),
              std::vector<std::string>{"2024-03-01 00:00:00"});
    // An hour of 25 is refused, and the message names the table, the field and the expected form.
    EXPECT_EQ(
        query(conn.db, "UPDATE TIPOS SET QUANDO = '2024-03-01 25:00' WHERE NOME = 'hora'"),
        std::vector<std::string>{"ERROR: TIPOS: field QUANDO needs a date and time YYYY-MM-DD HH:MM:SS"});
    fs::remove_all(dir);
}

}  // namespace

namespace {

// A statement that runs long enough for many progress calls: every pair of tickets grouped and sorted.
const char* const kLongRead =
    "SELECT A.PLACA, count(*) FROM PESAGEM A, PESAGEM B, PESAGEM C GROUP BY A.PLACA ORDER BY 2, 1";

// The progress watch stops a statement mid-way when its question answers false (or throws), lets it run
// to the end otherwise, and no longer watches once it is gone.
TEST(Bridge, ProgressWatchInterruptsALongReadAndThenLetsGo) {
    fixture::Connection conn(companyDir(), true);
    // Counts are 72 for ABC1D23 and XYZ9A01 and 36 for JKL2M34 and QWE4R56. ORDER BY 2, 1 puts
    // them in the order JKL, QWE, ABC, XYZ, so XYZ9A01 comes last.
    const std::vector<std::string> whole = query(conn.db, kLongRead);
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole.back(), "XYZ9A01\t72");  // 2 visible tickets of the plate x 6 x 6

    struct Case {
        const char* name;
        int answers;  // calls answered true before the stop; -1 never stops
        bool throws;
    };
    // The throw case answers true once and then throws on the second call. It is expected to stop
    // exactly like a false answer.
    for (const Case c : {Case{"stops at once", 0, false}, Case{"stops after three", 3, false},
                         Case{"throws", 1, true}, Case{"never stops", -1, false}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::vector<std::string> rows;
        bool stopped = false;
        {
            // The watch lives only inside this block, so it is gone once the block ends, and the
            // checks after the block rely on that.
            sqlbridge::ProgressWatch watch(
                conn.db,
                [&] {
                    ++calls;
                    // A negative answers value keeps the statement running to its end.
                    if (c.answers < 0 || calls <= c.answers) return true;
                    if (c.throws) throw std::runtime_error("boom");
                    return false;
                },
                50);
            rows = query(conn.db, kLongRead);
            // Read while the watch still exists.
            stopped = watch.stopped();
        }
        if (c.answers < 0) {
            EXPECT_FALSE(stopped);
            EXPECT_GT(calls, 3);
            EXPECT_EQ(rows, whole);
        } else {
            EXPECT_TRUE(stopped);
            // Exactly answers+1 calls: after the first false or throw, the question is not asked
            // again.
            EXPECT_EQ(calls, c.answers + 1);
            EXPECT_EQ(rows, std::vector<std::string>{"ERROR: interrupted"});
        }
        // With the watch gone, a rerun must not call the question and must give the full result
        // again. This shows the interrupt left the connection usable.
        const int before = calls;
        EXPECT_EQ(query(conn.db, kLongRead), whole);
        EXPECT_EQ(calls, before);
    }
}

}  // namespace
