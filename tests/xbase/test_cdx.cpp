// CDX compound index: reading reference files, the model check of inserts and
// removes, bulk builds, free pages, damaged files, shared mode and a check by
// an independent reader.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/xbasetest.h"
#include "xbase/cdx.hpp"
#include "xbase/cdx_page.hpp"
#include "xbase/error.hpp"
#include "xbase/index.hpp"
#include "xbase/keys.hpp"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

using xbasetest::VectorSource;

using Entry = std::pair<std::string, uint32_t>;

// Makes a fresh directory under the system temp path, named from the process id and a per-process
// counter. For example, the third call in process 1234 gives qx_cdx_1234_3. Each call within one
// run therefore gets its own directory.
fs::path tempDir() {
    static int n = 0;
    fs::path p =
        fs::temp_directory_path() / ("qx_cdx_" + std::to_string(getpid()) + "_" + std::to_string(++n));
    // Clears anything left under the same name by an earlier process that had the same id, so
    // every test starts with an empty directory.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Collects every (key, recno) pair by going from first() through next() until it returns false, so
// an empty tag gives an empty vector. The tests compare the result with a sorted std::set or
// vector, so they expect ascending order of the pairs.
std::vector<Entry> walk(Tag& tag) {
    std::vector<Entry> out;
    auto c = tag.cursor();
    for (bool ok = c->first(); ok; ok = c->next()) out.emplace_back(std::string(c->key()), c->recno());
    return out;
}

// verify appends one text per problem it finds; a sound file yields an empty vector, which is what
// the tests compare against.
std::vector<std::string> problemsOf(IndexBag& bag) {
    std::vector<std::string> p;
    bag.verify(p);
    return p;
}

// The key expression is set to the tag name. unique, descending and forExpr keep their defaults
// unless the caller changes them afterwards, as SeveralTagsUniqueEmptyAndHeader does.
TagInfo makeInfo(const std::string& name, uint16_t len, KeyType type = KeyType::Character) {
    TagInfo i;
    i.name = name;
    i.keyExpr = name;
    i.keyLength = len;
    i.keyType = type;
    return i;
}

// Decimal text padded with blanks to len, or cut if longer. For example, charKey(250, 10) is "250"
// plus 7 blanks, and charKey(123456, 4) is "1234". Because the blank byte sorts below '0', "250 "
// comes before "2500".
std::string charKey(uint64_t v, uint16_t len) {
    std::string s = std::to_string(v);
    s.resize(len, ' ');
    return s;
}

// ---------------------------------------------------------------- fixtures

struct FixtureRow {
    // Directory under fixtures/xbase, index file name inside it, and the tag to walk.
    std::string folder, file, tag;
};

// Lets gtest print a parameter as folder/file:tag in failure messages.
std::ostream& operator<<(std::ostream& os, const FixtureRow& r) {
    return os << r.folder << "/" << r.file << ":" << r.tag;
}

// Key type of each reference tag by name. The reader is told these types through setKeyType after
// every open; at() throws for a name that is not in the table.
const std::map<std::string, KeyType>& fixtureTypes() {
    static const std::map<std::string, KeyType> t = {
        {"CODIGO", KeyType::Character}, {"DATACOD", KeyType::Character}, {"PLACA", KeyType::Character},
        {"NOME", KeyType::Character},   {"STRPESO", KeyType::Character}, {"PLACAD", KeyType::Character},
        {"PLACAU", KeyType::Character}, {"ATIVOS", KeyType::Character},  {"PESO", KeyType::Numeric},
        {"SALDO", KeyType::Numeric},    {"DATA", KeyType::Date},         {"ATIVO", KeyType::Logical}};
    return t;
}

// Three rows per table entry: the tag inside each of the two compound sample.cdx files, and the
// separate file named after the lowercased tag. The 12 entries give 36 rows.
std::vector<FixtureRow> fixtureRows() {
    std::vector<FixtureRow> rows;
    for (auto& [tag, type] : fixtureTypes()) {
        rows.push_back({"cdx_struct_fox_flex", "sample.cdx", tag});
        rows.push_back({"cdx_struct_vfp_std", "sample.cdx", tag});
        std::string lower = tag;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        rows.push_back({"cdx_separate_fox_std", lower + ".cdx", tag});
    }
    return rows;
}

class CdxFixture : public ::testing::TestWithParam<FixtureRow> {};

// Copies one reference index to a temp directory, walks one tag in its own order and compares each
// entry with the reference dump, one "recno<TAB>key" line per entry.
TEST_P(CdxFixture, WalksLikeTheReference) {
    const FixtureRow& row = GetParam();
    fs::path dir = fs::path(QX_SHARED_DIR) / "fixtures/xbase" / row.folder;
    // A missing fixture skips the test instead of failing it.
    if (!fs::exists(dir / row.file)) GTEST_SKIP() << "reference files absent";
    fs::path tmp = tempDir();
    fs::copy_file(dir / row.file, tmp / row.file);
    // copy_file carries over the source's permissions; setting owner read and write here lets the
    // copy be opened and removed later.
    fs::permissions(tmp / row.file, fs::perms::owner_read | fs::perms::owner_write);
    auto bag = openCdx(File::open((tmp / row.file).string(), OpenMode::ReadOnly));
    // Every tag in the bag gets its type, not only the tag under test.
    for (Tag* t : bag->tags()) t->setKeyType(fixtureTypes().at(t->info().name));
    Tag* tag = bag->tag(row.tag);
    ASSERT_NE(tag, nullptr);
    KeyType type = fixtureTypes().at(row.tag);
    EXPECT_EQ(tag->info().keyType, type);

    std::ifstream in(dir / "expected" / (row.tag + ".tsv"));
    ASSERT_TRUE(in.good());
    std::vector<std::string> expected;
    // Blank lines in the dump, such as a trailing one, are not entries.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) expected.push_back(line);

    std::vector<std::string> got;
    auto c = tag->cursor();
    // A descending tag is walked from last() by prev(), and each step is compared in that order
    // with the dump.
    bool desc = tag->info().descending;
    for (bool ok = desc ? c->last() : c->first(); ok; ok = desc ? c->prev() : c->next())
        got.push_back(std::to_string(c->recno()) + "\t" + keyToText(c->key(), type));
    // Checking the sizes first keeps the indexed loop below inside both vectors.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (type != KeyType::Numeric) {
            ASSERT_EQ(got[i], expected[i]) << "entry " << i;
            continue;
        }
        // The reference dumps print numbers with two decimals; keyToText picks
        // the shortest form, so numeric keys are compared by value.
        size_t tg = got[i].find('\t'), te = expected[i].find('\t');
        // The record number part is still compared as exact text.
        ASSERT_EQ(got[i].substr(0, tg), expected[i].substr(0, te)) << "entry " << i;
        ASSERT_DOUBLE_EQ(std::stod(got[i].substr(tg + 1)), std::stod(expected[i].substr(te + 1)))
            << "entry " << i;
    }
    EXPECT_EQ(tag->count(), expected.size());
    EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
    // The bag is released before its directory is deleted.
    bag.reset();
    fs::remove_all(tmp);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// For example, cdx_struct_fox_flex with CODIGO gives cdx_struct_fox_flex_CODIGO. Folder plus tag
