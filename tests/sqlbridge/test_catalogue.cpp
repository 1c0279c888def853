// Every statement of the SQL catalogue (the named ones and every assembled
// variant) through the bridge on a fixture company written as DBF files: it runs
// without error, gives the same rows with index use on and off, and the same rows
// plain SQLite gives on the same data in tables of the catalogue's schema.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/sql/builders.hpp"
#include "data/sql/statements.hpp"
#include "tests/support/empresa.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;

namespace {

// ---- Parameter values ---------------------------------------------------------
// The value of a parameter for a statement: the first rule whose prefix starts
// the statement's name (variants are named "<window>[options]") and whose name
// is the parameter's. Codes are passed as the windows normalise them.
struct Bind {
    const char* prefix;
    const char* name;
    const char* value;
    bool integer;
};

const Bind kBinds[] = {
    // Queue entry number; vehicle code of the edited vehicle (another one has the plate).
    {"fila.ordemCarregamento", "CODIGO", "2", true},
    {"veiculo.", "CODIGO", "00002", false},
    // Range editors compare trimmed codes, whatever padding was typed.
    {"validacao.clienteFaixa", "CODIGO", "12", false},
    {"validacao.fornecedorFaixa", "CODIGO", " 7 ", false},
    {"validacao.itemFaixa", "CODIGO", "1", false},
    {"validacao.notaFiscal", "CODIGO", "000100-1", false},
    {"validacao.conhecimento", "CODIGO", "000200-1", false},
    // Suppliers right-aligned; carriers zero-filled; items right-aligned.
    {"validacao.fornecedor", "CODIGO", "    7", false},
    {"pesquisa.descricaoFornecedor", "CODIGO", "    7", false},
    {"pesagem.fornecedorExiste", "CODIGO", "    7", false},
    {"pesagem.nomeFornecedor", "CODIGO", "    7", false},
    {"email.fornecedor", "CODIGO", "    7", false},
    {"validacao.transportador", "CODIGO", "00001", false},
    {"pesquisa.descricaoTransportador", "CODIGO", "00001", false},
    {"pesagem.transportadorExiste", "CODIGO", "00001", false},
    {"pesagem.nomeTransportador", "CODIGO", "00001", false},
    {"pesagem.pesoBrutoTransportador", "CODIGO", "00001", false},
    {"validacao.item", "CODIGO", "    1", false},
    {"pesquisa.descricaoItem", "CODIGO", "    1", false},
    {"pesagem.produto", "CODIGO", "    1", false},
    {"pesagem.descricaoProduto", "CODIGO", "    1", false},
    {"pedido.descricaoProduto", "CODIGO", "    1", false},
    {"pesquisa.descricao[FORNECED", "CODIGO", "    7", false},
    {"pesquisa.descricao[ITEM", "CODIGO", "    1", false},
    {"pesquisa.descricao[SIESTTRA", "CODIGO", "00001", false},
    {"impressao.ordemCarregamento", "CODIGO", "1", true},  // the queue code is a number
    {"", "CODIGO", "   12", false},                        // clients
    // The client-per-silo report takes the client and the silo number as integers.
    {"relatorio.clienteSilo", "CLIENTE", "12", true},
    {"", "CLIENTE", "   12", false},
    {"", "SILO", "1", true},
    {"", "LOTE", "000042", false},
    {"", "PESO", "30000", true},
    {"", "TICKET", "000001", false},
    {"", "DATA", company::kToday, false},
    // Today - 30 .. today: the first February ticket falls outside.
    {"", "DATAINI", "2024-02-14", false},
    {"", "DATAFIM", company::kToday, false},
    {"", "PLACA", "ABC1D23", false},
    // Ticket query: plate, client, supplier, driver, ticket number.
    {"consulta.tickets[filtro=1", "VALOR", "ABC1D23", false},
    {"consulta.tickets[filtro=2", "VALOR", "   12", false},
    {"consulta.tickets[filtro=3", "VALOR", "    7", false},
    {"consulta.tickets[filtro=4", "VALOR", "JOÃO DA SILVA", false},
    {"consulta.tickets[filtro=5", "VALOR", "000003", false},
    // Supplier ranges stop before '   21'; client ranges before '  100'.
    {"relatorio.movMensal[por=1", "CODINI", "    1", false},
    {"relatorio.movMensal[por=1", "CODFIM", "   20", false},
    {"relatorio.movVeiculoFornecedor", "CODINI", "    1", false},
    {"relatorio.movVeiculoFornecedor", "CODFIM", "   20", false},
    {"", "CODINI", "    1", false},
    {"", "CODFIM", "   50", false},
    {"", "PRODINI", "    1", false},
    {"", "PRODFIM", "    2", false},
    {"", "PARTEINI", "    1", false},
    {"", "PARTEFIM", "   50", false},
};

const Bind* bindFor(const std::string& statement, const std::string& param) {
    for (const Bind& b : kBinds)
        if (param == b.name && statement.rfind(b.prefix, 0) == 0) return &b;
    return nullptr;
}

// Statements that give no row on the fixture company, with the reason; every
// other one must give at least one. None at present: every statement and every
// option finds rows (the supplier tickets 000010 and 000011 are there for the
// supplier reports with a product range, a plate, or only cancelled tickets).
const std::set<std::string> kEmpty = {};

struct Statement {
    std::string name;
    std::string sql;
    std::vector<std::string> params;
};

std::ostream& operator<<(std::ostream& os, const Statement& s) { return os << s.name; }

bool isUpdate(const std::string& sql) { return sql.rfind("UPDATE", 0) == 0; }

// Every catalogue statement that reads; the catalogue's updates have their own tests.
std::vector<Statement> readingStatements() {
    std::vector<Statement> out;
    for (const qx::sql::NamedStatement& s : qx::sql::allStatements()) {
        if (isUpdate(std::string(s.sql))) continue;
        Statement st{std::string(s.name), std::string(s.sql), {}};
        for (std::string_view p : s.params) st.params.emplace_back(p);
        out.push_back(std::move(st));
    }
    for (const qx::sql::BuiltVariant& v : qx::sql::allBuiltVariants())
        out.push_back({v.name, v.statement.sql, v.statement.params});
    return out;
}

// ---- Running ----------------------------------------------------------------------
struct Result {
    std::string error;              // empty when the statement ran to its end
    std::vector<std::string> rows;  // cells as "type:text" joined by '|'
};

Result run(sqlite3* db, const Statement& s) {
    Result r;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, s.sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        r.error = std::string("prepare: ") + sqlite3_errmsg(db);
        return r;
    }
    for (const std::string& p : s.params) {
        const Bind* b = bindFor(s.name, p);
        const int slot = sqlite3_bind_parameter_index(st, (":" + p).c_str());
        if (!b || slot == 0) {
            r.error = "no value for :" + p;
            sqlite3_finalize(st);
            return r;
        }
        if (b->integer)
            sqlite3_bind_int64(st, slot, std::stoll(b->value));
        else
            sqlite3_bind_text(st, slot, b->value, -1, SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string line;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (c) line += '|';
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    line += "null";
                    continue;
                case SQLITE_INTEGER:
                    line += "i:";
                    break;
                case SQLITE_FLOAT:
                    line += "r:";
                    break;
                default:
                    line += "t:";
            }
            line += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        }
        r.rows.push_back(line);
    }
    if (rc != SQLITE_DONE) r.error = std::string("step: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return r;
}

