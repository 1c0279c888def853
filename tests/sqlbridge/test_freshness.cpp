// Tables stay open across statements: what another process changes between
// two statements is seen by the second, whether it appends, replaces or
// deletes records, rebuilds an index into a new file or replaces the table
// by a new file; and between statements the table is free for another
// process to open exclusively.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "fixture.hpp"
#include "xbase/mount.hpp"

extern char** environ;

namespace fs = std::filesystem;
using fixture::query;

namespace {

std::unique_ptr<xbase::Table> openTickets(const fs::path& dir, xbase::OpenMode mode,
                                          const std::string& codeBag = "PECODPES.cdx") {
    xbase::OpenOptions oo;
    oo.mode = mode;
    oo.indexes = {(dir / codeBag).string(), (dir / "PEDATPES.cdx").string(), (dir / "PEPLAPES.cdx").string()};
    return xbase::Table::open((dir / "PESAGEM.dbf").string(), oo);
}

void appendTicket(const fs::path& dir, const char* code) {
    auto t = openTickets(dir, xbase::OpenMode::Shared);
    t->append();
    t->put("CODIGO", xbase::Value(std::string(code)));
    t->put("PESO_LIQUI", xbase::Value(55.0));
    t->put("PLACA", xbase::Value(std::string("NEW0A00")));
    t->post();
}

// Finds the record of a ticket code in file order (no index involved).
bool goToCode(xbase::Table& t, const char* code) {
    t.setShowDeleted(false);
    for (bool ok = t.goTop(); ok; ok = t.skip(1))
        if (t.getText("CODIGO") == code) return true;
    return false;
}

// The other station's changes, each run in a process of its own.
int runStep(const std::string& step, const fs::path& dir) {
    using xbase::OpenMode;
    if (step == "append") {
        appendTicket(dir, "000009");
    } else if (step == "append-exclusive") {
        // An exclusive writer changes the tag pages in place without bumping
        // the change counter.
        auto t = openTickets(dir, OpenMode::Exclusive);
        t->append();
        t->put("CODIGO", xbase::Value(std::string("000009")));
        t->post();
    } else if (step == "replace") {
        auto t = openTickets(dir, OpenMode::Shared);
        if (!goToCode(*t, "000001") || !t->lockRecord(t->recno(), true)) return 3;
        t->put("PESO_LIQUI", xbase::Value(4321.0));
        t->post();
    } else if (step == "delete") {
        auto t = openTickets(dir, OpenMode::Shared);
        if (!goToCode(*t, "000003") || !t->lockRecord(t->recno(), true)) return 3;
        t->deleteRecord();
    } else if (step == "reindex") {
        // A rebuilt index is a new file renamed over the old one; a record
        // appended afterwards has its key only in the new file.
        {
            auto t = openTickets(dir, OpenMode::Exclusive, "PEDATPES.cdx");
            t->createTag({"PECODPES", "CODIGO", "", false, false, (dir / "PECNOVO.cdx").string()});
        }
        fs::rename(dir / "PECNOVO.cdx", dir / "PECODPES.cdx");
        appendTicket(dir, "000009");
    } else if (step == "replace-table") {
        auto t = xbase::Table::create((dir / "NOVO.DBF").string(), qx::sql::fieldsOf("CLIENTES"));
        t->append();
        t->putText("CODIGO_CLI", "   77");
        t->putText("NOME_CLI", "Cliente Novo");
        t->post();
        t->createTag({"INDCODCL", "CODIGO_CLI", "", false, false, ""});
        t.reset();
        fs::rename(dir / "NOVO.CDX", dir / "CLIENTES.CDX");
        fs::rename(dir / "NOVO.DBF", dir / "CLIENTES.DBF");
    } else if (step == "exclusive") {
        openTickets(dir, OpenMode::Exclusive);  // throws when the table is in use
    } else {
        return 4;
    }
    return 0;
}

// This program started again with QX_FRESHNESS_STEP set is the other station.
const int kOtherStation = [] {
    const char* step = std::getenv("QX_FRESHNESS_STEP");
    const char* dir = std::getenv("QX_FRESHNESS_DIR");
    if (!step || !dir) return 0;
    try {
        _exit(runStep(step, dir));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", step, e.what());
        _exit(2);
    }
}();

int otherStation(const std::string& step, const fs::path& dir) {
    std::string e1 = "QX_FRESHNESS_STEP=" + step, e2 = "QX_FRESHNESS_DIR=" + dir.string();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(e1.data());
    env.push_back(e2.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct FreshCase {
    const char* name;
    const char* step;
    const char* sql;
    std::vector<std::string> before, after;
};

std::ostream& operator<<(std::ostream& os, const FreshCase& c) { return os << c.name; }

const FreshCase kFreshCases[] = {
    {"append",
     "append",
     "SELECT CODIGO, PESO_LIQUI FROM PESAGEM WHERE CODIGO >= '000007' ORDER BY CODIGO",
     {"000007\t1200"},
     {"000007\t1200", "000009\t55"}},
    {"append_exclusive",
     "append-exclusive",
     "SELECT CODIGO FROM PESAGEM WHERE CODIGO BETWEEN '000007' AND '000009'",
     {"000007"},
     {"000007", "000009"}},
    {"replace", "replace", "SELECT PESO_LIQUI FROM PESAGEM WHERE CODIGO = '000001'", {"1000"}, {"4321"}},
    {"delete",
     "delete",
     "SELECT COUNT(*) FROM PESAGEM WHERE CODIGO BETWEEN '000002' AND '000004'",
     {"3"},
     {"2"}},
    {"rebuilt_index", "reindex", "SELECT CODIGO FROM PESAGEM WHERE CODIGO = '000009'", {}, {"000009"}},
    {"table_replaced",
     "replace-table",
     "SELECT CODIGO_CLI, NOME_CLI FROM CLIENTES ORDER BY CODIGO_CLI",
     {"   12\tCalcário São João", "  123\tMineração Açaí", "1234\tTransportes Ômega"},
     {"   77\tCliente Novo"}},
    {"exclusive_between_statements",
     "exclusive",
     "SELECT COUNT(*) FROM PESAGEM WHERE CODIGO = '000001'",
     {"1"},
     {"1"}},
};

class Freshness : public ::testing::TestWithParam<FreshCase> {};

TEST_P(Freshness, NextStatementSeesTheOtherProcesssChange) {
    const FreshCase& c = GetParam();
    for (bool useIndexes : {true, false}) {
        fs::path dir = fs::temp_directory_path() / ("sqlbridge-fresh-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fixture::makeCompany(dir);
        {
            fixture::Connection conn(dir, useIndexes);
            ASSERT_TRUE(conn.bridge);
            EXPECT_EQ(query(conn.db, c.sql), c.before)
                << "before, " << (useIndexes ? "with" : "without") << " indexes";
            ASSERT_EQ(otherStation(c.step, dir), 0) << c.step;
            EXPECT_EQ(query(conn.db, c.sql), c.after)
                << "after, " << (useIndexes ? "with" : "without") << " indexes";
        }
        fs::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Bridge, Freshness, ::testing::ValuesIn(kFreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A fixture company in a folder of its own, with the SQL connection open on it.
struct OpenCompany {
    fs::path dir;
    std::unique_ptr<fixture::Connection> conn;
    explicit OpenCompany(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fixture::makeCompany(dir);
        conn = std::make_unique<fixture::Connection>(dir, true);
    }
    ~OpenCompany() {
        conn.reset();
        fs::remove_all(dir);
    }
};

const char* const kTicketOne = "SELECT COUNT(*) FROM PESAGEM WHERE CODIGO = '000001'";

// The program itself rebuilds indexes with the table opened exclusively
// while its SQL connection has the table open: the open succeeds between
// statements, a statement meanwhile says the table is in use, and the next
// one after the rebuild reads the table again.
TEST(Freshness, ThisProcessOpensTheTableExclusivelyBetweenStatements) {
    OpenCompany c("sqlbridge-excl");
    ASSERT_TRUE(c.conn->bridge);
    EXPECT_EQ(query(c.conn->db, kTicketOne), std::vector<std::string>{"1"});
    {
        auto t = openTickets(c.dir, xbase::OpenMode::Exclusive);
        std::vector<std::string> busy = query(c.conn->db, kTicketOne);
        ASSERT_EQ(busy.size(), 1u);
        EXPECT_NE(busy[0].find("in use"), std::string::npos) << busy[0];
        t->reindex();
    }
    EXPECT_EQ(query(c.conn->db, kTicketOne), std::vector<std::string>{"1"});
}

// Descriptors of this process open on the file.
int openDescriptors(const fs::path& file) {
    int n = 0;
    std::error_code ec;
    const fs::path target = fs::canonical(file);
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code rec;
        const fs::path p = fs::read_symlink(e.path(), rec);
        if (!rec && p == target) ++n;
    }
    return n;
}

struct ShareByteScope {
    explicit ShareByteScope(bool on) { xbase::setShareByteEverywhere(on); }
    ~ShareByteScope() { xbase::setShareByteEverywhere(false); }
};

class IdleReaders : public ::testing::TestWithParam<bool> {};

// Between statements a table stays open on a local disk, its share mode
// given up; on a network share it is closed, so that no lock given up there
// can linger at the server. Either way the next statement reads it again.
TEST_P(IdleReaders, AreKeptOnlyOnALocalDisk) {
    const bool networkShare = GetParam();
    ShareByteScope scope(networkShare);
    OpenCompany c("sqlbridge-idle");
    ASSERT_TRUE(c.conn->bridge);
    EXPECT_EQ(query(c.conn->db, kTicketOne), std::vector<std::string>{"1"});
    EXPECT_EQ(openDescriptors(c.dir / "PESAGEM.dbf"), networkShare ? 0 : 1);
    // Free for an exclusive open either way.
    xbase::OpenOptions oo;
    oo.mode = xbase::OpenMode::Exclusive;
    EXPECT_NO_THROW(xbase::Table::open((c.dir / "PESAGEM.dbf").string(), oo));
    EXPECT_EQ(query(c.conn->db, kTicketOne), std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Schemes, IdleReaders, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "NetworkShare" : "LocalDisk");
});

}  // namespace
