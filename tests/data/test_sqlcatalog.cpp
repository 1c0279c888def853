// The statement catalogue against plain SQLite tables shaped like the company data
// directory: every statement prepares (every table and column it names exists),
// its parameters are exactly the listed ones, and a few statements give the rows
// the windows expect on small fixtures.
#include "data/sql/builders.hpp"
#include "data/sql/statements.hpp"
#include "tests/support/esquemaplano.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using qx::sql::BuiltStatement;
using qx::sql::NamedStatement;

// Each test gets a fresh in-memory SQLite database built from company::plainSchema(), so rows
// inserted by one test never reach another.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    for (const std::string& ddl : company::plainSchema()) exec(ddl);
  }
  void TearDown() override { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << sql << "\n" << (err ? err : "");
    // sqlite3_free accepts null, so it is called whether or not SQLite produced an error message.
    sqlite3_free(err);
  }

  // Prepares `sql`; returns the error text, empty on success. The whole text must
  // be one statement.
  std::string prepare(const std::string& sql, sqlite3_stmt** out) {
    const char* tail = nullptr;
    // A length of -1 makes SQLite read up to the terminating NUL. tail points just past the first
    // statement, and on failure SQLite leaves *out null.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, out, &tail) != SQLITE_OK)
      return sqlite3_errmsg(db_);
    // Only blanks and semicolons may follow. "SELECT 1; " passes, but "SELECT 1; SELECT 2" fails,
    // because prepare_v2 compiles just the first statement and the rest would go unchecked. The
    // compiled statement is still returned and finalized by the caller.
    if (tail && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos)
      return "text after the statement: " + std::string(tail);
    return {};
  }

  static std::set<std::string> boundNames(sqlite3_stmt* st) {
    std::set<std::string> names;
    // Bind indices are 1-based. A name used twice in the SQL shares one index, so it appears once.
    // An unnamed "?" is recorded as "?" and can never match a listed ":name".
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
      const char* n = sqlite3_bind_parameter_name(st, i);
      names.insert(n ? std::string(n) : std::string("?"));
    }
    return names;
  }

  // Listed names come without ':' and get it prefixed here. The size check catches duplicates the
  // set collapses: {"A","A"} gives a set of 1 against 2 listed.
  template <class Names>
  void checkStatement(const std::string& name, const std::string& sql, const Names& params) {
    sqlite3_stmt* st = nullptr;
    const std::string err = prepare(sql, &st);
    EXPECT_TRUE(err.empty()) << name << ": " << err << "\n" << sql;
    if (!st) return;
    std::set<std::string> listed;
    for (const auto& p : params) listed.insert(":" + std::string(p));
    EXPECT_EQ(listed.size(), std::size(params)) << name << ": parameter listed twice";
    // The sets are compared whole, so a parameter used in the SQL but not listed fails, and so
    // does one listed but unused.
    EXPECT_EQ(boundNames(st), listed) << name << "\n" << sql;
    sqlite3_finalize(st);
  }

  // Runs `sql` with text parameters (name without ':' -> value) and returns the
  // rows, each column as text ("NULL" for null), joined with '|'.
  std::vector<std::string> run(const std::string& sql,
                               const std::vector<std::pair<std::string, std::string>>& args) {
    sqlite3_stmt* st = nullptr;
    const std::string err = prepare(sql, &st);
    EXPECT_TRUE(err.empty()) << err;
    std::vector<std::string> out;
    if (!st) return out;
    for (const auto& [k, v] : args) {
      // bind_parameter_index gives 0 for a name the statement does not use, which the EXPECT
      // reports.
      const int i = sqlite3_bind_parameter_index(st, (":" + k).c_str());
      EXPECT_GT(i, 0) << k;
      // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long
      // the argument strings live.
      sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT);
    }
    // The loop stops on SQLITE_DONE and on any error alike, so a failure while stepping shows up
    // only as missing rows.
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string line;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) line += '|';
        const unsigned char* t = sqlite3_column_text(st, c);
        // SQL NULL comes back as a null pointer and is written "NULL". Numbers use SQLite's text
        // form, such as a REAL 200000 as "200000.0", which the expected strings below rely on.
        line += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
      out.push_back(line);
    }
    sqlite3_finalize(st);
    return out;
  }

  std::vector<std::string> rows(std::string_view name,
                                const std::vector<std::pair<std::string, std::string>>& args) {
    const NamedStatement* s = qx::sql::findStatement(name);
    EXPECT_NE(s, nullptr) << name;
    // An unknown name gives a reported failure and an empty row list.
    return s ? run(std::string(s->sql), args) : std::vector<std::string>{};
  }

  // Opened in SetUp and closed in TearDown, once per test.
  sqlite3* db_ = nullptr;
};

TEST_F(Catalogue, EveryNamedStatementPreparesWithItsParameters) {
  // Keeps the loop from passing vacuously on an empty catalogue.
  ASSERT_FALSE(qx::sql::allStatements().empty());
  for (const NamedStatement& s : qx::sql::allStatements())
    checkStatement(std::string(s.name), std::string(s.sql), s.params);
}

