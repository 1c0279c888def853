// NSX index: reading the reference files, a model test against std::set,
// bulk builds, free-page reuse, UNIQUE, damaged files and shared mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/xbasetest.h"
#include "xbase/error.hpp"
#include "xbase/index.hpp"
#include "xbase/nsx_bag.hpp"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

using xbasetest::TempDir;
using VecSource = xbasetest::VectorSource;

using Entry = std::pair<std::string, uint32_t>;

// A character tag whose key expression is its own name, with keys of len bytes; every other
// TagInfo field keeps its default.
TagInfo charTag(const std::string& name, uint16_t len, bool unique = false) {
    TagInfo info;
    info.name = name;
    info.keyExpr = name;
    info.keyLength = len;
    info.unique = unique;
    return info;
}

// Collects every entry as key and record number. Forward, the order runs first to last; with
// backwards the list is rebuilt from last() through prev(), so it comes out in reverse cursor
// order.
std::vector<Entry> walk(Tag& tag, bool backwards = false) {
    std::vector<Entry> out;
    auto c = tag.cursor();
    for (bool ok = backwards ? c->last() : c->first(); ok;
         ok = backwards ? c->next() == false && false : c->next())
        out.emplace_back(std::string(c->key()), c->recno());
    if (backwards) {
        out.clear();
        for (bool ok = c->last(); ok; ok = c->prev()) out.emplace_back(std::string(c->key()), c->recno());
    }
    return out;
}

// verify appends one line per problem it finds, so an empty list means the bag checked clean.
std::vector<std::string> problemsOf(IndexBag& bag) {
    std::vector<std::string> p;
    bag.verify(p);
    return p;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += x + "\n";
    return s;
}

std::unique_ptr<IndexBag> createBag(const std::string& path) { return createNsx(File::create(path)); }
// Exclusive is the default mode; the shared-mode tests pass OpenMode::Shared explicitly.
std::unique_ptr<IndexBag> openBag(const std::string& path, OpenMode mode = OpenMode::Exclusive) {
    return openNsx(File::open(path, mode));
}

// ---- reference files ----

const char* const kTags[] = {"CODIGO", "DATACOD", "PLACA",  "NOME",   "PESO",   "SALDO",
                             "DATA",   "STRPESO", "PLACAD", "PLACAU", "ATIVOS", "ATIVO"};

struct FixtureCase {
    std::string folder;
    std::string file;
    std::string tag;
};

// Builds 24 cases: each of the 12 tags once from the single file sample.nsx, and once from its own
// file named by the tag in lower case, e.g. PLACAD is read from placad.nsx.
std::vector<FixtureCase> fixtureCases() {
    std::vector<FixtureCase> v;
    for (const char* t : kTags) v.push_back({"nsx_struct_fox_std", "sample.nsx", t});
    for (const char* t : kTags) {
        std::string lower(t);
        for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        v.push_back({"nsx_separate_fox_std", lower + ".nsx", t});
    }
    return v;
}

class NsxFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(NsxFixture, WalksLikeTheReference) {
    const FixtureCase& fc = GetParam();
    // The test skips rather than fails when the shared fixture folder lacks the file or its
    // expected dump.
    fs::path dir = fs::path(QX_SHARED_DIR) / "fixtures/xbase" / fc.folder;
    fs::path src = dir / fc.file;
    fs::path tsv = dir / "expected" / (fc.tag + ".tsv");
    if (!fs::exists(src) || !fs::exists(tsv)) GTEST_SKIP() << "fixture absent: " << src;
    TempDir tmp;
    std::string copy = tmp.file(fc.file);
    // The test works on a copy with owner read and write added, so the fixture itself is never
    // opened for writing.
    fs::copy_file(src, copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);