bool hasOrderBy(const std::string& sql) { return sql.find("ORDER BY") != std::string::npos; }

// Rows in the statement's order, or sorted when it asks for none.
std::vector<std::string> comparable(const Statement& s, std::vector<std::string> rows) {
    if (!hasOrderBy(s.sql)) std::sort(rows.begin(), rows.end());
    return rows;
}

std::string join(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += "  " + r + "\n";
    return out;
}

// ---- The company ------------------------------------------------------------------
struct Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<sqlbridge::Bridge> bridge;
    std::string error;
    Connection(const fs::path& dir, bool useIndexes) {
        sqlite3_open(":memory:", &db);
        bridge = sqlbridge::Bridge::attach(db, dir.string(), company::bridgeOptions(useIndexes), &error);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        bridge.reset();
        sqlite3_close(db);
    }
};

// The plain-table reference database; error set when it cannot be built.
struct Plain {
    sqlite3* db = nullptr;
    std::string error;
    Plain() {
        sqlite3_open(":memory:", &db);
        for (const std::string& create : company::plainSchema()) {
            char* msg = nullptr;
            if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
                error = create + ": " + (msg ? msg : "");
                sqlite3_free(msg);
                return;
            }
        }
        error = company::loadPlain(db);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    ~Plain() { sqlite3_close(db); }
};