TEST_F(Catalogue, EveryAssembledVariantPreparesWithItsParameters) {
  const auto variants = qx::sql::allBuiltVariants();
  // Requires more than 100 assembled variants, so a nearly empty list cannot pass unnoticed.
  ASSERT_GT(variants.size(), 100u);
  for (const auto& v : variants) checkStatement(v.name, v.statement.sql, v.statement.params);
}

TEST_F(Catalogue, NamesAreUniqueAndDescribed) {
  std::set<std::string_view> names;
  for (const NamedStatement& s : qx::sql::allStatements()) {
    // insert reports false for a repeated name. Each name also needs a dot and an origin, and the
    // lookup must return this very entry.
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_NE(s.name.find('.'), std::string_view::npos) << s.name;
    EXPECT_FALSE(s.origin.empty()) << s.name;
    EXPECT_EQ(qx::sql::findStatement(s.name), &s);
  }
  EXPECT_EQ(qx::sql::findStatement("nao.existe"), nullptr);
}

TEST_F(Catalogue, NoForeignDialectLeftOver) {
  auto check = [](const std::string& name, std::string sql) {
    // sql is a copy, uppercased so the search ignores case. The search is by plain substring, so
    // "TRUE" also matches inside a longer word.
    std::transform(sql.begin(), sql.end(), sql.begin(), ::toupper);
    for (const char* bad : {"TOP ", "IIF(", "SQL_VARCHAR", "SQL_INTEGER", "SQL_FLOAT",
                            "CTOD(", "TRUE", "' +", "+ '", "CONVERT("})
      EXPECT_EQ(sql.find(bad), std::string::npos) << name << " holds " << bad;
  };
  for (const NamedStatement& s : qx::sql::allStatements())
    check(std::string(s.name), std::string(s.sql));
  for (const auto& v : qx::sql::allBuiltVariants()) check(v.name, v.statement.sql);
}

TEST_F(Catalogue, NextTicketOnEmptyAndFilledTable) {
  // An empty table yields one row "0". With 000007, 000012 and 000009 it yields the largest code,
  // not the last inserted.
  EXPECT_EQ(rows("pesagem.proximoTicket", {}), std::vector<std::string>{"0"});
  exec("INSERT INTO PESAGEM (CODIGO, DATA) VALUES ('000007','2024-03-01'),"
       "('000012','2024-03-02'),('000009','2024-03-03')");
  EXPECT_EQ(rows("pesagem.proximoTicket", {}), std::vector<std::string>{"000012"});
}

TEST_F(Catalogue, CodesKeepLeadingBlanks) {
  exec("INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI, STATUS_CLI) VALUES "
       "('   12','DOZE',''),('  100','CEM','I'),('    5','CINCO','')");
  // Codes are right-aligned with leading blanks. "   12" finds DOZE while "12" finds nothing, so
  // callers must pad.
  EXPECT_EQ(rows("pesagem.nomeCliente", {{"CODIGO", "   12"}}),
            std::vector<std::string>{"DOZE"});
  EXPECT_TRUE(rows("pesagem.nomeCliente", {{"CODIGO", "12"}}).empty());
  EXPECT_EQ(rows("validacao.clienteFaixa", {{"CODIGO", "   12"}}).size(), 1u);
  // Two rows of the three expected; only CEM has STATUS_CLI 'I'.
  EXPECT_EQ(rows("pesquisa.clientePicker", {}).size(), 2u);
}

TEST_F(Catalogue, QueryGridDeleteCheck) {
  exec("INSERT INTO SINF (CODIGO_NF, SERIE_NF, TICK_PES) VALUES ('000100','1','000001')");
  exec("INSERT INTO SIRBMOV (CODIGO_RB, NUMERO_DOC, TIPO_REG) VALUES "
       "('000001','000002',26),('000002','000003',10)");
  EXPECT_EQ(rows("consulta.notaOuTitulo", {{"TICKET", "000001"}}).size(), 1u);
  EXPECT_EQ(rows("consulta.notaOuTitulo", {{"TICKET", "000002"}}).size(), 1u);
  // 000003 appears only as NUMERO_DOC of the TIPO_REG 10 row, and yields nothing.
  EXPECT_TRUE(rows("consulta.notaOuTitulo", {{"TICKET", "000003"}}).empty());
}