    // Each line of the dump is a record number, a tab and the key as text, in the order the
    // reference walks the tag.
    std::vector<std::pair<uint32_t, std::string>> expected;
    std::ifstream in(tsv);
    for (std::string line; std::getline(in, line);) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        expected.emplace_back(uint32_t(std::stoul(line.substr(0, tab))), line.substr(tab + 1));
    }

    // Shared mode: reading happens between lockRead and the unlockRead at the end.
    auto bag = openBag(copy, OpenMode::Shared);
    bag->lockRead();
    Tag* tag = bag->tag(fc.tag);
    ASSERT_NE(tag, nullptr);
    const TagInfo& info = tag->info();
    // For a descending tag the reference order matches this cursor walked from its last entry back
    // to its first.
    auto entries = walk(*tag, info.descending);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].second, expected[i].first) << "entry " << i;
        std::string text = keyToText(entries[i].first, info.keyType);
        if (info.keyType == KeyType::Numeric)  // the dumps show the field's decimals
            ASSERT_EQ(std::stod(text), std::stod(expected[i].second)) << "entry " << i;
        else
            ASSERT_EQ(text, expected[i].second) << "entry " << i;
    }
    EXPECT_EQ(tag->count(), expected.size());

    // Every entry is found again by an exact seek.
    auto c = tag->cursor();
    // Every seventh entry, i.e. entries 0, 7, 14, …, is found again by key and record number,
    // which also picks out one record among duplicate keys.
    for (size_t i = 0; i < entries.size(); i += 7) {
        ASSERT_TRUE(c->seek(entries[i].first, entries[i].second));
        EXPECT_EQ(c->recno(), entries[i].second);
    }
    auto problems = problemsOf(*bag);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    bag->unlockRead();
}

// Names come out as struct_CODIGO or separate_CODIGO, depending on which folder the case reads.
INSTANTIATE_TEST_SUITE_P(Reference, NsxFixture, ::testing::ValuesIn(fixtureCases()), [](const auto& info) {
    return (info.param.folder == "nsx_struct_fox_std" ? "struct_" : "separate_") + info.param.tag;
});

// The directory must list the tags in creation order, and tag lookup ignores case: "placad" finds
// PLACAD.
TEST(NsxFixtureHeader, TagListInCreationOrder) {
    fs::path src = fs::path(QX_SHARED_DIR) / "fixtures/xbase/nsx_struct_fox_std/sample.nsx";
    if (!fs::exists(src)) GTEST_SKIP();
    TempDir tmp;
    fs::copy_file(src, tmp.file("s.nsx"));
    // Only owner write is added here, yet the copy is opened ReadOnly.
    fs::permissions(tmp.file("s.nsx"), fs::perms::owner_write, fs::perm_options::add);
    auto bag = openBag(tmp.file("s.nsx"), OpenMode::ReadOnly);
    auto tags = bag->tags();
    ASSERT_EQ(tags.size(), std::size(kTags));
    for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i]->info().name, kTags[i]);
    EXPECT_EQ(bag->tag("placad")->info().descending, true);
    EXPECT_EQ(bag->tag("placau")->info().unique, true);
    EXPECT_EQ(bag->tag("ativos")->info().forExpr, "ATIVO");
    EXPECT_EQ(bag->tag("peso")->info().keyType, KeyType::Numeric);
    EXPECT_EQ(bag->tag("data")->info().keyType, KeyType::Date);
    EXPECT_EQ(bag->tag("ativo")->info().keyType, KeyType::Logical);
    EXPECT_EQ(bag->tag("datacod")->info().keyExpr, "DTOS(DATA)+CODIGO");
}

}  // namespace

namespace {

// Keys with long runs, blanks, 0xFF bytes and many duplicates.
std::string modelKey(std::mt19937& rng, uint16_t len) {
    std::string k(len, ' ');
    // Each key follows one pattern: half 'A's then blanks, all 0xFF, all blanks, or digits 0 to 2.
    // One position is then forced to 'A'..'D', and one time in four another byte becomes 0xFF.
    // With so few symbols the same key comes up again and again with different record numbers.
    switch (rng() % 5) {
        case 0:
            std::fill(k.begin(), k.begin() + len / 2, 'A');
            break;
        case 1:
            std::fill(k.begin(), k.end(), char(0xFF));
            break;
        case 2:
            break;
        default:
            for (uint16_t i = 0; i < len; ++i) k[i] = char('0' + rng() % 3);
    }
    size_t at = rng() % len;
    k[at] = char('A' + rng() % 4);
    if (rng() % 4 == 0) k[rng() % len] = char(0xFF);
    return k;
}

// Eight draws in ten fall in 1..60000, one in 65536.., which needs more than two bytes, and one
// from 16777216 on, which needs more than three, so record numbers of every width reach the tree.
uint32_t modelRecno(std::mt19937& rng) {
    switch (rng() % 10) {
        case 0:
            return 65536 + rng() % 100000;
        case 1:
            return 16777216 + rng() % 1000000;
        default:
            return 1 + rng() % 60000;
    }
}

// std::set orders pairs by key bytes and then by record number, so the tag must order duplicate
// keys by record number. The reversed backward walk must equal the forward walk, and count() must
// match too.
void expectSame(Tag& tag, const std::set<Entry>& model) {
    auto got = walk(tag);
    std::vector<Entry> want(model.begin(), model.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "entry " << i;
    auto back = walk(tag, true);
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back, got);
    EXPECT_EQ(tag.count(), model.size());
}

}  // namespace

