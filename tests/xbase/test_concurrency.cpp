// Two processes append and replace records of one shared table with three
// tags at the same time; afterwards the indexes match the table exactly and
// no record is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "xbase/check.hpp"
#include "xbase/error.hpp"
#include "xbase/table.hpp"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

// Runs two forked stress tests on shared files. In the first, two writer processes each append
// kAppends records to a Shared table with three tags, and after every second append they rewrite
// the PLACA and DATA of one of their own records. The parent then expects 1200 records, no
// problems from checkTable, and every code found by seek in the CODIGO order. In the second, run
// once for CDX and once for NSX, two processes insert and remove keys directly in the single tag
// of a shared index bag under its write lock. The parent then verifies the tree and its key count.
constexpr int kAppends = 600;

// Runs in a child process: appends kAppends records whose codes start with
// `prefix`, and after every second append changes the key fields of one of
// its earlier records. Returns the exit status.
int writer(const std::string& path, char prefix, unsigned seed) {
    try {
        OpenOptions oo;
        oo.mode = OpenMode::Shared;
        auto t = Table::open(path, oo);
        std::mt19937 rnd(seed);
        std::vector<uint32_t> mine;
        for (int i = 1; i <= kAppends; ++i) {
            char code[8];
            // A code is the prefix and five digits, e.g. 'A' and 37 give "A00037": six characters,
            // the CODIGO width, plus the terminator that fits in code[8].
            std::snprintf(code, sizeof code, "%c%05d", prefix, i);
            t->append();
            t->put("CODIGO", Value(std::string(code)));
            t->put("PLACA", Value(std::string("AAA") + std::to_string(rnd() % 10000)));
            t->put("DATA", Value(Date::fromYmd(2024, 1 + static_cast<int>(rnd() % 12),
                                               1 + static_cast<int>(rnd() % 28))));
            t->put("PESO", Value(static_cast<double>(rnd() % 50000)));
            t->post();
            // recno is read after post, so it names the record just appended; mine keeps only this
            // process's records.
            mine.push_back(t->recno());
            t->unlockAll();
            if (i % 2 == 0) {
                // Only records this process appended are rewritten, and CODIGO never changes, so
                // each code stays unique and can be found at the end.
                uint32_t r = mine[rnd() % mine.size()];
                while (!t->lockRecord(r, false)) usleep(100);
                t->goTo(r);
                t->put("PLACA", Value(std::string("ZZZ") + std::to_string(rnd() % 10000)));
                t->put("DATA", Value(Date::fromYmd(2025, 1 + static_cast<int>(rnd() % 12), 1)));
                t->post();
                t->unlockAll();
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer %c: %s\n", prefix, e.what());
        return 1;
    }
}

}  // namespace

TEST(Concurrency, TwoProcessesAppendAndReplaceWithThreeTags) {
    // The process id in the directory name keeps concurrent runs of this test apart.
    fs::path dir = fs::temp_directory_path() / ("xbase-conc-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "t.dbf").string();
    {
        auto t = Table::create(
            path, {{"CODIGO", 'C', 6, 0}, {"PLACA", 'C', 8, 0}, {"DATA", 'D', 8, 0}, {"PESO", 'N', 11, 0}});
        // CODIGO keys never change after the append, while DATACOD and PLACA keys move with every
        // rewrite of PLACA or DATA, so these two tags see both inserts and key changes.
        t->createTag({"CODIGO", "CODIGO", "", false, false, ""});
        t->createTag({"DATACOD", "DTOS(DATA)+CODIGO", "", false, false, ""});
        t->createTag({"PLACA", "PLACA+CODIGO+DTOS(DATA)", "", false, false, ""});
    }
    pid_t children[2];
    const char prefixes[2] = {'A', 'B'};
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        // Seeds 17 and 18 give each child its own sequence of values that repeats from run to run.
        if (children[k] == 0) _exit(writer(path, prefixes[k], 17u + static_cast<unsigned>(k)));
    }
    for (pid_t c : children) {
        int status = 0;
        waitpid(c, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    OpenOptions oo;
    oo.mode = OpenMode::ReadOnly;
    auto t = Table::open(path, oo);
    // 2 * 600 = 1200: the appends of the two writers must not overwrite each other.
    EXPECT_EQ(t->recordCount(), 2u * kAppends);
    std::vector<std::string> problems = checkTable(*t);
    // Each problem from checkTable becomes its own failure, so all of them are shown.
    for (const auto& p : problems) ADD_FAILURE() << p;
    t->setOrder("CODIGO");
    for (char prefix : prefixes)
        for (int i = 1; i <= kAppends; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "%c%05d", prefix, i);
            // Each of the 1200 codes must be found through the CODIGO tag, which shows that no
            // record and no key was lost.
            EXPECT_TRUE(t->seek(Value(std::string(code)))) << code;
        }
    // Closes the table before its directory is removed.
    t.reset();
    fs::remove_all(dir);
}

namespace {

// Inserts (and every second round removes) keys of its own in one shared
// index bag, each change under the bag's write lock.
int bagWriter(const std::string& path, int id) {
    try {
        auto bag = openIndexBag(path, OpenMode::Shared);
        Tag* tag = bag->tags().at(0);
        std::mt19937 rnd(static_cast<unsigned>(id));
        std::vector<std::pair<std::string, uint32_t>> mine;
        for (int i = 0; i < 2000; ++i) {
            char key[16];
            // A key is one letter per process ('A' for id 0, 'B' for id 1) and seven random
            // digits, e.g. "B0042917"; only its first 8 characters, the tag's key length, are
            // stored.
            std::snprintf(key, sizeof key, "%c%07u", 'A' + id, static_cast<unsigned>(rnd() % 10000000));
            bag->lockWrite();
            // The record numbers of the two processes never overlap: id 0 uses 1..2000 and id 1
            // uses 100001..102000. A key is removed by its exact key and record pair, so this
            // holds even when the random digits repeat.
            uint32_t recno = static_cast<uint32_t>(id * 100000 + i + 1);
            tag->insert(std::string(key, 8), recno);
            mine.push_back({std::string(key, 8), recno});
            // Even rounds remove one of this process's keys: 2000 inserts minus 1000 removals
            // leave 1000 keys per process, 2000 in all.
            if (i % 2 == 0) {
                size_t j = rnd() % mine.size();
                // A key this process inserted and has not yet removed must still be present; a
                // false return ends the child with status 1.
                if (!tag->remove(mine[j].first, mine[j].second)) throw std::runtime_error("own key vanished");
                mine.erase(mine.begin() + static_cast<long>(j));
            }
            bag->unlockWrite();
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bag writer %d: %s\n", id, e.what());
        return 1;
    }
}

// Entry source that yields nothing, so createTag builds tag K empty.
class EmptyEntries : public EntrySource {
public:
    bool next(const char*&, uint32_t&) override { return false; }
};

}  // namespace

class SharedBag : public ::testing::TestWithParam<IndexFormat> {};

// The second process opens the bag while the first is already writing: what
// it reads at open must agree with the change counter it reads.
TEST_P(SharedBag, TwoProcessesOpeningAndWritingAtOnceKeepTheTreeWhole) {
    fs::path dir = fs::temp_directory_path() / ("xbase-bag-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string path = (dir / (GetParam() == IndexFormat::Cdx ? "k.cdx" : "k.nsx")).string();
    {
        auto bag = createIndexBag(path, GetParam());
        TagInfo info;
        info.name = "K";
        info.keyExpr = "K";
        info.keyLength = 8;
        EmptyEntries none;
        bag->createTag(info, none);
    }
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) _exit(bagWriter(path, k));
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    auto bag = openIndexBag(path, OpenMode::ReadOnly);
    std::vector<std::string> problems;
    // verify and count run under the read lock.
    bag->lockRead();
    bag->verify(problems);
    EXPECT_EQ(bag->tags().at(0)->count(), 2000u);
    bag->unlockRead();
    for (const auto& p : problems) ADD_FAILURE() << p;
    bag.reset();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Formats, SharedBag, ::testing::Values(IndexFormat::Cdx, IndexFormat::Nsx),
                         [](const auto& info) { return info.param == IndexFormat::Cdx ? "Cdx" : "Nsx"; });
