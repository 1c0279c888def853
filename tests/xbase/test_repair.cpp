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

// Reads the whole file into memory; a missing file gives an empty vector.
Bytes readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

void writeBytes(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Stores v little-endian in four bytes at b[at]; b must already be at least at + 4 bytes long.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t getLe32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Field order: name, key expression, filter, unique, descending, bag path. CODIGO is unique; PLACA
// keeps only PESO > 100 and is descending.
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
    // For NSX the tag specs name r.nsx as their bag; for CDX the bag path stays empty and the tags
    // go to r.cdx.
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
            // (i*7919) mod 100000 never repeats for i up to 600, since 7919 shares no factor with
            // 100000, so the unique CODIGO tag accepts every record; record 1 gets 007919.
            std::snprintf(code, sizeof code, "%06d", (i * 7919) % 100000);
            t->put("CODIGO", Value(std::string(code)));
            t->put("DATA", Value(Date::fromYmd(2025, 1 + i % 12, 1 + i % 28)));
            t->put("PLACA", Value("PL" + std::to_string(i % 97)));
            t->put("PESO", Value(double(i % 300)));
            // Only every fiftieth record gets a memo, so record 50 holds the first one.
            if (i % 50 == 0) t->put("OBS", Value("nota " + std::to_string(i)));
            t->post();
        }
    }

    // Pages a repair may read: the bag's own header and directory, and the
    // tag headers (found by their key expressions). Offsets in page units.
    std::set<size_t> directoryPages(const Bytes& b) const {
        // Page 0 is always kept. For CDX the page after it is kept too, and so is the page at the
        // offset stored in bytes 0..3.
        size_t page = nsx ? 1024 : 512;
        std::set<size_t> keep = {0};
        if (!nsx) keep.insert({1, getLe32(b, 0) / 512});
        // Any page whose key-expression slot (byte 14 for NSX, the next 512-byte page for CDX)
        // starts with one of the three expressions is a tag header. For CDX both of its pages are
        // kept, e.g. a header at page 6 keeps 6 and 7.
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

    // withBag false opens the table without its structural bag, so only the table and memo are
    // checked.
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
    // false: readTagDefinitions must fail, and the rebuild takes kTags instead.
    bool directoryReadable;  // false: the definitions must come from elsewhere
};

void garbagePages(Indexed& x, Bytes& b) {
    std::set<size_t> keep = x.directoryPages(b);
    size_t page = x.nsx ? 1024 : 512;
    // The fixed seed gives every run the same garbage; the last, partial page is overwritten as
    // well.
    std::mt19937 rng(7);
    for (size_t p = 0; p * page < b.size(); ++p)
        if (!keep.count(p))
            for (size_t i = 0; i < page && p * page + i < b.size(); ++i) b[p * page + i] = uint8_t(rng());
}

// The free list's head names the last page, which names itself.
void freeListCycle(Indexed& x, Bytes& b) {
    size_t page = x.nsx ? 1024 : 512;
    // The offset of the last page. NSX puts it in the header's free-list slot at byte 6, marks the
    // page 'f' and points its own +6 back at itself; CDX uses header byte 4 and the page's first
    // four bytes.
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
            // Both pointer slots of each page get the same far value: bytes 4 and 0 for NSX, bytes
            // 4 and 8 for CDX.
            putLe32(b, p * page + 4, 0x7FFFFE00u);
            putLe32(b, p * page + (x.nsx ? 0 : 8), 0x7FFFFE00u);
        }
}

// The file ends right after the directory: every tree page lies outside.
void cutAfterHeaders(Indexed& x, Bytes& b) {
    std::set<size_t> keep = x.directoryPages(b);
    size_t page = x.nsx ? 1024 : 512;
    // The file is cut after the highest kept page, so only the header and the tag headers remain.
    b.resize((*keep.rbegin() + 1) * page);
    // NSX keeps a file size of its own; it now says more than the file holds.
}