// Six rounds, each reopening the file, so whatever a round leaves has to survive a close and
// reopen. Each round runs four batches of 1500 operations, about two inserts to one removal, and
// checks the tree after every batch.
TEST(NsxModel, RandomInsertsAndRemoves) {
    TempDir tmp;
    std::string path = tmp.file("model.nsx");
    const uint16_t len = 20;
    {
        auto bag = createBag(path);
        std::vector<Entry> none;
        VecSource src(none);
        bag->createTag(charTag("M", len), src);
    }
    std::mt19937 rng(12345);
    std::set<Entry> model;
    for (int round = 0; round < 6; ++round) {
        auto bag = openBag(path);
        Tag* tag = bag->tag("M");
        ASSERT_NE(tag, nullptr);
        expectSame(*tag, model);
        for (int batch = 0; batch < 4; ++batch) {
            for (int i = 0; i < 1500; ++i) {
                if (model.empty() || rng() % 3 != 0) {
                    Entry e{modelKey(rng, len), modelRecno(rng)};
                    // insert returns false for a pair already present, exactly when the set's
                    // insert reports a duplicate.
                    EXPECT_EQ(tag->insert(e.first, e.second), model.insert(e).second);
                } else {
                    auto it = model.begin();
                    std::advance(it, rng() % model.size());
                    EXPECT_TRUE(tag->remove(it->first, it->second));
                    // The same key with a record number larger than any modelRecno gives is not in
                    // the tag, so removal has to match the record number as well as the key.
                    EXPECT_FALSE(tag->remove(it->first, it->second + 0x7000000));
                    model.erase(it);
                }
            }
            expectSame(*tag, model);
            auto problems = problemsOf(*bag);
            ASSERT_TRUE(problems.empty()) << joined(problems);
        }
        if (round == 4) {  // drain almost everything: merges and root collapse
            while (model.size() > 3) {
                auto it = model.begin();
                std::advance(it, rng() % model.size());
                ASSERT_TRUE(tag->remove(it->first, it->second));
                model.erase(it);
            }
            expectSame(*tag, model);
            auto problems = problemsOf(*bag);
            ASSERT_TRUE(problems.empty()) << joined(problems);
        }
    }
}