// An empty path of the temporary directory for this process.
fs::path freshDir(const std::string& what) {
    fs::path d = fs::temp_directory_path() / ("sqlbridge-" + what + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    return d;
}

// The DBF company, written once per run and shared by the read-only tests.
class Company : public ::testing::Environment {
public:
    static fs::path dir() {
        static fs::path d = [] {
            fs::path p = freshDir("catalogue");
            company::writeDbfs(p);
            return p;
        }();
        return d;
    }
    static Plain& plain() {
        static Plain p;
        return p;
    }
    static Connection& bridge(bool useIndexes) {
        static Connection on(dir(), true), off(dir(), false);
        return useIndexes ? on : off;
    }
    void TearDown() override { freshDir("catalogue"); }
};

[[maybe_unused]] ::testing::Environment* const kCompany = ::testing::AddGlobalTestEnvironment(new Company);

// ---- Tests --------------------------------------------------------------------------
TEST(CatalogueCompany, DbfLayoutsHaveTheColumnsAndTypesOfTheCatalogueSchema) {
    Plain& plain = Company::plain();
    ASSERT_EQ(plain.error, "");
    Connection& conn = Company::bridge(true);
    ASSERT_TRUE(conn.bridge) << conn.error;
    auto columns = [](sqlite3* db, const std::string& table) {
        // name and the declared type's first word (TEXT, INTEGER, REAL).
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + " " +
                          type.substr(0, type.find(' ')));
        }
        sqlite3_finalize(st);
        return out;
    };
    std::set<std::string> plainTables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(plain.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        plainTables.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    const auto names = conn.bridge->tableNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), plainTables);
    for (const std::string& table : plainTables) {
        const auto expected = columns(plain.db, table);
        EXPECT_FALSE(expected.empty()) << table;
        EXPECT_EQ(columns(conn.db, table), expected) << table;
    }
}

class EveryStatement : public ::testing::TestWithParam<Statement> {};

