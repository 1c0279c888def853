// Hash-chained tables: two processes appending to one shared table at once form one chain (sequences 1..N,
// each record chained to the one before it); a record changed in each of its ways afterwards is named at
// the first record that no longer fits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

#include "tests/support/xbasetest.h"
#include "xbase/chain.hpp"
#include "xbase/table.hpp"

using namespace xbase;

namespace {

// Exercises appendChained and verifyChain on a five-field table, in two ways. One test forks two
// writers that each append kAppends records to the same file opened Shared. It then reopens the
// file read-only and expects an unbroken chain of 2 * kAppends records, where record n holds SEQ n
// and half the records come from each writer. The parameterized test appends five records and
// changes record 3 in the way its Tamper case gives, while the table is still open from create. It
// commits, reopens read-only and checks which record verifyChain names first, and why.
constexpr int kAppends = 150;

// The callbacks below set only TEXTO and NOTA, so SEQ, HASHANT and HASH must be filled by
// appendChained itself; the test expects record n to hold SEQ n.
std::vector<FieldSpec> fields() {
    return {{"SEQ", 'N', 10, 0},
            {"TEXTO", 'C', 20, 0},
            {"NOTA", 'M', 10, 0},
            {"HASHANT", 'C', 64, 0},
            {"HASH", 'C', 64, 0}};
}

// Body of a child process: it returns 0 once all appends are done, or 1 after printing the
// exception, and the parent reads that value as the exit status.
int writer(const std::string& path, char who) {
    try {
        OpenOptions oo;
        oo.mode = OpenMode::Shared;
        auto t = Table::open(path, oo);
        for (int i = 1; i <= kAppends; ++i)
            appendChained(*t, [&](Table& r) {
                // TEXTO starts with the writer's letter, e.g. 'A' and i = 17 give "A17", so the
                // parent can count each writer's records by that first character.
                r.putText("TEXTO", std::string(1, who) + std::to_string(i));
                r.putText("NOTA", "nota de " + std::string(1, who) + " nº " + std::to_string(i));
            });
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer %c: %s\n", who, e.what());
        return 1;
    }
}

}  // namespace

TEST(Chain, TwoProcessesFormOneChain) {
    xbasetest::TempDir dir;
    const std::string path = dir.file("TRILHA.DBF");
    // Creates the empty table and closes it at once, so each child opens its own Shared handle
    // after fork rather than inheriting an open one.
    Table::create(path, fields()).reset();
    pid_t pids[2];
    const char who[2] = {'A', 'B'};
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        // _exit ends the child without running exit handlers or flushing stdio buffers copied from
        // the parent, so the child never goes on into the rest of the test.
        if (pids[i] == 0) _exit(writer(path, who[i]));
    }
    for (pid_t p : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(p, &status, 0), p);
        // Both writers must end normally with status 0; an exception in either makes writer return
        // 1.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    OpenOptions ro;
    ro.mode = OpenMode::ReadOnly;
    auto t = Table::open(path, ro);
    const ChainReport r = verifyChain(*t);
    // The text after << is built only when the expectation fails, that is when broken holds a
    // value to read.
    EXPECT_FALSE(r.broken) << r.broken->recno << ": " << r.broken->reason;
    EXPECT_EQ(r.records, 2u * kAppends);
    int a = 0, b = 0;
    // In natural order record n must carry SEQ n, so the interleaved appends of both processes
    // still formed one gapless sequence 1..300.
    for (uint32_t n = 1; n <= t->recordCount(); ++n) {
        t->goTo(n);
        EXPECT_EQ(t->getText("SEQ"), std::to_string(n));
        (t->getText("TEXTO")[0] == 'A' ? a : b)++;
    }
    EXPECT_EQ(a, kAppends);
    EXPECT_EQ(b, kAppends);
}

// One way of changing record 3 after the chain is built, together with the record number and the
// reason text that verifyChain must report.
struct Tamper {
    const char* name;
    std::function<void(Table&)> change;  // on record 3 of 5, the table open exclusively
    uint32_t first;                      // the record reported
    const char* reason;
};

// Lets gtest name a case by its name in failure output instead of dumping its bytes.
void PrintTo(const Tamper& t, std::ostream* os) { *os << t.name; }

class ChainTamper : public ::testing::TestWithParam<Tamper> {};

TEST_P(ChainTamper, FirstBrokenRecordNamed) {
    xbasetest::TempDir dir;
    const std::string path = dir.file("TRILHA.DBF");
    {
        auto t = Table::create(path, fields());
        for (int i = 1; i <= 5; ++i)
            appendChained(*t, [&](Table& r) {
                r.putText("TEXTO", "linha " + std::to_string(i));
                r.putText("NOTA", "PESO=" + std::to_string(1000 * i));
            });
        // The chain must be whole before the change, so any break found later comes from the
        // change alone.
        ASSERT_FALSE(verifyChain(*t).broken);
        ASSERT_TRUE(t->goTo(3));
        GetParam().change(*t);
        // commit writes the change before the scope closes the writable handle; the check then
        // runs on a fresh read-only open of the file.
        t->commit();
    }
    OpenOptions ro;
    ro.mode = OpenMode::ReadOnly;
    auto t = Table::open(path, ro);
    const ChainReport r = verifyChain(*t);
    ASSERT_TRUE(r.broken);
    EXPECT_EQ(r.broken->recno, GetParam().first);
    // Only a substring of the reason is required, e.g. "edited" inside a longer message.
    EXPECT_NE(r.broken->reason.find(GetParam().reason), std::string::npos) << r.broken->reason;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainTamper,
                         ::testing::Values(Tamper{"CharacterField",
                                                  [](Table& t) {
                                                      t.edit();
                                                      t.putText("TEXTO", "linha 33");
                                                      t.post();
                                                  },
                                                  3, "edited"},
                                           Tamper{"Memo",
                                                  [](Table& t) {
                                                      t.edit();
                                                      // Only the memo text changes, yet record 3 must be
                                                      // reported as edited, so the check covers memo
                                                      // contents too.
                                                      t.putText("NOTA", "PESO=1");
                                                      t.post();
                                                  },
                                                  3, "edited"},
                                           Tamper{"Sequence",
                                                  [](Table& t) {
                                                      t.edit();
                                                      // Record 3 gets SEQ 4, the value record 4 already
                                                      // holds, and this is reported as a sequence break at
                                                      // record 3.
                                                      t.put("SEQ", Value(4));
                                                      t.post();
                                                  },
                                                  3, "sequence"},
                                           Tamper{"HashRecomputed",
                                                  [](Table& t) {
                                                      t.edit();
                                                      t.putText("TEXTO", "linha 33");
                                                      // Storing a hash recomputed over the edited record
                                                      // keeps record 3 consistent with itself, so the
                                                      // first mismatch moves to record 4, whose HASHANT
                                                      // still holds the old hash.
                                                      t.putText("HASH", chainHash(t));
                                                      t.post();
                                                  },
                                                  4, "previous hash"},
                                           Tamper{"MarkedDeleted", [](Table& t) { t.deleteRecord(); }, 3,
                                                  "deleted"}),
                         [](const ::testing::TestParamInfo<Tamper>& i) { return std::string(i.param.name); });
