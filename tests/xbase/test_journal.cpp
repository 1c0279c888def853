// The journal: a writer stopped after any step of a change leaves a table
// that the next open makes whole, before or after the change; a change that fails leaves every file
// byte-identical; the header's record count is reported and made exact again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/xbasetest.h"
#include "xbase/check.hpp"
#include "xbase/error.hpp"
#include "xbase/journal.hpp"
#include "xbase/table.hpp"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

using xbasetest::TempDir;

OpenOptions in(OpenMode mode) {
    OpenOptions o;
    o.mode = mode;
    return o;
}
using Bytes = std::vector<uint8_t>;

using xbasetest::patch;
using xbasetest::readFile;

const char* g_stopAt = nullptr;

void stopHere(const char* step) {
    if (g_stopAt && std::strcmp(step, g_stopAt) == 0) _exit(0);
}

// A ticket-like table: a memo and two tags in the structural CDX.
struct Fixture {
    TempDir dir;
    std::string dbf = dir.file("pesagem.dbf"), cdx = dir.file("pesagem.cdx"), fpt = dir.file("pesagem.fpt");

    explicit Fixture(int records = 40) {
        auto t = Table::create(dbf, {{"CODIGO", 'C', 6, 0}, {"PLACA", 'C', 7, 0}, {"OBS", 'M', 10, 0}});
        for (int i = 1; i <= records; ++i) {
            t->append();
            t->put("CODIGO", Value(code(i)));
            t->put("PLACA", Value("ABC" + std::to_string(1000 + i % 7)));
            t->put("OBS", Value("obs " + std::to_string(i)));
            t->post();
        }
        t->createTag({"CODIGO", "CODIGO", "", false, false, ""});
        t->createTag({"PLACA", "PLACA+CODIGO", "", false, false, ""});
    }
    static std::string code(int i) {
        char b[8];
        std::snprintf(b, sizeof b, "%06d", i * 7 % 1000);
        return b;
    }
    std::vector<Bytes> files() const { return {readFile(dbf), readFile(cdx), readFile(fpt)}; }
};

enum class Change { Append, Replace };

void makeChange(Table& t, Change c) {
    if (c == Change::Append) {
        t.append();
        t.put("CODIGO", Value("999999"));
        t.put("PLACA", Value("ZZZ9999"));
        t.put("OBS", Value(std::string(300, 'x')));
    } else {
        t.goTo(5);
        t.put("CODIGO", Value("000001"));
        t.put("PLACA", Value("ZZZ0000"));
        t.put("OBS", Value("trocado"));
    }
    t.post();
}

// Whether the table shows the change, after checking it is whole either way.
bool showsChange(Table& t, Change c, uint32_t base) {
    std::vector<std::string> problems = checkTable(t);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(t.headerCount(), t.recordCount());
    t.setOrder("CODIGO");
    if (c == Change::Append) {
        bool found = t.seek(Value("999999"));
        EXPECT_EQ(t.recordCount(), found ? base + 1 : base);
        if (found) {
            EXPECT_EQ(t.getText("OBS"), std::string(300, 'x'));
        }
        return found;
    }
    EXPECT_EQ(t.recordCount(), base);
    bool found = t.seek(Value("000001"));
    EXPECT_TRUE(t.goTo(5));
    EXPECT_EQ(t.getText("OBS"), found ? "trocado" : "obs 5");
    return found;
}

using StopCase = std::tuple<Change, OpenMode, bool /*durable*/, const char* /*step*/>;

class StoppedWriter : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedWriter, NextOpenFindsTheTableBeforeOrAfterTheChange) {
    auto [change, mode, durable, step] = GetParam();
    Fixture fx;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        g_stopAt = step;
        xbase::testing::stepHook = stopHere;
        try {
            OpenOptions o;
            o.mode = mode;
            o.durable = durable;
            auto t = Table::open(fx.dbf, o);
            makeChange(*t, change);
            t.reset();  // an exclusive writer's change ends at close
        } catch (...) {
            _exit(2);
        }
        _exit(3);  // the step never came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer did not stop at " << step;
    OpenOptions o;
    auto t = Table::open(fx.dbf, o);
    // A held change whose first bytes reached the files is written whole by
    // the next open; an exclusive writer's written-through change is undone.
    bool held = mode == OpenMode::Shared || durable;
    bool after = held && (std::strcmp(step, "pages") == 0 || std::strcmp(step, "header") == 0 ||
                          std::strcmp(step, "commit") == 0);
    EXPECT_EQ(showsChange(*t, change, 40), after);
    // The table takes the same change again afterwards.
    makeChange(*t, change);
    EXPECT_TRUE(showsChange(*t, change, change == Change::Append && after ? 41 : 40));
}