// is unique because each folder has one row per tag.
INSTANTIATE_TEST_SUITE_P(Reference, CdxFixture, ::testing::ValuesIn(fixtureRows()), [](const auto& info) {
    std::string n = info.param.folder + "_" + info.param.tag;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

// Reads the tag directory of one compound reference file. Looking up "placad" in lowercase finds
// PLACAD, so tag() lookup is not case-sensitive as far as this test goes.
TEST(CdxFixtureInfo, HeaderFields) {
    fs::path dir = fs::path(QX_SHARED_DIR) / "fixtures/xbase/cdx_struct_vfp_std";
    if (!fs::exists(dir / "sample.cdx")) GTEST_SKIP() << "reference files absent";
    fs::path tmp = tempDir();
    fs::copy_file(dir / "sample.cdx", tmp / "sample.cdx");
    auto bag = openCdx(File::open((tmp / "sample.cdx").string(), OpenMode::ReadOnly));
    EXPECT_EQ(bag->tags().size(), 12u);
    EXPECT_TRUE(bag->tag("placad")->info().descending);
    EXPECT_TRUE(bag->tag("PLACAU")->info().unique);
    EXPECT_EQ(bag->tag("ATIVOS")->info().forExpr, "ATIVO");
    EXPECT_EQ(bag->tag("DATACOD")->info().keyExpr, "DTOS(DATA)+CODIGO");
    EXPECT_EQ(bag->tag("DATACOD")->info().keyLength, 18);
}

// A bulk build of the reference entries gives leaves with the same bytes as
// the reference file (apart from sibling pointers, which depend on placement).
TEST(CdxFixtureInfo, BulkLeavesMatchReference) {
    fs::path dir = fs::path(QX_SHARED_DIR) / "fixtures/xbase/cdx_separate_fox_std";
    for (const char* name : {"codigo", "datacod", "placa", "peso"}) {
        // GTEST_SKIP returns from the whole test body, so the first missing file skips all four
        // names.
        if (!fs::exists(dir / (std::string(name) + ".cdx"))) GTEST_SKIP() << "reference files absent";
        fs::path tmp = tempDir();
        fs::copy_file(dir / (std::string(name) + ".cdx"), tmp / "ref.cdx");
        auto ref = openCdx(File::open((tmp / "ref.cdx").string(), OpenMode::ReadOnly));
        // A separate index file holds a single tag, taken as the first one.
        Tag* rt = ref->tags().at(0);
        rt->setKeyType(fixtureTypes().at(rt->info().name));
        std::vector<Entry> entries = walk(*rt);
        std::string built = (tmp / "new.cdx").string();
        {
            // The new bag goes out of scope at the end of this block, before its raw bytes are
            // read below.
            auto bag = createCdx(File::create(built));
            VectorSource src(entries);
            bag->createTag(rt->info(), src);
        }
        auto leaves = [](const std::string& path) {
            std::ifstream f(path, std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            std::vector<std::string> out;
            // Pages are read in 512-byte steps starting at byte 1536; earlier bytes and a short
            // tail are not examined.
            for (size_t off = 1536; off + 512 <= all.size(); off += 512) {
                // The first two bytes of the page, read as a little-endian 16-bit value.
                uint16_t attr = uint16_t(uint8_t(all[off]) | (uint8_t(all[off + 1]) << 8));
                // For pages whose value is 2 or 3, bytes 0-3 and 12-511 are kept. Bytes 4-11 are
                // the part the comparison leaves out.
                if (attr == 2 || attr == 3) out.push_back(all.substr(off, 4) + all.substr(off + 12, 500));
            }
            return out;
        };
        std::vector<std::string> a = leaves((tmp / "ref.cdx").string()), b = leaves(built);
        // Matching leaf counts are checked first so the loop below indexes both vectors safely.
        ASSERT_EQ(a.size(), b.size()) << name;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << name << " leaf " << i;
    }
}

// ---------------------------------------------------------------- model

// Runs random inserts and removes against a std::set and compares.
void modelRun(KeyType type, uint16_t keyLen, unsigned seed) {
    fs::path tmp = tempDir();
    std::string path = (tmp / "m.cdx").string();
    // Expected contents. As a set of (key, recno) pairs it sorts in the order walk must return,
    // and inserting a pair it already holds reports false, just as the tag must.
    std::set<Entry> model;
    // A fixed seed makes every failing sequence repeatable.
    std::mt19937_64 rng(seed);
    // Numeric keys take at most 5000 values. Character keys are "K", a digit, zero to two 'x' and
    // a number, padded to keyLen. For example, v=10 gives "K3x10" followed by blanks.
    auto makeKey = [&](uint64_t v) {
        if (type == KeyType::Numeric) return numberKey(double(v % 5000));
        // Shared prefixes and trailing blanks exercise both compressions.
        std::string s = "K" + std::to_string(v % 7) + std::string(v % 3, 'x') + std::to_string(v % 4000);
        s.resize(keyLen, ' ');
        return s;
    };
    // Rounds 0-1 give record numbers 1..3000, rounds 2-3 give 4001..7000, rounds 4-5 give
    // 1..3,000,000, and rounds 6-7 give 1..0xF0000000. Later rounds therefore mix much larger
    // record numbers in with the entries already stored.
    auto recnoFor = [&](unsigned round) -> uint32_t {
        uint32_t r = uint32_t(rng() % 3000) + 1;
        if (round >= 2) r += 4000;
        if (round >= 4) r = uint32_t(rng() % 3000000) + 1;
        if (round >= 6) r = uint32_t(rng() % 0xF0000000u) + 1;
        return r;
    };
    {
        auto bag = createCdx(File::create(path));
        // The empty tag is created and its bag closed before the rounds, so round 0 starts by
        // reopening an empty file.
        bag->createTag(makeInfo("T", keyLen, type), *std::make_unique<VectorSource>(std::vector<Entry>{}));
    }
    // Each round reopens the file in exclusive mode, so what earlier rounds wrote is read back
    // from disk.
    for (unsigned round = 0; round < 8; ++round) {
        auto bag = openCdx(File::open(path, OpenMode::Exclusive));
        Tag* tag = bag->tag("T");
        tag->setKeyType(type);
        ASSERT_EQ(walk(*tag), std::vector<Entry>(model.begin(), model.end()))
            << "after reopen, round " << round;
        for (int batch = 0; batch < 4; ++batch) {
            for (int i = 0; i < 1500; ++i) {
                // About one operation in three removes an entry, as long as the model is not
                // empty.
                if (rng() % 3 == 0 && !model.empty()) {
                    auto it = model.begin();
                    // The victim is one of the first 200 entries or, half the time, the last one,
                    // so removals hit both ends of the order.
                    std::advance(it, rng() % std::min<size_t>(model.size(), 200));
                    if (rng() % 2) it = std::prev(model.end());
                    ASSERT_TRUE(tag->remove(it->first, it->second));
                    model.erase(it);
                } else {
                    Entry e{makeKey(rng()), recnoFor(round)};
                    // insert must return true exactly when the pair was new to the model;
                    // repeating an existing (key, recno) pair must return false.
                    bool fresh = model.insert(e).second;
                    ASSERT_EQ(tag->insert(e.first, e.second), fresh);
                }
            }
            // A full comparison and a count check after each of the 4 batches of 1500 operations.
            ASSERT_EQ(walk(*tag), std::vector<Entry>(model.begin(), model.end())) << "round " << round;
            ASSERT_EQ(tag->count(), model.size());
        }
        EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
    }
    // Remove everything: the tree collapses to an empty root leaf.
    auto bag = openCdx(File::open(path, OpenMode::Exclusive));
    Tag* tag = bag->tag("T");
    tag->setKeyType(type);
    // Every pair still in the model is removed; afterwards the count must be 0 and verify must
    // report nothing.
    for (auto& e : model) ASSERT_TRUE(tag->remove(e.first, e.second));
    EXPECT_EQ(tag->count(), 0u);
    EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
    // The bag is closed before its directory is deleted.
    bag.reset();
    fs::remove_all(tmp);
}

TEST(CdxModel, CharacterKeys) { modelRun(KeyType::Character, 20, 1); }
TEST(CdxModel, NumericKeys) { modelRun(KeyType::Numeric, 8, 2); }
// 200-byte keys are mostly trailing blanks, since makeKey text is at most eight characters.
TEST(CdxModel, LongKeys) { modelRun(KeyType::Character, 200, 3); }

TEST(CdxModel, CursorFollowsChanges) {
    fs::path tmp = tempDir();
    auto bag = createCdx(File::create((tmp / "c.cdx").string()));
    std::vector<Entry> v;
    // Key i*10 goes with record i, so "2500" belongs to record 250. The keys sort as text, not by
    // number.
    for (uint32_t i = 1; i <= 5000; ++i) v.emplace_back(charKey(i * 10, 10), i);
    std::sort(v.begin(), v.end());
    VectorSource src(v);
    Tag* tag = bag->createTag(makeInfo("C", 10), src);
    auto c = tag->cursor();
    ASSERT_TRUE(c->seek(charKey(2500, 10)));
    EXPECT_EQ(c->recno(), 250u);
    // Remove the current entry and insert around it: next() goes on in order.
    ASSERT_TRUE(tag->remove(charKey(2500, 10), 250));
    ASSERT_TRUE(tag->insert(charKey(2500, 10), 9999));
    ASSERT_TRUE(c->next());
    EXPECT_EQ(std::string(c->key()), charKey(2500, 10));
    EXPECT_EQ(c->recno(), 9999u);
    ASSERT_TRUE(c->prev());
    EXPECT_EQ(std::string(c->key()), charKey(250, 10));  // "250 " sorts before "2500"
    // Prefix seeks.
    ASSERT_TRUE(c->seek("4999"));
    EXPECT_EQ(std::string(c->key()), charKey(49990, 10));
    // seekLast puts the cursor on the last key starting with "1", so the following entry starts
    // with "2".
    ASSERT_TRUE(c->seekLast("1"));
    EXPECT_EQ(std::string(c->key()).substr(0, 1), "1");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(std::string(c->key()).substr(0, 1), "2");
    // No key starts with "A", and none starts with "0" because every key is i*10 written without
    // leading zeros.
    EXPECT_FALSE(c->seek("A"));
    EXPECT_FALSE(c->seekLast("0"));
    // Moving past the last entry fails and leaves the cursor invalid.
    ASSERT_TRUE(c->last());
    EXPECT_FALSE(c->next());
    EXPECT_FALSE(c->valid());
}

// ---------------------------------------------------------------- bulk, free pages, several tags

TEST(CdxBuild, BulkThenChanges) {
    fs::path tmp = tempDir();
    std::string path = (tmp / "b.cdx").string();
    std::vector<Entry> v;
    std::mt19937 rng(7);
    // Keys can repeat, but the record numbers 1..20000 keep every pair distinct.
    for (uint32_t i = 1; i <= 20000; ++i) v.emplace_back(charKey(rng() % 100000, 12), i);
    std::sort(v.begin(), v.end());
    std::set<Entry> model(v.begin(), v.end());
    {
        auto bag = createCdx(File::create(path));
        VectorSource src(v);
        Tag* tag = bag->createTag(makeInfo("B", 12), src);
        EXPECT_EQ(walk(*tag), v);
        EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
        // Each step inserts a pair whose record number, 20001 and up, is not in the bulk set, so
        // insert must succeed. It then removes a random bulk entry; a victim picked a second time
        // must make remove return false, matching erase returning 0.
        for (uint32_t i = 0; i < 3000; ++i) {
            Entry e{charKey(rng() % 100000, 12), 20001 + i};
            model.insert(e);
            ASSERT_TRUE(tag->insert(e.first, e.second));
            const Entry& victim = v[rng() % v.size()];
            EXPECT_EQ(tag->remove(victim.first, victim.second), model.erase(victim) == 1);
        }
    }
    // The first bag was destroyed at the end of the block, so this reopen checks what reached the
    // file.
    auto bag = openCdx(File::open(path, OpenMode::Exclusive));
    EXPECT_EQ(walk(*bag->tag("B")), std::vector<Entry>(model.begin(), model.end()));
    EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
}

TEST(CdxBuild, DeleteThenCreateReusesPages) {
    fs::path tmp = tempDir();
    std::string path = (tmp / "f.cdx").string();
    std::vector<Entry> a, b;
    for (uint32_t i = 1; i <= 8000; ++i) a.emplace_back(charKey(i, 10), i);
    for (uint32_t i = 1; i <= 8000; ++i) b.emplace_back(charKey(i + 50000, 16), i);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    auto bag = createCdx(File::create(path));
    VectorSource sa(a), sb(b);
    bag->createTag(makeInfo("A", 10), sa);
    bag->createTag(makeInfo("BIG", 16), sb);
    bag->flush();
    // The size is taken after flush so it covers both tags.
    uint64_t size = fs::file_size(path);
    // Deleting by the lowercase name removes BIG.
    bag->deleteTag("big");
    EXPECT_EQ(bag->tags().size(), 1u);
    EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
    VectorSource sb2(b);
    Tag* t = bag->createTag(makeInfo("BIG", 16), sb2);
    bag->flush();
    // An unchanged size shows that the rebuilt tag fits into the pages freed by the delete.
    EXPECT_EQ(fs::file_size(path), size);
    EXPECT_EQ(walk(*t), b);
    // Replacing a tag by name works the same way.
    VectorSource sa2(a);
    // Creating a tag under an existing name replaces it: the tag count stays at 2 and the file
    // does not grow.
    bag->createTag(makeInfo("A", 10), sa2);
    bag->flush();
    EXPECT_EQ(fs::file_size(path), size);
    EXPECT_EQ(bag->tags().size(), 2u);
    EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
    bag.reset();
    auto again = openCdx(File::open(path, OpenMode::Exclusive));
    EXPECT_EQ(walk(*again->tag("A")), a);
    EXPECT_EQ(walk(*again->tag("BIG")), b);
}

TEST(CdxBuild, SeveralTagsUniqueEmptyAndHeader) {
    fs::path tmp = tempDir();
    std::string path = (tmp / "s.cdx").string();
    {
        auto bag = createCdx(File::create(path));
        std::vector<Entry> none;
        VectorSource s0(none);
        bag->createTag(makeInfo("EMPTY", 4), s0);
        // The tag is unique, so the bulk build keeps only the first "AA" pair, the one with record
        // 1.
        std::vector<Entry> dup{{"AA", 1}, {"AA", 2}, {"BB", 3}};
        TagInfo u = makeInfo("UNI", 2);
        u.unique = true;
        u.descending = true;
        u.forExpr = "ATIVO";
        VectorSource s1(dup);
        Tag* ut = bag->createTag(u, s1);
        EXPECT_EQ(walk(*ut), (std::vector<Entry>{{"AA", 1}, {"BB", 3}}));
        // A unique tag rejects a second entry with an existing key, whatever its record number.
        EXPECT_FALSE(ut->insert("AA", 7));
        EXPECT_TRUE(ut->insert("CC", 7));
        for (int i = 0; i < 30; ++i) {
            std::vector<Entry> v{{charKey(i, 6), uint32_t(i + 1)}};
            VectorSource s(v);
            bag->createTag(makeInfo("T" + std::to_string(i), 6), s);
        }
        // 2 named tags plus 30 numbered ones.
        EXPECT_EQ(bag->tags().size(), 32u);
        EXPECT_EQ(problemsOf(*bag), std::vector<std::string>{});
    }
    auto bag = openCdx(File::open(path, OpenMode::Exclusive));
    ASSERT_EQ(bag->tags().size(), 32u);
    // Tags come back in the order they were created.
    EXPECT_EQ(bag->tags()[0]->info().name, "EMPTY");
    EXPECT_EQ(bag->tags()[0]->count(), 0u);
    Tag* u = bag->tag("uni");
    EXPECT_TRUE(u->info().unique);
    EXPECT_TRUE(u->info().descending);
    EXPECT_EQ(u->info().forExpr, "ATIVO");
    EXPECT_EQ(u->info().keyExpr, "UNI");
    // AA/1, BB/3 and the inserted CC/7.
    EXPECT_EQ(walk(*u).size(), 3u);
    EXPECT_EQ(walk(*bag->tag("T17")), (std::vector<Entry>{{charKey(17, 6), 18}}));
    // Header bytes as documented.
    std::ifstream f(path, std::ios::binary);
    std::string head(1024, '\0');
    f.read(head.data(), 1024);
    EXPECT_EQ(uint8_t(head[14]), 0xE0);
    EXPECT_EQ(uint8_t(head[15]), 0x01);
    // The expected string is built with an explicit length of 8 because it contains NUL bytes that
    // would otherwise end it early.
    EXPECT_EQ(head.substr(16, 8), std::string("\x00\x04\x00\x02RCHB", 8));
}

// ---------------------------------------------------------------- damage

std::string buildSample(const fs::path& dir, size_t n = 5000) {
    // n keys charKey(i, 10) with record i, sorted as text, in one tag named D. The bag is
    // destroyed on return, before the caller damages the file.
    std::string path = (dir / "d.cdx").string();
    std::vector<Entry> v;
    for (uint32_t i = 1; i <= n; ++i) v.emplace_back(charKey(i, 10), i);
    std::sort(v.begin(), v.end());
    auto bag = createCdx(File::create(path));
    VectorSource s(v);
    bag->createTag(makeInfo("D", 10), s);
    return path;
}

// Opening with in|out writes over the file in place without truncating it; the n bytes are written
// exactly as they lie in memory.
void patch(const std::string& path, uint64_t off, const void* data, size_t n) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(off));
    f.write(static_cast<const char*>(data), std::streamsize(n));
}

// Bytes the read does not reach stay zero.
uint32_t readLe32(const std::string& path, uint64_t off) {
    std::ifstream f(path, std::ios::binary);
    f.seekg(std::streamoff(off));
    unsigned char b[4] = {};
    f.read(reinterpret_cast<char*>(b), 4);
    return cdx::getLe32(b);
}

// Reads the whole tag, expecting either success or a clean Error.
bool readsCleanly(const std::string& path) {
    // Open, walk, count, seek and a full backward walk of every tag. The result is true only when
    // nothing throws and verify finds no problems. An Error must carry ErrorCode::Corrupt and name
    // the file path; any other exception type propagates and fails the test.
    try {
        auto bag = openCdx(File::open(path, OpenMode::ReadOnly));
        for (Tag* t : bag->tags()) {
            walk(*t);
            t->count();
            auto c = t->cursor();
            c->seek("2500");
            for (bool ok = c->last(); ok; ok = c->prev()) {
            }
        }
        return problemsOf(*bag).empty();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Corrupt) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        return false;
    }
}