// More tags than the file could hold: the directory itself is unreadable.
void tagCountBeyondFile(Indexed& x, Bytes& b) {
    // Byte 2 of the NSX header becomes 255 (0xFF, 0x00 little-endian); for CDX the two bytes at
    // offset 2 of the directory page pointed to by the header become 0x7FFF, 32767.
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
    // 200 bytes of a fixed pattern at the directory's start: byte 14 for NSX, the offset in header
    // bytes 0..3 for CDX.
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

// The bag first checks clean; then it is damaged on disk, and the check has to notice, by listing
// problems or by refusing to open. The bag is rebuilt with the table opened without it, so the
// damaged file is never read for its tree.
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
    // Where the directory survives, the definitions are read back from the damaged file and must
    // equal kTags field by field, in order.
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
            // A failed read must name the bag file.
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
    // The rebuild works in a ".new" file, and none may be left behind.
    EXPECT_FALSE(fs::exists(x.bag + ".new"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RepairBag,
                         ::testing::Combine(::testing::ValuesIn(kRepairs), ::testing::Bool()),
                         [](const auto& i) {
                             // Each damage runs on both formats, e.g. GarbagePagesNsx and
                             // GarbagePagesCdx.
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "Nsx" : "Cdx");
                         });

struct FailCase {
    const char* name;
    std::function<void(Table&, const std::string& bag)> rebuild;  // must throw
};

// Each case must throw partway through: a progress callback throwing once DATACOD is half done, or
// on reaching PLACA; a key expression "CODIGO+" that does not compile; the same tag named twice;
// and a key joining a character field with a numeric one.
const FailCase kFailures[] = {
    {"ProgressCancelsHalfWayThroughTheSecondTag",
     [](Table& t, const std::string&) {
         t.reindex([](const std::string& tag, uint32_t done, uint32_t total) {
             if (tag == "DATACOD" && done * 2 >= total) throw std::runtime_error("cancelled by the operator");
         });
     }},
    {"ProgressCancelsTheRebuildOfGivenDefinitions",
     [](Table& t, const std::string& bag) {
         t.rebuildBag(bag, kTags, [](const std::string& tag, uint32_t, uint32_t) {
             if (tag == "PLACA") throw std::runtime_error("cancelled");
         });
     }},
    {"SecondDefinitionDoesNotCompile",
     [](Table& t, const std::string& bag) {
         t.rebuildBag(bag, {kTags[0], {"BAD", "CODIGO+", "", false, false, ""}});
     }},
    {"SameTagGivenTwice",
     [](Table& t, const std::string& bag) {
         t.rebuildBag(bag, {kTags[1], kTags[1]});
     }},
    {"NewTagWithAMixedKey",
     [](Table& t, const std::string& bag) {
         t.createTag({"MIXED", "CODIGO+PESO", "", false, false, bag});
     }},
};

class FailedRebuild : public ::testing::TestWithParam<std::tuple<FailCase, bool>> {};

TEST_P(FailedRebuild, KeepsTheOldBagByteForByte) {
    const auto& [c, nsx] = GetParam();
    Indexed x(nsx);
    Bytes before = readBytes(x.bag);
    {
        OpenOptions o;
        o.mode = OpenMode::Exclusive;
        auto t = Table::open(x.dbf, o);
        // An order is set before the failure, to show afterwards that the table still uses the old
        // bag.
        t->setOrder("CODIGO");
        EXPECT_ANY_THROW(c.rebuild(*t, x.bag));
        // The table goes on with the old bag.
        EXPECT_EQ(t->order(), "CODIGO");
        // 007919 is record 1's code, so a successful seek shows the CODIGO tag still works.
        EXPECT_TRUE(t->seek(Value(std::string("007919"))));
    }
    // After the table closes, the bag must match its earlier bytes exactly, with no ".new" file
    // left.
    EXPECT_EQ(readBytes(x.bag), before);
    EXPECT_FALSE(fs::exists(x.bag + ".new"));
    EXPECT_TRUE(x.check().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRebuild,
                         ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "Nsx" : "Cdx");
                         });