std::string stopName(const ::testing::TestParamInfo<StopCase>& i) {
    auto [change, mode, durable, step] = i.param;
    return std::string(change == Change::Append ? "Append" : "Replace") +
           (mode == OpenMode::Shared ? "Shared" : "Exclusive") + (durable ? "Durable" : "Plain") + "_" + step;
}

const auto kChanges = ::testing::Values(Change::Append, Change::Replace);
INSTANTIATE_TEST_SUITE_P(Shared, StoppedWriter,
                         ::testing::Combine(kChanges, ::testing::Values(OpenMode::Shared), ::testing::Bool(),
                                            ::testing::Values("record", "journal", "pages", "header",
                                                              "commit")),
                         stopName);
INSTANTIATE_TEST_SUITE_P(Exclusive, StoppedWriter,
                         ::testing::Combine(kChanges, ::testing::Values(OpenMode::Exclusive),
                                            ::testing::Values(false),
                                            ::testing::Values("record", "pages", "commit")),
                         stopName);
INSTANTIATE_TEST_SUITE_P(ExclusiveDurable, StoppedWriter,
                         ::testing::Combine(kChanges, ::testing::Values(OpenMode::Exclusive),
                                            ::testing::Values(true),
                                            ::testing::Values("journal", "pages", "header")),
                         stopName);

// ---- failed changes ------------------------------------------------------------

using FailCase = std::tuple<OpenMode, bool /*durable*/>;

class FailedIndexUpdate : public ::testing::TestWithParam<FailCase> {};