// A cache far smaller than the tree: pages, dirty ones included, leave and
// come back all the time, also in the middle of splits and merges.
TEST(NsxModel, TinyCacheEvictsAndReloads) {
    // Same kind of workload as the model test, with 12000 operations, three inserts to one
    // removal. The whole run stays within one Bag so the small cache is in play throughout.
    TempDir tmp;
    std::string path = tmp.file("tiny.nsx");
    const uint16_t len = 20;
    std::mt19937 rng(777);
    std::set<Entry> model;
    {
        // 24u << 10 is 24,576, passed to the Bag as its cache size; create() sets up the new file
        // before any tag is added.
        nsx::Bag bag(File::create(path), 24u << 10);
        bag.create();
        std::vector<Entry> none;
        VecSource src(none);
        Tag* tag = bag.createTag(charTag("M", len), src);
        for (int i = 0; i < 12000; ++i) {
            if (model.empty() || rng() % 4 != 0) {
                Entry e{modelKey(rng, len), modelRecno(rng)};
                EXPECT_EQ(tag->insert(e.first, e.second), model.insert(e).second);
            } else {
                auto it = model.begin();
                std::advance(it, rng() % model.size());
                ASSERT_TRUE(tag->remove(it->first, it->second));
                model.erase(it);
            }
        }
        expectSame(*tag, model);
        auto problems = problemsOf(bag);
        ASSERT_TRUE(problems.empty()) << joined(problems);
        // flush writes back every dirty page before the Bag is destroyed; the reopen below then
        // has to find the same entries on disk.
        bag.flush();
    }
    auto bag = openBag(path);
    expectSame(*bag->tag("M"), model);
    auto problems = problemsOf(*bag);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(NsxModel, SeekSemantics) {
    TempDir tmp;
    auto bag = createBag(tmp.file("s.nsx"));
    std::vector<Entry> v;
    for (uint32_t i = 0; i < 5000; ++i) {
        char buf[16];
        // Keys are "K" plus i/3 in five digits and four blanks, ten bytes, so each key holds three
        // records: K00100 holds records 301, 302 and 303.
        std::snprintf(buf, sizeof buf, "K%05u    ", i / 3);
        v.emplace_back(std::string(buf, 10), i + 1);
    }
    std::sort(v.begin(), v.end());
    VecSource src(v);
    Tag* tag = bag->createTag(charTag("S", 10), src);
    auto c = tag->cursor();
    // seek takes a key prefix and lands on the first entry whose key is not less than it;
    // seek("L") fails because every key is below "L".
    ASSERT_TRUE(c->seek("K00100"));  // prefix
    EXPECT_EQ(c->key().substr(0, 6), "K00100");
    EXPECT_EQ(c->recno(), 301u);
    // v is sorted, so v[301] is K00100 with record 302; key plus record number selects that exact
    // duplicate.
    ASSERT_TRUE(c->seek(v[301].first, 302));
    EXPECT_EQ(c->recno(), 302u);
    // K00100 has no record 304, so the cursor moves on to the first record of K00101, which is
    // 304.
    ASSERT_TRUE(c->seek(v[301].first, 304));  // past the key's records: next key
    EXPECT_EQ(c->recno(), 304u);
    // seekLast lands on the last entry not greater than its argument: "K00100x" sorts after
    // "K00100    " but before "K00101", so it also gives 303, and seekLast("A") fails because
    // every key is greater.
    ASSERT_TRUE(c->seekLast("K00100"));
    EXPECT_EQ(c->recno(), 303u);
    ASSERT_TRUE(c->seekLast("K00100x"));
    EXPECT_EQ(c->recno(), 303u);
    EXPECT_FALSE(c->seek("L"));
    EXPECT_FALSE(c->seekLast("A"));
    ASSERT_TRUE(c->seek("K0"));
    EXPECT_EQ(c->recno(), 1u);
    EXPECT_FALSE(c->prev());
    // The cursor survives changes through the same bag.
    ASSERT_TRUE(c->seek("K00200"));
    ASSERT_TRUE(tag->remove(v[600].first, v[600].second));
    // After its entry is removed, the cursor's next is 602 and its prev is 600, the last record of
    // K00199.
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->recno(), 602u);
    ASSERT_TRUE(c->prev());
    EXPECT_EQ(c->recno(), 600u);
}