// Every rebuild writes a new file and renames it over the bag: the old file
// (still reachable through a second link) is never written, so a crash at any
// moment leaves it or the finished new one.
struct ReplaceCase {
    const char* name;
    std::function<void(Table&, const std::string& bag)> rebuild;
};

// Each case rewrites the bag: reindex, a rebuild from kTags, a new tag, a tag replaced under its
// own name, and a pack after record 3 is deleted.
const ReplaceCase kReplaces[] = {
    {"Reindex", [](Table& t, const std::string&) { t.reindex(); }},
    {"RebuildBag", [](Table& t, const std::string& bag) { t.rebuildBag(bag, kTags); }},
    {"NewTagInTheBag",
     [](Table& t, const std::string& bag) {
         t.createTag({"PESO", "PESO", "", false, false, bag});
     }},
    {"ReplacedTag",
     [](Table& t, const std::string& bag) {
         t.createTag({"PLACA", "PLACA+CODIGO", "", false, false, bag});
     }},
    {"Pack",
     [](Table& t, const std::string&) {
         t.goTo(3);
         t.deleteRecord();
         t.pack();
     }},
};

class AtomicRebuild : public ::testing::TestWithParam<std::tuple<ReplaceCase, bool>> {};

TEST_P(AtomicRebuild, ReplacesTheBagAsAWhole) {
    const auto& [c, nsx] = GetParam();
    Indexed x(nsx);
    Bytes before = readBytes(x.bag);
    // A second hard link keeps the old file reachable; after the rebuild it must still hold the
    // old bytes and be a different file from the bag.
    std::string oldLink = x.dir.file("old-bag");
    fs::create_hard_link(x.bag, oldLink);
    // Mode 0640 is set before the rebuild; the replacement must carry the same permissions.
    chmod(x.bag.c_str(), 0640);
    {
        OpenOptions o;
        o.mode = OpenMode::Exclusive;
        auto t = Table::open(x.dbf, o);
        c.rebuild(*t, x.bag);
        // Only one bag may be open afterwards: the replacement, not the old file as well.
        EXPECT_EQ(t->bags().size(), 1u);
    }
    EXPECT_EQ(readBytes(oldLink), before);
    EXPECT_FALSE(fs::equivalent(oldLink, x.bag));
    EXPECT_EQ(fs::status(x.bag).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::exists(x.bag + ".new"));
    EXPECT_TRUE(x.check().empty());
}

TEST(AtomicRebuild, RebuildNeedsTheTableOpenedExclusively) {
    Indexed x(false);
    Bytes before = readBytes(x.bag);
    // Default options open the table shared; a rebuild then fails with ErrorCode::Access and
    // leaves the bag's bytes as they were.
    auto t = Table::open(x.dbf);
    try {
        t->reindex();
        ADD_FAILURE() << "a shared table was rebuilt";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Access);
    }
    t.reset();
    EXPECT_EQ(readBytes(x.bag), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicRebuild,
                         ::testing::Combine(::testing::ValuesIn(kReplaces), ::testing::Bool()),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "Nsx" : "Cdx");
                         });

// What the check finds beyond the indexes, and (withBag) in the tags.
struct CheckCase {
    const char* name;
    std::function<void(Indexed&)> damage;
    std::vector<std::string> expected;  // each appears in one problem line
    // true: the structural bag is opened as well, so the tags are checked against the records.
    bool withBag = false;
};