TEST(CdxDamage, PointerOutOfRange) {
    fs::path tmp = tempDir();
    std::string path = buildSample(tmp);
    uint32_t header = 0x600;  // first tag header after the directory and its root
    // An offset far beyond the end of a sample file of this size.
    uint32_t bad = 0x7FFFFE00;
    patch(path, header, &bad, 4);
    EXPECT_FALSE(readsCleanly(path));
    // This open has no try, so the damage here must not stop opening; it has to show up through
    // verify instead.
    auto bag = openCdx(File::open(path, OpenMode::ReadOnly));
    auto p = problemsOf(*bag);
    ASSERT_FALSE(p.empty());
}

TEST(CdxDamage, SiblingCycle) {
    fs::path tmp = tempDir();
    std::string path = buildSample(tmp);
    // The tag header at 0x600 begins with the root page offset, stored little-endian.
    uint32_t root = readLe32(path, 0x600);
    // The first child of the root is a leaf: point its right link at itself.
    std::ifstream f(path, std::ios::binary);
    unsigned char page[512];
    f.seekg(root);
    f.read(reinterpret_cast<char*>(page), 512);
    ASSERT_EQ(page[0] & 2, 0) << "sample should have a branch root";
    // Skips 12 + 10 + 4 = 26 bytes into the root page and reads the first child offset as
    // big-endian.
    uint32_t child = cdx::getBe32(page + 12 + 10 + 4);
    // Writes the child's own offset at byte 8 of the child page, the right link named in the
    // comment above.
    patch(path, child + 8, &child, 4);
    EXPECT_FALSE(readsCleanly(path));
}