TEST(NsxBuild, BulkThenChangesAndSeveralTags) {
    TempDir tmp;
    std::string path = tmp.file("b.nsx");
    std::mt19937 rng(7);
    std::set<Entry> a, b;
    // Tag A gets eight random digits and two blanks, so keys repeat under unique record numbers;
    // tag B gets "PL", four digits and the record number in twelve, exactly 18 bytes, with record
    // numbers r*400.
    for (uint32_t r = 1; r <= 40000; ++r) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%08u", uint32_t(rng() % 100000));
        a.emplace(std::string(buf) + "  ", r);
        std::snprintf(buf, sizeof buf, "PL%04u%012u", uint32_t(rng() % 3000), r);
        b.emplace(std::string(buf, 18), r * 400);  // record numbers past 16,777,215
    }
    {
        auto bag = createBag(path);
        std::vector<Entry> va(a.begin(), a.end()), vb(b.begin(), b.end());
        VecSource sa(va), sb(vb);
        // The sources come from std::set and are therefore already sorted, the order a bulk build
        // is fed here.
        bag->createTag(charTag("A", 10), sa);
        bag->createTag(charTag("B", 18), sb);
        auto problems = problemsOf(*bag);
        ASSERT_TRUE(problems.empty()) << joined(problems);
        expectSame(*bag->tag("A"), a);
        expectSame(*bag->tag("B"), b);
    }
    auto bag = openBag(path);
    // The file is reopened and the tag is looked up in lower case; new record numbers start at
    // 40001, so no insert collides with the built entries.
    Tag* ta = bag->tag("a");
    for (int i = 0; i < 20000; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08u  ", uint32_t(rng() % 100000));
        Entry e{std::string(buf, 10), 40001u + uint32_t(i)};
        ASSERT_TRUE(ta->insert(e.first, e.second));
        a.insert(e);
        // Every third insert also removes the first entry at or after a random key, wrapping to
        // the first entry when none is left after it.
        if (i % 3 == 0) {
            std::snprintf(buf, sizeof buf, "%08u  ", uint32_t(rng() % 100000));
            auto it = a.lower_bound({std::string(buf, 10), 0});
            if (it == a.end()) it = a.begin();
            ASSERT_TRUE(ta->remove(it->first, it->second));
            a.erase(it);
        }
    }
    expectSame(*ta, a);
    expectSame(*bag->tag("B"), b);
    auto problems = problemsOf(*bag);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(NsxBuild, DeleteTagFreesPagesForReuse) {
    TempDir tmp;
    std::string path = tmp.file("d.nsx");
    std::vector<Entry> v;
    for (uint32_t r = 1; r <= 20000; ++r) {
        char buf[16];
        // The keys are r*7 in ten digits, ascending, so all three tags hold the same 20000
        // entries.
        std::snprintf(buf, sizeof buf, "%010u", r * 7);
        v.emplace_back(buf, r);
    }
    auto bag = createBag(path);
    VecSource s1(v), s2(v), s3(v);
    bag->createTag(charTag("ONE", 10), s1);
    bag->createTag(charTag("TWO", 10), s2);
    bag->flush();
    // The size is taken after two tags and a flush; THREE is as large as the deleted ONE, so an
    // unchanged size after it is built shows that it went into the freed pages.
    auto size = fs::file_size(path);
    bag->deleteTag("one");
    EXPECT_EQ(bag->tag("ONE"), nullptr);
    EXPECT_TRUE(problemsOf(*bag).empty());
    bag->createTag(charTag("THREE", 10), s3);
    bag->flush();
    EXPECT_EQ(fs::file_size(path), size);
    auto problems = problemsOf(*bag);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    std::set<Entry> model(v.begin(), v.end());
    expectSame(*bag->tag("THREE"), model);
    expectSame(*bag->tag("TWO"), model);
    bag.reset();
    bag = openBag(path);
    // After reopening, the directory keeps TWO first and THREE second, the deleted tag leaving no
    // empty slot.
    ASSERT_EQ(bag->tags().size(), 2u);
    EXPECT_EQ(bag->tags()[0]->info().name, "TWO");
    EXPECT_EQ(bag->tags()[1]->info().name, "THREE");
    expectSame(*bag->tag("THREE"), model);
}