void patchDbf(Indexed& x, uint64_t at, const std::string& bytes) {
    std::fstream f(x.dbf, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(at));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Where a field of a record starts in the table file.
uint64_t fieldOf(Indexed& x, uint32_t recno, const char* field) {
    OpenOptions o;
    o.mode = OpenMode::ReadOnly;
    o.openStructural = false;
    auto t = Table::open(x.dbf, o);
    const FieldDef& f = t->fields()[size_t(t->fieldIndex(field))];
    // headerLength plus (recno − 1) record lengths plus the field's offset within the record, e.g.
    // record 1 lies at headerLength + offset.
    return t->headerLength() + uint64_t(recno - 1) * t->layout().recordLength + f.offset;
}
// Record 50 holds the first memo; OBS is the last field of the record.
uint64_t obsOf(Indexed& x, uint32_t recno) { return fieldOf(x, recno, "OBS"); }

// Memo pointers are ten characters, right-aligned: 999999 lies past the memo file's end, "12x4" is
// not a number, and block 2 lies inside the memo header. Bytes 10..11 of the table header set to
// 0xFFFF give a record length of 65535, against fields of 6+8+8+8+10 bytes plus one, 41.
const CheckCase kChecks[] = {
    {"MemoPointerPastTheEnd",
     [](Indexed& x) { patchDbf(x, obsOf(x, 50), "    999999"); },
     {"record 50 field OBS", "999999", "past the end"}},
    {"MemoPointerNotANumber",
     [](Indexed& x) { patchDbf(x, obsOf(x, 7), "   12x4   "); },
     {"record 7 field OBS", "not a block number"}},
    {"MemoPointerIntoTheHeader",
     [](Indexed& x) { patchDbf(x, obsOf(x, 100), "         2"); },
     {"record 100 field OBS", "inside the header"}},
    {"RecordLengthFFFF",
     [](Indexed& x) { patchDbf(x, 10, std::string("\xFF\xFF", 2)); },
     {"record length 65535", "add up to 41"}},
    // A field changed behind the tags' back: each tag over it no longer matches.
    {"KeyFieldChangedUnderATag",
     [](Indexed& x) { patchDbf(x, fieldOf(x, 7, "DATA"), "19991231"); },
     {"tag DATACOD", "key of record 7 is missing or wrong", "stray entry for record 7"},
     true},
    {"KeyFieldChangedUnderAFilteredTag",
     [](Indexed& x) { patchDbf(x, fieldOf(x, 250, "PLACA"), "ZZ999   "); },
     {"tag PLACA", "key of record 250 is missing or wrong"},
     true},
    {"KeyFieldChangedUnderAUniqueTag",
     [](Indexed& x) { patchDbf(x, fieldOf(x, 9, "CODIGO"), "999999"); },
     {"tag CODIGO", "key of record 9 is missing", "key of record 9 differs from its expression"},
     true},
};

class CheckFinds : public ::testing::TestWithParam<CheckCase> {};

// The check may throw instead of listing problems; the message then counts as the single problem
// line.
TEST_P(CheckFinds, NamesTheProblem) {
    const CheckCase& c = GetParam();
    Indexed x(false);
    c.damage(x);
    std::vector<std::string> problems;
    try {
        problems = x.check(c.withBag);
    } catch (const Error& e) {
        problems = {e.what()};
    }
    ASSERT_FALSE(problems.empty());
    for (const std::string& want : c.expected) {
        bool found = false;
        for (const std::string& p : problems) found |= p.find(want) != std::string::npos;
        EXPECT_TRUE(found) << "no problem mentions '" << want << "'; first: " << problems.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckFinds, ::testing::ValuesIn(kChecks),
                         [](const auto& i) { return std::string(i.param.name); });

// A CDX table is given an extra index with the .nsx extension, first empty and then 1500 bytes of
// 0x07. Opening must fail, and the message must say NSX and not CDX.
TEST(CheckFinds, AnEmptyOrDamagedNsxIsNamedNsx) {
    Indexed x(false);
    for (const std::string& content : {std::string(), std::string(1500, '\x07')}) {
        std::string path = x.dir.file("extra.nsx");
        writeBytes(path, Bytes(content.begin(), content.end()));
        OpenOptions o;
        o.mode = OpenMode::ReadOnly;
        o.indexes = {path};
        try {
            Table::open(x.dbf, o);
            ADD_FAILURE() << "a damaged NSX opened";
        } catch (const Error& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("NSX"), std::string::npos) << msg;
            EXPECT_EQ(msg.find("CDX"), std::string::npos) << msg;
        }
    }
}

}  // namespace