TEST(CdxDamage, TruncatedFile) {
    fs::path tmp = tempDir();
    std::string path = buildSample(tmp);
    // Three lengths are tried: half the file, 700 bytes, and 10 bytes.
    fs::resize_file(path, fs::file_size(path) / 2);
    EXPECT_FALSE(readsCleanly(path));
    fs::resize_file(path, 700);
    EXPECT_FALSE(readsCleanly(path));
    fs::resize_file(path, 10);
    EXPECT_FALSE(readsCleanly(path));
}

TEST(CdxDamage, GarbagePages) {
    fs::path tmp = tempDir();
    std::string path = buildSample(tmp);
    std::mt19937 rng(3);
    uint64_t size = fs::file_size(path);
    // Forty copies, each with 20 random bytes overwritten. The result of readsCleanly is ignored:
    // the test only requires that no crash occurs and that any Error raised is Corrupt and names
    // the path.
    for (int round = 0; round < 40; ++round) {
        std::string copy = (tmp / ("g" + std::to_string(round) + ".cdx")).string();
        fs::copy_file(path, copy);
        for (int k = 0; k < 20; ++k) {
            unsigned char b = uint8_t(rng());
            // Offsets fall in [1024, size), so the first 1024 bytes stay intact.
            patch(copy, 1024 + rng() % (size - 1024), &b, 1);
        }
        readsCleanly(copy);
    }
}