TEST(NsxBuild, UniqueAndEmptyTags) {
    TempDir tmp;
    auto bag = createBag(tmp.file("u.nsx"));
    std::vector<Entry> none;
    VecSource s0(none), s1(none);
    // An empty tag: first, last and seek all return false, and removing from it returns false
    // rather than throwing.
    Tag* e = bag->createTag(charTag("EMPTY", 6), s0);
    EXPECT_EQ(e->count(), 0u);
    auto c = e->cursor();
    EXPECT_FALSE(c->first());
    EXPECT_FALSE(c->last());
    EXPECT_FALSE(c->seek("A"));
    EXPECT_FALSE(e->remove("AAAAAA", 1));
    Tag* u = bag->createTag(charTag("UNI", 6, true), s1);
    EXPECT_TRUE(u->insert("ABC   ", 5));
    // In a UNIQUE tag a key already present is refused whatever the record number, lower or higher
    // than the one stored.
    EXPECT_FALSE(u->insert("ABC   ", 2));
    EXPECT_FALSE(u->insert("ABC   ", 9));
    EXPECT_TRUE(u->insert("ABD   ", 1));
    EXPECT_EQ(u->count(), 2u);
    EXPECT_TRUE(u->remove("ABC   ", 5));
    // Once ABC's entry is removed, the same key can go in again under another record number.
    EXPECT_TRUE(u->insert("ABC   ", 2));
    // A key longer than the tag's six bytes throws an Error rather than being cut or padded.
    EXPECT_THROW(u->insert("TOO LONG", 1), Error);
    EXPECT_TRUE(problemsOf(*bag).empty());
}

TEST(NsxShared, ChangeSeenByOtherHandleAfterLockRead) {
    TempDir tmp;
    std::string path = tmp.file("sh.nsx");
    {
        auto bag = createBag(path);
        std::vector<Entry> none;
        VecSource s(none);
        bag->createTag(charTag("T", 8), s);
    }
    // Two handles on one file; b only sees a's changes after taking lockRead.
    auto a = openBag(path, OpenMode::Shared);
    auto b = openBag(path, OpenMode::Shared);
    b->lockRead();
    EXPECT_EQ(b->tag("T")->count(), 0u);
    b->unlockRead();
    for (uint32_t r = 1; r <= 3000; ++r) {
        a->lockWrite();
        char buf[16];
        // 10007 is prime and 7919 is not a multiple of it, so the keys (r*7919) mod 10007 differ
        // for all 3000 records; record 1's key is 00007919, removed later.
        std::snprintf(buf, sizeof buf, "%08u", (r * 7919) % 10007);
        ASSERT_TRUE(a->tag("T")->insert(std::string(buf, 8), r));
        a->unlockWrite();
        if (r % 500 == 0) {
            b->lockRead();
            EXPECT_EQ(b->tag("T")->count(), r);
            auto c = b->tag("T")->cursor();
            ASSERT_TRUE(c->seek(std::string(buf, 8)));
            EXPECT_EQ(c->recno(), r);
            b->unlockRead();
        }
    }
    b->lockWrite();
    ASSERT_TRUE(b->tag("T")->remove("00007919", 1));
    std::vector<Entry> v{{"AAAAAAAA", 1}};
    VecSource s(v);
    // The new tag is created under b's write lock; a finds it after its next lockRead, so the
    // directory is read again along with the pages.
    b->createTag(charTag("NEW", 8), s);
    b->unlockWrite();
    a->lockRead();
    EXPECT_EQ(a->tag("T")->count(), 2999u);
    ASSERT_NE(a->tag("NEW"), nullptr);
    EXPECT_EQ(a->tag("NEW")->count(), 1u);
    auto problems = problemsOf(*a);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    a->unlockRead();
}

namespace {

// Builds a small two-level file and returns the offset of the root page.
uint32_t buildDamageBase(const std::string& path) {
    // 3000 ascending ten-digit keys, each with its own record number, in one tag; flush puts
    // everything on disk before the raw bytes are read.
    auto bag = createBag(path);
    std::vector<Entry> v;
    for (uint32_t r = 1; r <= 3000; ++r) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%010u", r);
        v.emplace_back(buf, r);
    }
    VecSource s(v);
    bag->createTag(charTag("D", 10), s);
    bag->flush();
    uint8_t head[8];
    std::ifstream f(path, std::ios::binary);
    f.seekg(1024);  // the tag header
    f.read(reinterpret_cast<char*>(head), 8);
    // Bytes 2..5 of the tag header, read little-endian, give the root page's offset.
    return uint32_t(head[2]) | uint32_t(head[3]) << 8 | uint32_t(head[4]) << 16 | uint32_t(head[5]) << 24;
}