TEST_P(EveryStatement, SameRowsThroughTheBridgeWithAndWithoutIndexesAsOnPlainTables) {
    const Statement& s = GetParam();
    Plain& plain = Company::plain();
    ASSERT_EQ(plain.error, "");
    const Result reference = run(plain.db, s);
    ASSERT_EQ(reference.error, "") << s.sql;
    EXPECT_EQ(reference.rows.empty(), kEmpty.count(s.name) == 1)
        << (reference.rows.empty() ? "no row; list it in kEmpty with the reason"
                                   : "rows; drop it from kEmpty");
    Result got[2];
    for (bool useIndexes : {true, false}) {
        Connection& conn = Company::bridge(useIndexes);
        ASSERT_TRUE(conn.bridge) << conn.error;
        got[useIndexes] = run(conn.db, s);
        ASSERT_EQ(got[useIndexes].error, "") << (useIndexes ? "indexes on" : "indexes off") << "\n" << s.sql;
    }
    EXPECT_EQ(comparable(s, got[true].rows), comparable(s, got[false].rows))
        << "with indexes:\n"
        << join(got[true].rows) << "without:\n"
        << join(got[false].rows) << s.sql;
    EXPECT_EQ(comparable(s, got[false].rows), comparable(s, reference.rows))
        << "bridge:\n"
        << join(got[false].rows) << "plain SQLite:\n"
        << join(reference.rows) << s.sql;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryStatement, ::testing::ValuesIn(readingStatements()),
                         [](const ::testing::TestParamInfo<Statement>& info) {
                             std::string n = std::to_string(info.index) + "_" + info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(CatalogueCompany, EveryStatementIsCovered) {
    const auto reading = readingStatements();
    size_t updates = 0;
    for (const qx::sql::NamedStatement& s : qx::sql::allStatements()) updates += isUpdate(std::string(s.sql));
    EXPECT_EQ(updates, 2u) << "a new writing statement needs a test like the silo balance one";
    EXPECT_EQ(reading.size() + updates, qx::sql::allStatements().size() + qx::sql::allBuiltVariants().size());
    // The run with indexes does use them: most statements read through a tag.
    Connection& conn = Company::bridge(true);
    ASSERT_TRUE(conn.bridge) << conn.error;
    size_t tagged = 0;
    for (const Statement& s : reading) {
        const Result plan = run(conn.db, {s.name, "EXPLAIN QUERY PLAN " + s.sql, s.params});
        ASSERT_EQ(plan.error, "") << s.name;
        for (const std::string& row : plan.rows)
            if (row.find("VIRTUAL TABLE INDEX ") != std::string::npos &&
                row.find("INDEX 0:") == std::string::npos) {
                ++tagged;
                break;
            }
    }
    EXPECT_GT(tagged, reading.size() / 2);
}

struct BalanceCase {
    const char* name;
    const char* silo;
    int changes;
};

// The catalogue's one update: the silo balance of the current lot goes down by
// the net weight, through the bridge as on the plain tables, and the DBF holds it.
TEST(CatalogueCompany, SiloBalanceDecrease) {
    const qx::sql::NamedStatement* update = qx::sql::findStatement("pesagem.baixaSaldoSilo");
    const qx::sql::NamedStatement* balance = qx::sql::findStatement("pesagem.saldoSilo");
    const qx::sql::NamedStatement* silos = qx::sql::findStatement("silo.consulta");
    ASSERT_TRUE(update && balance && silos);
    auto statement = [](const qx::sql::NamedStatement* n) {
        Statement s{std::string(n->name), std::string(n->sql), {}};
        for (std::string_view p : n->params) s.params.emplace_back(p);
        return s;
    };
    const BalanceCase cases[] = {{"released silo", "1", 1}, {"silo without balance", "9", 0}};
    for (bool useIndexes : {true, false}) {
        for (const BalanceCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (useIndexes ? ", indexes on" : ", indexes off"));
            const fs::path dir = freshDir("balance");
            fs::copy(Company::dir(), dir);
            Plain plain;
            ASSERT_EQ(plain.error, "");
            // Silo numbers other than 1 through the statement's text: the bound
            // value table gives :SILO = 1 to every statement.
            Statement up = statement(update), bal = statement(balance);
            for (Statement* s : {&up, &bal}) {
                const size_t at = s->sql.find(":SILO");
                s->sql.replace(at, 5, c.silo);
                s->params.erase(std::find(s->params.begin(), s->params.end(), "SILO"));
            }
            {
                Connection conn(dir, useIndexes);
                ASSERT_TRUE(conn.bridge) << conn.error;
                const Result before = run(conn.db, bal);
                EXPECT_EQ(run(plain.db, bal).rows, before.rows);
                for (sqlite3* db : {conn.db, plain.db}) {
                    const Result r = run(db, up);
                    EXPECT_EQ(r.error, "");
                    EXPECT_EQ(sqlite3_changes(db), c.changes);
                }
                const Result after = run(conn.db, bal);
                EXPECT_EQ(after.rows, run(plain.db, bal).rows);
                EXPECT_EQ(after.rows,
                          c.changes ? std::vector<std::string>{"r:90000.0"} : std::vector<std::string>{});
                EXPECT_EQ(run(conn.db, statement(silos)).rows, run(plain.db, statement(silos)).rows);
            }
            // The file itself, read by the engine as another station would.
            xbase::OpenOptions ro;
            ro.mode = xbase::OpenMode::ReadOnly;
            auto t = xbase::Table::open((dir / "SILOTSAL.dbf").string(), ro);
            double total = 0;
            for (bool more = t->goTop(); more && !t->eof(); more = t->skip(1))
                total += t->get("SALDO_ATU").num();
            EXPECT_DOUBLE_EQ(total, 225000.5 - 30000.0 * c.changes);
            t.reset();
            fs::remove_all(dir);
        }
    }
}

// The printed flag: one ticket's IMPRESSAO becomes "S" through the bridge as on the plain tables, and the
// DBF holds it for every other station.
TEST(CatalogueCompany, PrintedFlag) {
    const qx::sql::NamedStatement* update = qx::sql::findStatement("impressao.marcaImpresso");
    ASSERT_TRUE(update);
    Statement up{std::string(update->name), std::string(update->sql), {"TICKET"}};
    const Statement flags{"flags", "SELECT CODIGO, IMPRESSAO FROM PESAGEM ORDER BY CODIGO", {}};
    for (bool useIndexes : {true, false}) {
        SCOPED_TRACE(useIndexes ? "indexes on" : "indexes off");
        const fs::path dir = freshDir("printed");
        fs::copy(Company::dir(), dir);
        Plain plain;
        ASSERT_EQ(plain.error, "");
        {
            Connection conn(dir, useIndexes);
            ASSERT_TRUE(conn.bridge) << conn.error;
            for (sqlite3* db : {conn.db, plain.db}) {
                EXPECT_EQ(run(db, up).error, "");
                EXPECT_EQ(sqlite3_changes(db), 1);
            }
            EXPECT_EQ(run(conn.db, flags).rows, run(plain.db, flags).rows);
        }
        xbase::OpenOptions ro;
        ro.mode = xbase::OpenMode::ReadOnly;
        auto t = xbase::Table::open((dir / "PESAGEM.dbf").string(), ro);
        int marcados = 0;
        for (bool more = t->goTop(); more && !t->eof(); more = t->skip(1))
            if (t->get("IMPRESSAO").str() == "S") {
                ++marcados;
                EXPECT_EQ(t->get("CODIGO").str(), "000001");
            }
        EXPECT_EQ(marcados, 1);
        t.reset();
        fs::remove_all(dir);
    }
}

}  // namespace
