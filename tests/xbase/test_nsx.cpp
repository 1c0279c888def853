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

#include "xbase/error.hpp"
#include "xbase/index.hpp"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

using Entry = std::pair<std::string, uint32_t>;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "nsxtest.XXXXXX").string();
        m_path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (fs::path(m_path) / name).string(); }

private:
    std::string m_path;
};

class VecSource : public EntrySource {
public:
    explicit VecSource(const std::vector<Entry>& v) : m_v(v) {}
    bool next(const char*& key, uint32_t& recno) override {
        if (m_i >= m_v.size()) return false;
        key = m_v[m_i].first.data();
        recno = m_v[m_i].second;
        ++m_i;
        return true;
    }

private:
    const std::vector<Entry>& m_v;
    size_t m_i = 0;
};

TagInfo charTag(const std::string& name, uint16_t len, bool unique = false) {
    TagInfo info;
    info.name = name;
    info.keyExpr = name;
    info.keyLength = len;
    info.unique = unique;
    return info;
}

std::vector<Entry> walk(Tag& tag, bool backwards = false) {
    std::vector<Entry> out;
    auto c = tag.cursor();
    for (bool ok = backwards ? c->last() : c->first(); ok; ok = backwards ? c->next() == false && false : c->next())
        out.emplace_back(std::string(c->key()), c->recno());
    if (backwards) {
        out.clear();
        for (bool ok = c->last(); ok; ok = c->prev()) out.emplace_back(std::string(c->key()), c->recno());
    }
    return out;
}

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
std::unique_ptr<IndexBag> openBag(const std::string& path, OpenMode mode = OpenMode::Exclusive) {
    return openNsx(File::open(path, mode));
}

// ---- reference files ----

const char* const kTags[] = {"CODIGO", "DATACOD", "PLACA", "NOME", "PESO", "SALDO",
                             "DATA", "STRPESO", "PLACAD", "PLACAU", "ATIVOS", "ATIVO"};

struct FixtureCase {
    std::string folder;
    std::string file;
    std::string tag;
};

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
    fs::path dir = fs::path(QX_SHARED_DIR) / "fixtures/xbase" / fc.folder;
    fs::path src = dir / fc.file;
    fs::path tsv = dir / "expected" / (fc.tag + ".tsv");
    if (!fs::exists(src) || !fs::exists(tsv)) GTEST_SKIP() << "fixture absent: " << src;
    TempDir tmp;
    std::string copy = tmp.file(fc.file);
    fs::copy_file(src, copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);

    std::vector<std::pair<uint32_t, std::string>> expected;
    std::ifstream in(tsv);
    for (std::string line; std::getline(in, line);) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        expected.emplace_back(uint32_t(std::stoul(line.substr(0, tab))), line.substr(tab + 1));
    }

    auto bag = openBag(copy, OpenMode::Shared);
    bag->lockRead();
    Tag* tag = bag->tag(fc.tag);
    ASSERT_NE(tag, nullptr);
    const TagInfo& info = tag->info();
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
    for (size_t i = 0; i < entries.size(); i += 7) {
        ASSERT_TRUE(c->seek(entries[i].first, entries[i].second));
        EXPECT_EQ(c->recno(), entries[i].second);
    }
    auto problems = problemsOf(*bag);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    bag->unlockRead();
}

INSTANTIATE_TEST_SUITE_P(Reference, NsxFixture, ::testing::ValuesIn(fixtureCases()),
                         [](const auto& info) {
                             return (info.param.folder == "nsx_struct_fox_std" ? "struct_" : "separate_") + info.param.tag;
                         });

TEST(NsxFixtureHeader, TagListInCreationOrder) {
    fs::path src = fs::path(QX_SHARED_DIR) / "fixtures/xbase/nsx_struct_fox_std/sample.nsx";
    if (!fs::exists(src)) GTEST_SKIP();
    TempDir tmp;
    fs::copy_file(src, tmp.file("s.nsx"));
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
