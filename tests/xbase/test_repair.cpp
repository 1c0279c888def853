// Repairs and rebuilds: a bag is rebuilt from its tag definitions whatever
// its pages hold, a rebuild replaces the file as a whole or not at all, and
// the check reports damaged memo references and impossible headers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/xbasetest.h"
#include "xbase/check.hpp"
#include "xbase/error.hpp"
#include "xbase/rebuild.hpp"
#include "xbase/table.hpp"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

using xbasetest::TempDir;
using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void writeBytes(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t getLe32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

const std::vector<TagSpec> kTags = {
    {"CODIGO", "CODIGO", "", true, false, ""},
    {"DATACOD", "DTOS(DATA)+CODIGO", "", false, false, ""},
    {"PLACA", "PLACA", "PESO > 100", false, true, ""},
};

// A table R.DBF of 600 records with the three tags above in its structural
// bag (r.cdx or r.nsx), several pages per tag.
struct Indexed {
    TempDir dir;
    std::string dbf, bag;
    bool nsx;
    explicit Indexed(bool nsxBag) : nsx(nsxBag) {
        dbf = dir.file("r.dbf");
        bag = dir.file(nsx ? "r.nsx" : "r.cdx");
        auto t = Table::create(dbf, {{"CODIGO", 'C', 6, 0},
                                     {"DATA", 'D', 8, 0},
                                     {"PLACA", 'C', 8, 0},
                                     {"PESO", 'N', 8, 0},
                                     {"OBS", 'M', 10, 0}});
        for (TagSpec s : kTags) {
            s.bagPath = nsx ? bag : "";
            t->createTag(s);
        }
        for (int i = 1; i <= 600; ++i) {
            t->append();
            char code[8];
            std::snprintf(code, sizeof code, "%06d", (i * 7919) % 100000);
            t->put("CODIGO", Value(std::string(code)));
            t->put("DATA", Value(Date::fromYmd(2025, 1 + i % 12, 1 + i % 28)));
            t->put("PLACA", Value("PL" + std::to_string(i % 97)));
            t->put("PESO", Value(double(i % 300)));
            if (i % 50 == 0) t->put("OBS", Value("nota " + std::to_string(i)));
            t->post();
        }
    }

    // Pages a repair may read: the bag's own header and directory, and the
    // tag headers (found by their key expressions). Offsets in page units.
    std::set<size_t> directoryPages(const Bytes& b) const {
        size_t page = nsx ? 1024 : 512;
        std::set<size_t> keep = {0};
        if (!nsx) keep.insert({1, getLe32(b, 0) / 512});
        for (size_t off = 0; off + page <= b.size(); off += page)
            for (const TagSpec& s : kTags) {
                size_t exprAt = off + (nsx ? 14 : 512);
                if (exprAt + s.keyExpr.size() <= b.size() &&
                    std::equal(s.keyExpr.begin(), s.keyExpr.end(), b.begin() + long(exprAt))) {
                    keep.insert(off / page);
                    if (!nsx) keep.insert(off / page + 1);
                }
            }
        return keep;
    }

    std::vector<std::string> check(bool withBag = true) {
        OpenOptions o;
        o.mode = OpenMode::ReadOnly;
        o.openStructural = withBag;
        auto t = Table::open(dbf, o);
        return checkTable(*t);
    }
};

using Damage = std::function<void(Indexed&, Bytes&)>;

struct RepairCase {
    const char* name;
    Damage damage;
    bool directoryReadable;  // false: the definitions must come from elsewhere
};

void garbagePages(Indexed& x, Bytes& b) {
    std::set<size_t> keep = x.directoryPages(b);
    size_t page = x.nsx ? 1024 : 512;
    std::mt19937 rng(7);
    for (size_t p = 0; p * page < b.size(); ++p)
        if (!keep.count(p))
            for (size_t i = 0; i < page && p * page + i < b.size(); ++i) b[p * page + i] = uint8_t(rng());
}

// The free list's head names the last page, which names itself.
void freeListCycle(Indexed& x, Bytes& b) {
    size_t page = x.nsx ? 1024 : 512;
    uint32_t last = uint32_t(b.size() - page);
    if (x.nsx) {
        putLe32(b, 6, last);
        b[last] = 'f';
        putLe32(b, last + 6, last);
    } else {
        putLe32(b, 4, last);
        putLe32(b, last, last);
    }
}

// Every page outside the directory gets sibling (CDX) or child (NSX)
// pointers far past the end of the file.
void wildPointers(Indexed& x, Bytes& b) {
    std::set<size_t> keep = x.directoryPages(b);
    size_t page = x.nsx ? 1024 : 512;
    for (size_t p = 0; p * page < b.size(); ++p)
        if (!keep.count(p)) {
            putLe32(b, p * page + 4, 0x7FFFFE00u);
            putLe32(b, p * page + (x.nsx ? 0 : 8), 0x7FFFFE00u);
        }
}

// The file ends right after the directory: every tree page lies outside.
void cutAfterHeaders(Indexed& x, Bytes& b) {
    std::set<size_t> keep = x.directoryPages(b);
    size_t page = x.nsx ? 1024 : 512;
    b.resize((*keep.rbegin() + 1) * page);
    // NSX keeps a file size of its own; it now says more than the file holds.
}

// More tags than the file could hold: the directory itself is unreadable.
void tagCountBeyondFile(Indexed& x, Bytes& b) {
    if (x.nsx) {
        b[2] = 0xFF;
        b[3] = 0x00;
    } else {
        uint32_t root = getLe32(b, 0);
        b[root + 2] = 0xFF;
        b[root + 3] = 0x7F;
    }
}

void directoryGarbage(Indexed& x, Bytes& b) {
    size_t at = x.nsx ? 14 : getLe32(b, 0);
    for (size_t i = 0; i < 200; ++i) b[at + i] = uint8_t(0xA5 ^ i);
}

const RepairCase kRepairs[] = {
    {"GarbagePages", garbagePages, true},
    {"FreeListCycle", freeListCycle, true},
    {"WildPagePointers", wildPointers, true},
    {"CutAfterTagHeaders", cutAfterHeaders, true},
    {"TagCountBeyondFile", tagCountBeyondFile, false},
    {"DirectoryGarbage", directoryGarbage, false},
};

class RepairBag : public ::testing::TestWithParam<std::tuple<RepairCase, bool>> {};

TEST_P(RepairBag, RebuildsFromTheTagDefinitions) {
    const auto& [c, nsx] = GetParam();
    Indexed x(nsx);
    ASSERT_TRUE(x.check().empty());
    Bytes b = readBytes(x.bag);
    c.damage(x, b);
    writeBytes(x.bag, b);
    bool seen = false;
    try {
        seen = !x.check().empty();
    } catch (const Error&) {
        seen = true;  // the bag does not even open
    }
    EXPECT_TRUE(seen) << "the damage went unnoticed";

    std::vector<TagSpec> defs;
    if (c.directoryReadable) {
        defs = readTagDefinitions(x.bag);
        ASSERT_EQ(defs.size(), kTags.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            EXPECT_EQ(defs[i].name, kTags[i].name);
            EXPECT_EQ(defs[i].keyExpr, kTags[i].keyExpr);
            EXPECT_EQ(defs[i].forExpr, kTags[i].forExpr);
            EXPECT_EQ(defs[i].unique, kTags[i].unique);
            EXPECT_EQ(defs[i].descending, kTags[i].descending);
        }
    } else {
        try {
            readTagDefinitions(x.bag);
            ADD_FAILURE() << "a damaged directory was read";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(nsx ? "r.nsx" : "r.cdx"), std::string::npos) << e.what();
        }
        defs = kTags;  // as the command line or the table catalogue gives them
    }
    {
        OpenOptions o;
        o.mode = OpenMode::Exclusive;
        o.openStructural = false;
        auto t = Table::open(x.dbf, o);
        t->rebuildBag(x.bag, defs);
        t->setOrder("PLACA");
        EXPECT_EQ(t->keyCount(), 398u);  // PESO > 100: 101..299 in each 300 records
    }
    EXPECT_TRUE(x.check().empty());
    EXPECT_FALSE(fs::exists(x.bag + ".new"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RepairBag,
                         ::testing::Combine(::testing::ValuesIn(kRepairs), ::testing::Bool()),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "Nsx" : "Cdx");
                         });

}  // namespace