// ---------------------------------------------------------------- shared mode

TEST(CdxShared, SecondHandleSeesChanges) {
    fs::path tmp = tempDir();
    std::string path = buildSample(tmp, 3000);
    auto a = openCdx(File::open(path, OpenMode::Shared));
    auto b = openCdx(File::open(path, OpenMode::Shared));
    // b reads under a read lock and keeps its cursor on 1500 while a writes.
    b->lockRead();
    EXPECT_EQ(b->tag("D")->count(), 3000u);
    auto cb = b->tag("D")->cursor();
    ASSERT_TRUE(cb->seek(charKey(1500, 10)));
    b->unlockRead();

    a->lockWrite();
    // 2000 inserts and one removal under a single write lock, giving 3000 + 2000 - 1 entries.
    for (uint32_t i = 0; i < 2000; ++i) ASSERT_TRUE(a->tag("D")->insert(charKey(100000 + i, 10), 5000 + i));
    ASSERT_TRUE(a->tag("D")->remove(charKey(1500, 10), 1500));
    a->unlockWrite();

    b->lockRead();
    EXPECT_EQ(b->tag("D")->count(), 5000u - 1);
    ASSERT_TRUE(cb->next());  // the cursor's entry is gone: it moves to the next one
    EXPECT_EQ(std::string(cb->key()), charKey(1501, 10));
    b->unlockRead();

    b->lockWrite();
    ASSERT_TRUE(b->tag("D")->insert(charKey(777777, 10), 1));
    b->unlockWrite();
    a->lockRead();
    auto ca = a->tag("D")->cursor();
    EXPECT_TRUE(ca->seek(charKey(777777, 10)));
    EXPECT_EQ(ca->recno(), 1u);
    a->unlockRead();
    EXPECT_EQ(problemsOf(*a), std::vector<std::string>{});
    // Counter: two write sessions.
    EXPECT_EQ(readLe32(path, 8), 0x02000000u);
}