// The second bag's pages are garbage: the record, its memo and the first
// bag's keys are written before its update throws, and must all go again.
TEST_P(FailedIndexUpdate, LeavesEveryFileByteIdentical) {
    auto [mode, durable] = GetParam();
    Fixture fx;
    std::string extra = fx.dir.file("extra.cdx");
    {
        auto t = Table::open(fx.dbf, in(OpenMode::Exclusive));
        t->createTag({"PLACA2", "PLACA", "", false, false, extra});
    }
    Bytes bag = readFile(extra);
    ASSERT_GE(bag.size(), 2048u);
    patch(extra, bag.size() - 512, Bytes(512, 0xEE));  // the tag's only leaf
    auto before = fx.files();
    Bytes extraBefore = readFile(extra);
    OpenOptions o;
    o.mode = mode;
    o.durable = durable;
    o.indexes = {extra};
    {
        auto t = Table::open(fx.dbf, o);
        for (Change c : {Change::Append, Change::Replace}) {
            EXPECT_THROW(makeChange(*t, c), Error);
            EXPECT_EQ(t->recordCount(), 40u);
        }
    }
    EXPECT_EQ(fx.files(), before);
    EXPECT_EQ(readFile(extra), extraBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, FailedIndexUpdate,
                         ::testing::Combine(::testing::Values(OpenMode::Shared, OpenMode::Exclusive),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<FailCase>& i) {
                             return std::string(std::get<0>(i.param) == OpenMode::Shared ? "Shared"
                                                                                         : "Exclusive") +
                                    (std::get<1>(i.param) ? "Durable" : "Plain");
                         });

// ---- units of several changes ----------------------------------------------------

TEST(ChangeUnit, RollbackUndoesEveryChangeAndCommitKeepsThem) {
    Fixture fx;
    auto before = fx.files();
    OpenOptions o;
    o.durable = true;
    auto t = Table::open(fx.dbf, o);
    t->beginChanges();
    makeChange(*t, Change::Append);
    makeChange(*t, Change::Replace);
    EXPECT_EQ(t->recordCount(), 41u);
    t->rollbackChanges();
    EXPECT_EQ(t->recordCount(), 40u);
    EXPECT_EQ(fx.files(), before);

    uint64_t syncs = syncCount();
    t->beginChanges();
    makeChange(*t, Change::Append);
    makeChange(*t, Change::Replace);
    t->commitChanges();
    // the journal once for the whole unit; the files at the close
    EXPECT_EQ(syncCount() - syncs, 1u);
    syncs = syncCount();
    t.reset();
    // index, memo, table and the emptied journal
    EXPECT_EQ(syncCount() - syncs, 4u);
    auto again = Table::open(fx.dbf, o);
    EXPECT_TRUE(showsChange(*again, Change::Append, 40));
    EXPECT_TRUE(showsChange(*again, Change::Replace, 41));
}

// ---- power cuts ------------------------------------------------------------------

// A durable writer reports five appends done and dies without closing; then
// the machine "restarts": the files named by the case are back to what they
// were before the appends (the kernel never wrote them), the synced journal
// is there. The next open writes the changes again from the journal.
using CutCase = std::vector<int>;  // indexes into Fixture::files(): 0 table, 1 index, 2 memo

class PowerCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PowerCut, NextOpenAfterARestartHasEveryDurableAppend) {
    Fixture fx;
    std::vector<std::string> paths{fx.dbf, fx.cdx, fx.fpt};
    auto before = fx.files();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            OpenOptions o;
            o.durable = true;
            auto t = Table::open(fx.dbf, o);
            for (int i = 0; i < 5; ++i) {
                t->append();
                t->put("CODIGO", Value("9" + std::to_string(10000 + i)));
                t->put("OBS", Value(std::string(100 + i, 'm')));
                t->post();
            }
            _exit(0);  // no close: the files are not synced
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int f : GetParam()) {
        std::ofstream out(paths[f], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(before[f].data()), std::streamsize(before[f].size()));
    }
    xbase::testing::bootId = "11111111-2222-3333-4444-555555555555";
    auto t = Table::open(fx.dbf, OpenOptions{});
    xbase::testing::bootId.clear();
    std::vector<std::string> problems = checkTable(*t);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(t->recordCount(), 45u);
    EXPECT_EQ(t->headerCount(), 45u);
    t->setOrder("CODIGO");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(t->seek(Value("9" + std::to_string(10000 + i)))) << i;
        EXPECT_EQ(t->getText("OBS"), std::string(100 + i, 'm'));
    }
}

INSTANTIATE_TEST_SUITE_P(LostWrites, PowerCut,
                         ::testing::Values(CutCase{}, CutCase{0}, CutCase{1}, CutCase{2}, CutCase{0, 1, 2}));

// ---- the header's record count -----------------------------------------------------

using CountCase = std::tuple<int /*header*/, OpenMode /*next opener*/>;

class HeaderCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(HeaderCount, CheckNamesItAndTheNextWriterMakesItExact) {
    auto [header, mode] = GetParam();
    Fixture fx(12);
    Bytes h{uint8_t(header), uint8_t(header >> 8), uint8_t(header >> 16), uint8_t(header >> 24)};
    patch(fx.dbf, 4, h);
    {
        auto t = Table::open(fx.dbf, in(OpenMode::ReadOnly));
        EXPECT_EQ(t->recordCount(), 12u);
        std::vector<std::string> problems = checkTable(*t);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(header > 12 ? "more" : "fewer"), std::string::npos) << problems[0];
    }
    auto t = Table::open(fx.dbf, in(mode));
    if (mode == OpenMode::Shared) makeChange(*t, Change::Append);
    uint32_t want = mode == OpenMode::Shared ? 13 : 12;
    EXPECT_EQ(t->headerCount(), want);
    EXPECT_TRUE(checkTable(*t).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderCount,
                         ::testing::Combine(::testing::Values(5576, 3),
                                            ::testing::Values(OpenMode::Exclusive, OpenMode::Shared)),
                         [](const ::testing::TestParamInfo<CountCase>& i) {
                             return std::string(std::get<0>(i.param) > 12 ? "Ahead" : "Behind") +
                                    (std::get<1>(i.param) == OpenMode::Shared ? "SharedAppend"
                                                                              : "ExclusiveOpen");
                         });

}  // namespace