void patch(const std::string& path, uint64_t off, const std::string& bytes) {
    // The bytes are overwritten in place; the file keeps its size.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(off));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Opening, walking, seeking and checking must end in an Error or a problem
// list, never a crash or a hang.
void exerciseDamaged(const std::string& path, bool expectProblem) {
    // Every Error, from opening or from a tag, must name the damaged file's path; problems gathers
    // them along with verify's lines.
    std::vector<std::string> problems;
    try {
        auto bag = openBag(path, OpenMode::ReadOnly);
        bag->verify(problems);
        for (Tag* t : bag->tags()) {
            try {
                walk(*t);
                auto c = t->cursor();
                c->seek("0000001500");
                c->last();
                t->count();
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
                problems.push_back(e.what());
            }
        }
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        problems.push_back(e.what());
    }
    // With expectProblem false, only the absence of a crash or hang is required, since random
    // bytes may land where nothing is checked.
    if (expectProblem) {
        EXPECT_FALSE(problems.empty());
    }
}

}  // namespace

TEST(NsxDamaged, PointerOutOfRange) {
    TempDir tmp;
    std::string path = tmp.file("x.nsx");
    uint32_t root = buildDamageBase(path);
    patch(path, root + 4, std::string("\x00\xF0\xFF\x7F", 4));  // lower page far outside
    exerciseDamaged(path, true);
}

TEST(NsxDamaged, Truncated) {
    TempDir tmp;
    std::string path = tmp.file("x.nsx");
    buildDamageBase(path);
    // Half the size plus 100 bytes cuts off tree pages; 500 bytes ends before the tag header at
    // offset 1024.
    fs::resize_file(path, fs::file_size(path) / 2 + 100);
    exerciseDamaged(path, true);
    fs::resize_file(path, 500);
    exerciseDamaged(path, true);
}

TEST(NsxDamaged, LoopAndGarbage) {
    TempDir tmp;
    std::string path = tmp.file("x.nsx");
    uint32_t root = buildDamageBase(path);
    // The root's offset in little-endian, written as its own lower-page pointer, makes the tree
    // refer back to itself.
    std::string self(4, '\0');
    for (int i = 0; i < 4; ++i) self[size_t(i)] = char(root >> (8 * i));
    patch(path, root + 4, self);  // lower page points back at the root
    exerciseDamaged(path, true);

    buildDamageBase(path);
    std::mt19937 rng(3);
    for (int round = 0; round < 40; ++round) {
        buildDamageBase(path);
        auto size = fs::file_size(path);
        std::string junk(1 + rng() % 12, '\0');
        for (auto& ch : junk) ch = char(rng());
        // Up to 12 random bytes at an offset from 1024 on, past the first page; each round starts
        // from a freshly built file.
        patch(path, 1024 + rng() % (size - 1100), junk);
        exerciseDamaged(path, false);
    }
}

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct BenchRecord {
    std::string k1, k2, k3;
};

// Each record yields three keys of 10, 18 and 26 bytes, matching the three tags below: a code, the
// date plus the code, and the plate text plus the code and the date. The fixed seed makes every
// run time the same data.
std::vector<BenchRecord> benchRecords(size_t n) {
    std::mt19937 rng(99);
    std::vector<BenchRecord> v(n);
    for (size_t i = 0; i < n; ++i) {
        char codigo[16], data[16], placa[16];
        std::snprintf(codigo, sizeof codigo, "%06u    ", uint32_t(rng() % 1000000));
        std::snprintf(data, sizeof data, "2024%02u%02u", uint32_t(1 + rng() % 12), uint32_t(1 + rng() % 28));
        std::snprintf(placa, sizeof placa, "%c%c%c%u%c%02u", 'A' + int(rng() % 26), 'A' + int(rng() % 26),
                      'A' + int(rng() % 26), uint32_t(rng() % 10), 'A' + int(rng() % 26),
                      uint32_t(rng() % 100));
        v[i].k1.assign(codigo, 10);
        v[i].k2 = std::string(data, 8) + v[i].k1;
        v[i].k3 = std::string(placa, 8) + v[i].k1 + std::string(data, 8);
    }
    return v;
}

}  // namespace