TEST(CdxShared, SecondProcessSeesChanges) {
    fs::path tmp = tempDir();
    std::string path = buildSample(tmp, 3000);
    auto mine = openCdx(File::open(path, OpenMode::Shared));
    mine->lockRead();
    ASSERT_EQ(mine->tag("D")->count(), 3000u);
    mine->unlockRead();
    // The child process opens its own handle and makes 500 inserts, each under its own write lock.
    // Its exit code is 1 if an insert is refused and 2 if anything throws.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int rc = 0;
        try {
            auto other = openCdx(File::open(path, OpenMode::Shared));
            for (uint32_t i = 0; i < 500; ++i) {
                other->lockWrite();
                if (!other->tag("D")->insert(charKey(200000 + i, 10), 4000 + i)) rc = 1;
                other->unlockWrite();
            }
        } catch (...) {
            rc = 2;
        }
        // _exit ends the child at once, without exit handlers and without running the rest of the
        // test program.
        _exit(rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    mine->lockRead();
    // 3000 original entries plus the child's 500; the child's last key, 200499, carries record
    // 4499.
    EXPECT_EQ(mine->tag("D")->count(), 3500u);
    auto c = mine->tag("D")->cursor();
    EXPECT_TRUE(c->seek(charKey(200499, 10)));
    EXPECT_EQ(c->recno(), 4499u);
    mine->unlockRead();
    EXPECT_EQ(problemsOf(*mine), std::vector<std::string>{});
}

// ---------------------------------------------------------------- independent reader

TEST(CdxPerl, IndependentReaderAgrees) {
    // The comparison needs the XBase::Index Perl module; without it the test is skipped.
    if (std::system("perl -MXBase::Index -e 1 2>/dev/null") != 0)
        GTEST_SKIP() << "XBase::Index not installed";
    fs::path tmp = tempDir();
    std::string path = (tmp / "p.cdx").string();
    std::set<Entry> model;
    {
        auto bag = createCdx(File::create(path));
        std::vector<Entry> none;
        VectorSource s(none);
        Tag* t = bag->createTag(makeInfo("PERL", 14), s);
        std::mt19937 rng(11);
        for (uint32_t i = 1; i <= 6000; ++i) {
            // "P", a number below 900, "-" and a number below 50, padded to 14 bytes, so many keys
            // repeat with different record numbers.
            std::string k = "P" + std::to_string(rng() % 900) + "-" + std::to_string(rng() % 50);
            k.resize(14, ' ');
            // Records below 5000 keep their number; from i=5000 they jump to i*1000, for example
            // 5,000,000.
            uint32_t r = i < 5000 ? i : i * 1000;
            model.insert({k, r});
            t->insert(k, r);
        }
    }
    std::string out = (tmp / "out.txt").string();
    // The Perl script prints "recno<TAB>key" for each entry in index order into out.txt, which is
    // read back below.
    std::string cmd =
        "perl -MXBase::Index -e '$i = XBase::Index->new($ARGV[0], tag => \"PERL\", type => \"C\") or die; "
        "$i->prepare_select; while (my ($k, $v) = $i->fetch) { print \"$v\\t$k\\n\" }' " +
        path + " > " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    std::vector<std::string> want;
    // The expected lines are built from the model, ordered by key and record, with trailing blanks
    // trimmed.
    for (auto& [k, r] : model) {
        std::string t = k;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        want.push_back(std::to_string(r) + "\t" + t);
    }
    // XBase::Index trims trailing blanks of character keys.
    for (auto& g : got)
        while (!g.empty() && g.back() == ' ') g.pop_back();
    EXPECT_EQ(got, want);
}

// ---------------------------------------------------------------- timing (QX_CDX_BENCH=<records>)

TEST(CdxTiming, MillionRecords) {
    // Runs only when QX_CDX_BENCH is set.
    if (!std::getenv("QX_CDX_BENCH")) GTEST_SKIP() << "set QX_CDX_BENCH to the record count";
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a) {
        return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
    };
    auto cpu = [] { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; };
    double c0 = cpu();
    // A value below 1000, or text that atoi reads as 0, gives 1000 records.
    const uint32_t n = uint32_t(std::max(1000, std::atoi(std::getenv("QX_CDX_BENCH"))));
    std::mt19937 rng(4711);
    std::vector<std::string> k1(n), k2(n), k3(n);
    for (uint32_t i = 1; i <= n; ++i) {
        char buf[64];
        // Ten digits, zero-padded; for example, i=1 gives "0000007919".
        std::snprintf(buf, sizeof buf, "%010u", unsigned((uint64_t(i) * 7919) % 1000003));
        k1[i - 1] = buf;
        // "2023" plus the last three digits of 1000 + r%1000; for example, r%1000 = 5 gives
        // "2023005".
        std::string date = "2023" + std::to_string(1000 + rng() % 1000).substr(1);
        k2[i - 1] = date.substr(0, 8) + k1[i - 1];
        // Eight characters: three letters, a digit, a letter from A to J, two digits and a blank.
        std::string placa = {
            char('A' + rng() % 26), char('A' + rng() % 26), char('A' + rng() % 26), char('0' + rng() % 10),
            char('A' + rng() % 10), char('0' + rng() % 10), char('0' + rng() % 10), ' '};
        k3[i - 1] = placa + k1[i - 1] + date.substr(0, 8);
        k2[i - 1].resize(18, ' ');
        k3[i - 1].resize(26, ' ');
    }
    fs::path tmp = tempDir();
    std::string path = (tmp / "t.cdx").string();
    auto bag = createCdx(File::create(path));
    std::vector<Entry> none;
    VectorSource s0(none), s1(none), s2(none);
    // The three tags start empty, so the timed loop below measures single inserts only.
    Tag* t1 = bag->createTag(makeInfo("CODIGO", 10), s0);
    Tag* t2 = bag->createTag(makeInfo("DATACOD", 18), s1);
    Tag* t3 = bag->createTag(makeInfo("PLACA", 26), s2);
    auto t0 = Clock::now();
    c0 = cpu();
    for (uint32_t i = 1; i <= n; ++i) {
        t1->insert(k1[i - 1], i);
        t2->insert(k2[i - 1], i);
        t3->insert(k3[i - 1], i);
    }
    // The flush falls inside the timed span.
    bag->flush();
    std::printf("insert %u x 3 tags: %.0f ms (cpu %.0f ms), file %llu bytes\n", n, ms(t0), cpu() - c0,
                static_cast<unsigned long long>(fs::file_size(path)));
    // Each key set is sorted and bulk-built into a tag named BULK, which replaces the previous
    // BULK by name. The key length comes from the first entry.
    for (auto* keys : {&k1, &k2, &k3}) {
        std::vector<Entry> v(n);
        for (uint32_t i = 0; i < n; ++i) v[i] = {(*keys)[i], i + 1};
        std::sort(v.begin(), v.end());
        VectorSource s(v);
        t0 = Clock::now();
        bag->createTag(makeInfo("BULK", uint16_t(v[0].first.size())), s);
        std::printf("bulk build %zu-byte keys: %.0f ms\n", v[0].first.size(), ms(t0));
    }
    t0 = Clock::now();
    auto c = t1->cursor();
    int hits = 0;
    // Every sought key exists, so each successful seek adds 1 and the total must reach 10000.
    for (int i = 0; i < 10000; ++i) hits += c->seek(k1[rng() % n]);
    std::printf("10000 seeks: %.1f ms (%d hits)\n", ms(t0), hits);
    t0 = Clock::now();
    c->seek(k2[5]);
    auto c2 = t2->cursor();
    c2->seek("20240205");
    int walked = 0;
    while (walked < 30000 && c2->next()) ++walked;
    std::printf("walk 30000: %.2f ms\n", ms(t0));
    EXPECT_EQ(hits, 10000);
    bag.reset();

    // Shared mode: 100,000 locked single inserts into three tags.
    std::string spath = (tmp / "s.cdx").string();
    {
        // The three empty tags are created and the bag is closed before the file is reopened in
        // shared mode.
        auto b = createCdx(File::create(spath));
        VectorSource a0(none), a1(none), a2(none);
        b->createTag(makeInfo("CODIGO", 10), a0);
        b->createTag(makeInfo("DATACOD", 18), a1);
        b->createTag(makeInfo("PLACA", 26), a2);
    }
    auto sb = openCdx(File::open(spath, OpenMode::Shared));
    Tag *s1t = sb->tag("CODIGO"), *s2t = sb->tag("DATACOD"), *s3t = sb->tag("PLACA");
    t0 = Clock::now();
    c0 = cpu();
    // At most 100,000 records, with each record's three inserts inside their own write lock.
    for (uint32_t i = 1; i <= std::min<uint32_t>(n, 100000); ++i) {
        sb->lockWrite();
        s1t->insert(k1[i - 1], i);
        s2t->insert(k2[i - 1], i);
        s3t->insert(k3[i - 1], i);
        sb->unlockWrite();
    }
    std::printf("shared 100000 x 3: %.0f ms (cpu %.0f ms)\n", ms(t0), cpu() - c0);
    // verify must still find no problems after the locked inserts.
    EXPECT_EQ(problemsOf(*sb), std::vector<std::string>{});
    fs::remove_all(tmp);
}

}  // namespace