TEST_F(Catalogue, SiloQueryCountsQueuedLoads) {
  exec("INSERT INTO SIFORNO VALUES (1,'FORNO 1')");
  exec("INSERT INTO SIBOX VALUES (2,2,1,'',  'A')");
  exec("INSERT INTO SISILO VALUES (3,3,2,200000,'A','SILO TRES'),"
       "(4,4,2,100000,'A','SILO QUATRO')");
  exec("INSERT INTO SILOTBAL VALUES ('000001','2024-03-01'),('000002','2024-03-02')");
  exec("INSERT INTO SILOTSAL VALUES ('000001',3,5,1,0),('000002',3,100000,1,0),"
       "('000002',4,50000,1,1)");
  exec("INSERT INTO VEICULO (PLACA, CARGA_EST) VALUES ('ABC-1234',30000),('DEF-5678',25000)");
  exec("INSERT INTO FILA (CODIGO, PLACA, COD_SILO) VALUES (1,'ABC-1234',3),(2,'DEF-5678',3)");
  const auto r = rows("silo.consulta", {});
  ASSERT_EQ(r.size(), 2u);
  // Silo 3 uses the latest batch 000002, not 000001's 5. It holds 100000 of 200000, which is 50.0
  // percent. Two queued trucks carry 30000 + 25000 = 55000, leaving 200000 − 100000 − 55000 =
  // 45000.
  EXPECT_EQ(r[0],
            "000002|1 - FORNO 1|BOX 2|SILO 3|200000.0|3|SILO TRES|2024-03-02|100000.0|50.0|2|"
            "55000.0|45000.0|");
  // Silo 4 holds 50000 of 100000 with nothing queued. Only its SILOTSAL row has 1 in the last
  // column, and only its line ends with RESERVADO.
  EXPECT_EQ(r[1],
            "000002|1 - FORNO 1|BOX 2|SILO 4|100000.0|4|SILO QUATRO|2024-03-02|50000.0|50.0|0|"
            "0|50000.0|RESERVADO");
  EXPECT_EQ(rows("pesagem.siloDisponivel", {{"SILO", "4"}}).size(), 1u);
  // The only silo with code 9 is none, so the result is empty.
  EXPECT_TRUE(rows("pesagem.siloDisponivel", {{"SILO", "9"}}).empty());
}

TEST_F(Catalogue, TicketListingFormatsClientAndTons) {
  exec("INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI) VALUES (' 12 3','ACME')");
  exec("INSERT INTO PESAGEM (CODIGO, DATA, COD_CLI, PESO_LIQUI, HORAINI, PLACA) VALUES "
       "('000001','2024-03-05',' 12 3',25340,'08:00:00','ABC-1234'),"
       "('000002','2024-03-05','',1000,'07:00:00','XYZ-0001'),"
       "('000003','2024-04-01','',1000,'07:00:00','XYZ-0001')");
  const BuiltStatement s = qx::sql::montaTicketsPeriodo(false);
  const auto r = run(s.sql, {{"DATAINI", "2024-03-01"}, {"DATAFIM", "2024-03-31"}});
  ASSERT_EQ(r.size(), 2u);
  // Weights are shown in tons: 1000 becomes "1.0" and 25340 becomes "25.34". The client code " 12
  // 3" comes out as "01203 - ". 000003 falls outside March, and at the same date 07:00 sorts
  // before 08:00.
  EXPECT_EQ(r[0], "000002|2024-03-05||NULL|1.0|07:00:00|NULL|XYZ-0001");
  EXPECT_EQ(r[1], "000001|2024-03-05|01203 - |ACME|25.34|08:00:00|NULL|ABC-1234");
}

TEST_F(Catalogue, MonthlyMovementRangesCompareRightAlignedCodes) {
  exec("INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI) VALUES ('    5','A'),('  100','B')");
  exec("INSERT INTO PESAGEM (CODIGO, DATA, COD_CLI, STATUS) VALUES "
       "('000001','2024-03-05','    5','A'),('000002','2024-03-06','  100','A'),"
       "('000003','2024-03-07','    5','C')");
  const BuiltStatement s = qx::sql::montaMovMensal(qx::sql::MovimentoPor::Cliente, false,
                                                   true, false);
  const auto r = run(s.sql, {{"DATAINI", "2024-03-01"}, {"DATAFIM", "2024-03-31"},
                              {"CODINI", "    1"}, {"CODFIM", "   12"}});
  ASSERT_EQ(r.size(), 1u);
  // Ticket 000003 also belongs to client 5 but has STATUS 'C', and is absent from the result.
  EXPECT_EQ(r[0].substr(0, 6), "000001");
}

TEST_F(Catalogue, OpenOrdersOneLinePerSlotWithBalance) {
  exec("INSERT INTO CLIENTES (CODIGO_CLI, NOME_CLI) VALUES ('   12','DOZE')");
  exec("INSERT INTO ITEM (CODITEM, DESCRICAO) VALUES ('    1','CAL')");
  exec("INSERT INTO SIESTORC (CODIGO_ORC, CLIENTE, TIPO_ORC, PROD_01, SALDO_01, PROD_03, "
       "SALDO_03) VALUES ('000010','   12','C','    1',5,'    3',0)");
  const auto r = rows("pedido.abertosCliente", {{"CLIENTE", "   12"}});
  // Slot 01 with balance 5 gives a line and slot 03 with balance 0 does not, so there is one row
  // carrying the product code and its ITEM description.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].find("|    1|CAL|"), std::string::npos) << r[0];
}

}  // namespace