// Timings for the workloads the program depends on. QX_NSX_BENCH=<records>
// runs the full size; the default keeps the suite quick.
TEST(NsxPerf, Workloads) {
    // The default is 100000 records; QX_NSX_BENCH overrides it, and text that is not a number
    // parses as 0.
    size_t n = 100000;
    if (const char* env = std::getenv("QX_NSX_BENCH")) n = std::strtoul(env, nullptr, 10);
    auto recs = benchRecords(n);
    TempDir tmp;
    std::string path = tmp.file("perf.nsx");
    std::vector<Entry> none;
    auto bag = createBag(path);
    VecSource s1(none), s2(none), s3(none);
    Tag* t1 = bag->createTag(charTag("CODIGO", 10), s1);
    Tag* t2 = bag->createTag(charTag("DATACOD", 18), s2);
    Tag* t3 = bag->createTag(charTag("PLACA", 26), s3);
    // The timing covers the inserts into all three tags and the flush that follows; only the
    // printed numbers report it, and the test checks counts, not times.
    auto t0 = Clock::now();
    for (uint32_t r = 0; r < n; ++r) {
        t1->insert(recs[r].k1, r + 1);
        t2->insert(recs[r].k2, r + 1);
        t3->insert(recs[r].k3, r + 1);
    }
    bag->flush();
    std::printf("[perf] %zu inserts x 3 tags (exclusive): %.0f ms\n", n, msSince(t0));
    EXPECT_EQ(t3->count(), n);

    // The same C26 keys, sorted, feed a bulk build into a fourth tag in the same bag, for
    // comparison with the inserts above.
    std::vector<Entry> sorted;
    for (uint32_t r = 0; r < n; ++r) sorted.emplace_back(recs[r].k3, r + 1);
    std::sort(sorted.begin(), sorted.end());
    VecSource bulk(sorted);
    t0 = Clock::now();
    Tag* tb = bag->createTag(charTag("PLACAB", 26), bulk);
    std::printf("[perf] bulk build of %zu C26 entries: %.0f ms\n", n, msSince(t0));

    std::mt19937 rng(5);
    auto c = tb->cursor();
    t0 = Clock::now();
    for (int i = 0; i < 10000; ++i) {
        const Entry& e = sorted[rng() % sorted.size()];
        ASSERT_TRUE(c->seek(e.first, e.second));
    }
    std::printf("[perf] 10000 exact seeks (cold pages): %.1f ms\n", msSince(t0));
    // The second round looks up other random entries of the same tag, most of whose pages the
    // first round has already read.
    t0 = Clock::now();
    for (int i = 0; i < 10000; ++i) {
        const Entry& e = sorted[rng() % sorted.size()];
        ASSERT_TRUE(c->seek(e.first, e.second));
    }
    std::printf("[perf] 10000 exact seeks (second round): %.1f ms\n", msSince(t0));
    // The walk starts a third of the way in and stops at 30000 entries or at the end of the tag.
    ASSERT_TRUE(c->seek(sorted[sorted.size() / 3].first));
    t0 = Clock::now();
    size_t walked = 0;
    while (walked < 30000 && c->next()) ++walked;
    std::printf("[perf] walk of %zu entries: %.2f ms\n", walked, msSince(t0));
    auto problems = problemsOf(*bag);
    EXPECT_TRUE(problems.empty()) << joined(problems).substr(0, 2000);
    bag.reset();

    // The bag is reopened shared; each record's three inserts happen under its own lockWrite, and
    // record numbers start past n so none collides.
    auto shared = openBag(path, OpenMode::Shared);
    // m is at most 100000, however many records QX_NSX_BENCH asks for.
    size_t m = std::min<size_t>(n, 100000);
    Tag* s[3] = {shared->tag("CODIGO"), shared->tag("DATACOD"), shared->tag("PLACA")};
    t0 = Clock::now();
    for (uint32_t i = 0; i < m; ++i) {
        const BenchRecord& r = recs[rng() % n];
        shared->lockWrite();
        s[0]->insert(r.k1, uint32_t(n + i + 1));
        s[1]->insert(r.k2, uint32_t(n + i + 1));
        s[2]->insert(r.k3, uint32_t(n + i + 1));
        shared->unlockWrite();
    }
    std::printf("[perf] %zu shared-mode inserts x 3 tags: %.0f ms\n", m, msSince(t0));
}
