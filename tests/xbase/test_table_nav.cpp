// Table engine: navigation, deletion, filters, maintenance, record counts, file names and failed posts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/xbasetest.h"
#include "xbase/error.hpp"
#include "xbase/table.hpp"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

using xbasetest::le16;
using xbasetest::le32;
using xbasetest::patch;
using xbasetest::readFile;
using xbasetest::TempDir;

std::unique_ptr<Table> fiveRecords(const std::string& path) {
    auto t = Table::create(path, {{"NOME", 'C', 10, 0}, {"PESO", 'N', 8, 1}, {"OBS", 'M', 10, 0}});
    const double pesos[] = {5, 15, 25, 8, 30};
    for (int i = 0; i < 5; ++i) {
        t->append();
        t->put("NOME", Value("n" + std::to_string(i + 1)));
        t->put("PESO", Value(pesos[i]));
        t->put("OBS", Value("memo " + std::to_string(i + 1)));
        t->post();
    }
    return t;
}

std::vector<uint32_t> walk(Table& t) {
    std::vector<uint32_t> out;
    for (bool ok = t.goTop(); ok; ok = t.skip(1)) out.push_back(t.recno());
    return out;
}

std::vector<uint32_t> walkBack(Table& t) {
    std::vector<uint32_t> out;
    for (bool ok = t.goBottom(); ok; ok = t.skip(-1)) out.push_back(t.recno());
    return out;
}

using Recnos = std::vector<uint32_t>;

// Deletes records 2 and 4, then checks the flag bytes on disk, walks with deleted records shown
// and hidden, and recalls record 2.
TEST(Deletion, HiddenDeletedRecordsAreSkippedBothWays) {
    TempDir dir;
    std::string path = dir.file("d.dbf");
    auto t = fiveRecords(path);
    t->goTo(2);
    t->deleteRecord();
    t->goTo(4);
    t->deleteRecord();
    EXPECT_TRUE(t->deleted());
    // The file is read straight from disk: the 16-bit little-endian values at offsets 8 and 10
    // give the header length and the record length, and the first byte of each record is its
    // deletion flag.
    auto b = readFile(path);
    uint16_t hl = le16(b, 8), rl = le16(b, 10);
    // Record 1 starts at hl, so record 2 starts at hl + rl and carries '*', while record 3 at hl +
    // 2 * rl was not deleted and still has ' '.
    EXPECT_EQ(b[hl + rl], '*');
    EXPECT_EQ(b[hl + 2 * rl], ' ');
    // Deleted records are still shown at this point, so the walk visits all five.
    EXPECT_EQ(walk(*t), (Recnos{1, 2, 3, 4, 5}));
    t->setShowDeleted(false);
    EXPECT_EQ(walk(*t), (Recnos{1, 3, 5}));
    // The backward walk ends with bof set and the position left on record 1, the first visible
    // record, not before it.
    EXPECT_EQ(walkBack(*t), (Recnos{5, 3, 1}));
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);
    // keyCount counts only the records a walk would visit.
    EXPECT_EQ(t->keyCount(), 3u);
    EXPECT_TRUE(t->goTo(2)) << "goTo reads a hidden record all the same";
    EXPECT_TRUE(t->deleted());
    // recall clears the flag on record 2, so it shows again while record 4 stays hidden.
    t->recall();
    EXPECT_FALSE(t->deleted());
    EXPECT_EQ(walk(*t), (Recnos{1, 2, 3, 5}));
}

// One row of the filter table: a test name, the filter expression, whether deleted records are
// shown, and the record numbers a forward walk must yield. Record 2 (weight 15) is deleted in
// every case.
struct FilterCase {
    const char* name;
    const char* expr;
    bool showDeleted;
    Recnos expected;
};

// With weights 5, 15, 25, 8, 30, "PESO > 10" matches records 2, 3 and 5 and loses 2 when deleted
// records are hidden. The empty expression clears the filter, so only the hidden record 2 is left
// out.
const FilterCase kFilterCases[] = {
    {"Numeric", "PESO > 10", true, {2, 3, 5}}, {"NumericHidingDeleted", "PESO > 10", false, {3, 5}},
    {"Text", "NOME = \"n4\"", true, {4}},      {"Nothing", "PESO > 100", true, {}},
    {"Cleared", "", false, {1, 3, 4, 5}},
};

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, WalkShowsOnlyMatchingRecords) {
    const FilterCase& c = GetParam();
    TempDir dir;
    auto t = fiveRecords(dir.file("f.dbf"));
    t->goTo(2);
    t->deleteRecord();
    t->setShowDeleted(c.showDeleted);
    // A first filter is set and then replaced, so every case runs after a filter change rather
    // than on a table that never had one.
    t->setFilter("PESO > 0");
    t->setFilter(c.expr);
    EXPECT_EQ(walk(*t), c.expected);
    // A forward walk leaves the table at eof, also when no record matches.
    EXPECT_TRUE(t->eof());
    // The backward walk must visit the same records in reverse order.
    Recnos back(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(walkBack(*t), back);
    EXPECT_EQ(t->keyCount(), c.expected.size());
    // goTop reports whether any record is visible at all.
    EXPECT_EQ(t->goTop(), !c.expected.empty());
}

// Each instance is named after its case, for example Exprs/Filters.Numeric.
INSTANTIATE_TEST_SUITE_P(Exprs, Filters, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& i) {
                             return std::string(i.param.name);
                         });

// An expression that yields a number instead of a logical value throws Error, and the table keeps
// its previous filter.
TEST(Filters, ANonLogicalFilterIsRefused) {
    TempDir dir;
    auto t = fiveRecords(dir.file("f.dbf"));
    EXPECT_THROW(t->setFilter("PESO + 1"), Error);
    EXPECT_EQ(walk(*t).size(), 5u) << "the old filter (none) stays";
}

// A condition in code holds together with the filter expression and the deleted switch, in both
// directions and in the visible count; clearing it leaves the filter alone.
TEST(Filters, ConditionHoldsBesideTheFilter) {
    TempDir dir;
    auto t = fiveRecords(dir.file("c.dbf"));
    t->goTo(5);
    t->deleteRecord();
    t->setShowDeleted(false);
    t->setFilter("PESO > 6");
    const int nome = t->fieldIndex("NOME");
    // The condition compares the first two characters of the raw NOME text with "n3". Before it
    // applies, the hidden record 5 and "PESO > 6" (which drops record 1, weight 5) leave 2, 3 and
    // 4, and the condition then removes 3.
    t->setCondition([nome](const RecordRef& r) { return r.raw(nome).substr(0, 2) != "n3"; });
    EXPECT_EQ(walk(*t), (Recnos{2, 4}));
    EXPECT_EQ(walkBack(*t), (Recnos{4, 2}));
    EXPECT_EQ(t->keyCount(), 2u);
    // An empty function clears the condition, while the filter and the deleted switch still hold,
    // so record 3 comes back.
    t->setCondition({});
    EXPECT_EQ(walk(*t), (Recnos{2, 3, 4}));
    // With the filter cleared, only the new condition and the hidden record 5 apply, so record 1
    // is the one left.
    t->setFilter("");
    t->setCondition([nome](const RecordRef& r) { return r.raw(nome).substr(0, 2) == "n1"; });
    EXPECT_EQ(walk(*t), (Recnos{1}));
    EXPECT_EQ(t->keyCount(), 1u);
}

TEST(Maintenance, PackRemovesDeletedRecordsAndKeepsTheirMemos) {
    TempDir dir;
    std::string path = dir.file("p.dbf");
    auto t = fiveRecords(path);
    t->goTo(1);
    t->deleteRecord();
    t->goTo(4);
    t->deleteRecord();
    // pack physically drops records 1 and 4. The remaining records come back unflagged, in their
    // old order, with their memo text still readable.
    t->pack();
    EXPECT_EQ(t->recordCount(), 3u);
    std::vector<std::string> names, memos;
    for (bool ok = t->goTop(); ok; ok = t->skip(1)) {
        EXPECT_FALSE(t->deleted());
        names.push_back(t->getText("NOME"));
        memos.push_back(t->getText("OBS"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"n2", "n3", "n5"}));
    EXPECT_EQ(memos, (std::vector<std::string>{"memo 2", "memo 3", "memo 5"}));
    // The table is destroyed before the file is read, so the checks see the file after the table
    // has closed it.
    t.reset();
    auto b = readFile(path);
    uint16_t hl = le16(b, 8), rl = le16(b, 10);
    // The 32-bit count at offset 4 must be 3, and the file must be exactly the header, three
    // records and one 0x1A end byte.
    EXPECT_EQ(le32(b, 4), 3u);
    ASSERT_EQ(b.size(), hl + 3u * rl + 1);
    EXPECT_EQ(b.back(), 0x1A);
}

TEST(Maintenance, PackAndZapNeedAnExclusiveOpen) {
    TempDir dir;
    std::string path = dir.file("p.dbf");
    // The created table is closed at once, so the next open uses only the default options.
    fiveRecords(path).reset();
    auto t = Table::open(path);
    // A table opened with default options must refuse both pack and zap with Error and keep all
    // five records.
    EXPECT_THROW(t->pack(), Error);
    EXPECT_THROW(t->zap(), Error);
    EXPECT_EQ(t->recordCount(), 5u);
}

TEST(Maintenance, ZapEmptiesTableAndMemo) {
    TempDir dir;
    std::string path = dir.file("z.dbf");
    auto t = fiveRecords(path);
    // After zap no record is left: goTop fails and eof is set.
    t->zap();
    EXPECT_EQ(t->recordCount(), 0u);
    EXPECT_FALSE(t->goTop());
    EXPECT_TRUE(t->eof());
    t->append();
    t->put("OBS", Value("novo"));
    t->post();
    // The first record appended after zap is numbered 1 again.
    EXPECT_EQ(t->recno(), 1u);
    int f = t->fieldIndex("OBS");
    EXPECT_EQ(memoBlock(t->fields()[f], t->current().raw(f)), 8u) << "the memo starts over";
    t.reset();
    auto b = readFile(path);
    EXPECT_EQ(le32(b, 4), 1u);
    // On disk the count is 1 and the file holds only the header, one record and the end byte.
    EXPECT_EQ(b.size(), le16(b, 8) + le16(b, 10) + 1u);
}

// ---- record counts that disagree with the file -----------------------------------

struct CountCase {
    const char* name;
    int headerCount;  // -1: leave it
    int eofAfter;     // write 0x1A after this record (-1: leave the file's)
    bool dropEof;     // cut the final 0x1A
    // The count the table must report. In every case but the last this is the five records
    // actually in the file, so a wrong header count or a missing end byte does not change it. With
    // eofAfter 3, an 0x1A is written at the first byte of record 4, and together with a header
    // count of 3 the table counts three.
    uint32_t expected;
};

const CountCase kCountCases[] = {
    {"Consistent", -1, -1, false, 5},
    {"HeaderSaysFewer", 2, -1, false, 5},
    {"HeaderSaysMore", 9, -1, false, 5},
    {"HeaderSaysZero", 0, -1, false, 5},
    {"NoEofByte", -1, -1, true, 5},
    {"NoEofByteHeaderFewer", 3, -1, true, 5},
    {"EofMarkAfterHeaderCount", 3, 3, false, 3},
};

// Every count case runs once with a shared open and once with an exclusive open.
class RecordCount : public ::testing::TestWithParam<std::tuple<CountCase, OpenMode>> {};

TEST_P(RecordCount, ReconciledWithTheFileSize) {
    const CountCase& c = std::get<0>(GetParam());
    OpenOptions mode;
    mode.mode = std::get<1>(GetParam());  // exclusive appends are batched
    TempDir dir;
    std::string path = dir.file("c.dbf");
    fiveRecords(path).reset();
    auto b = readFile(path);
    uint16_t hl = le16(b, 8), rl = le16(b, 10);
    // This is a precondition for the patches below: the fresh file is exactly the header, five
    // records and one end byte.
    ASSERT_EQ(b.size(), hl + 5u * rl + 1);
    // Only the low byte of the 32-bit count is written, which is enough because every headerCount
    // here is below 256.
    if (c.headerCount >= 0) patch(path, 4, {static_cast<uint8_t>(c.headerCount), 0, 0, 0});
    if (c.eofAfter >= 0) patch(path, hl + uint64_t(c.eofAfter) * rl, {0x1A});
    // This cuts the trailing 0x1A and leaves exactly five whole records.
    if (c.dropEof) fs::resize_file(path, hl + 5u * rl);
    {
        auto t = Table::open(path, mode);
        EXPECT_EQ(t->recordCount(), c.expected);
        EXPECT_EQ(walk(*t).size(), c.expected);
        // an append lands right after the records the table counts
        t->append();
        t->put("NOME", Value("novo"));
        t->post();
        EXPECT_EQ(t->recno(), c.expected + 1);
        EXPECT_EQ(t->recordCount(), c.expected + 1);
    }
    // After the inner block closes the table, the header must hold the new count and the byte just
    // past the appended record must be 0x1A. For EofMarkAfterHeaderCount, "novo" overwrites record
    // 4 at hl + 3 * rl, and the end byte goes to hl + 4 * rl.
    b = readFile(path);
    EXPECT_EQ(le32(b, 4), c.expected + 1);
    ASSERT_GE(b.size(), hl + (c.expected + 1u) * rl + 1);
    EXPECT_EQ(b[hl + (c.expected + 1u) * rl], 0x1A);
    // A fresh open with default options must read the appended record back.
    auto t = Table::open(path);
    ASSERT_TRUE(t->goTo(c.expected + 1));
    EXPECT_EQ(t->getText("NOME"), "novo");
}

// Instance names join the case name and the mode, for example ConsistentShared.
INSTANTIATE_TEST_SUITE_P(Files, RecordCount,
                         ::testing::Combine(::testing::ValuesIn(kCountCases),
                                            ::testing::Values(OpenMode::Shared, OpenMode::Exclusive)),
                         [](const ::testing::TestParamInfo<std::tuple<CountCase, OpenMode>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) == OpenMode::Shared ? "Shared" : "Exclusive");
                         });

TEST(Navigation, EmptyTableAndOutOfRangeRecords) {
    TempDir dir;
    auto t = Table::create(dir.file("n.dbf"), {{"NOME", 'C', 4, 0}});
    // On an empty table goTop, skip and goBottom all fail, and eof and bof are both set.
    EXPECT_FALSE(t->goTop());
    EXPECT_TRUE(t->eof() && t->bof());
    EXPECT_FALSE(t->skip(1));
    EXPECT_FALSE(t->goBottom());
    EXPECT_EQ(t->keyCount(), 0u);
    t->append();
    t->put("NOME", Value("a"));
    t->post();
    // goTo(0) fails and leaves the table at eof with recno one past the last record (2 here);
    // goTo(2), past the only record, fails as well.
    EXPECT_FALSE(t->goTo(0));
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 2u);
    EXPECT_FALSE(t->goTo(2));
    EXPECT_TRUE(t->goTo(1));
    // Skipping past the last record fails and sets eof, and skip(-1) from there lands on record 1
    // again.
    EXPECT_FALSE(t->skip(1));
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->skip(-1));
    EXPECT_EQ(t->recno(), 1u);
    // Skipping before the first record fails, sets bof and keeps the position on record 1.
    EXPECT_FALSE(t->skip(-1));
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);
    // An unknown field name throws Error instead of returning an index.
    EXPECT_THROW(t->fieldIndex("NADA"), Error);
}

// ---- file names in any case -----------------------------------------------------

TEST(FileNames, OpenedWhateverTheCase) {
    TempDir dir;
    {
        auto t = Table::create(dir.file("PESAGEM.DBF"), {{"PLACA", 'C', 8, 0}, {"OBS", 'M', 10, 0}});
        t->append();
        t->put("PLACA", Value("ABC1D23"));
        t->put("OBS", Value("memo"));
        t->post();
    }
    // Creating PESAGEM.DBF with a memo field writes PESAGEM.FPT beside it, and the rename leaves
    // the two names in different cases.
    EXPECT_TRUE(fs::exists(dir.file("PESAGEM.FPT")));
    fs::rename(dir.file("PESAGEM.FPT"), dir.file("pesagem.FPT"));
    // create refuses a name that matches an existing file when case is ignored.
    EXPECT_THROW(Table::create(dir.file("pesagem.dbf"), {{"X", 'C', 1, 0}}), Error)
        << "exists in another case";
    // Opening under a third spelling finds the file. path() reports the name as it is on disk, and
    // the memo found is the renamed pesagem.FPT.
    auto t = Table::open(dir.file("Pesagem.dbf"));
    EXPECT_EQ(fs::path(t->path()).filename(), "PESAGEM.DBF");
    ASSERT_NE(t->memo(), nullptr);
    EXPECT_EQ(fs::path(t->memo()->path()).filename(), "pesagem.FPT");
    ASSERT_TRUE(t->goTo(1));
    // Field names are matched regardless of case.
    EXPECT_EQ(t->getText("placa"), "ABC1D23");
    EXPECT_EQ(t->getText("Obs"), "memo");
    // A table that does not exist under any case throws Error.
    EXPECT_THROW(Table::open(dir.file("outra.dbf")), Error);
}

// ---- a failed post -----------------------------------------------------------------

class FailedPost : public ::testing::TestWithParam<const char*> {};

TEST_P(FailedPost, LeavesTableMemoAndIndexUnchanged) {
    TempDir dir;
    std::string path = dir.file("fp.dbf"), memoPath = dir.file("fp.dbt");
    // An empty parameter puts the tag in the table's structural index, and a file name puts it in
    // that separate bag.
    std::string bag = GetParam();
    CreateOptions o;
    // A dBase III table with a DBT memo, so the memo file is fp.dbt.
    o.flavor = TableFlavor::Dbase3;
    o.memoKind = MemoKind::Dbt;
    {
        auto t = Table::create(path, {{"CODIGO", 'C', 6, 0}, {"OBS", 'M', 10, 0}}, o);
        for (int i = 1; i <= 3; ++i) {
            t->append();
            t->put("CODIGO", Value("C" + std::to_string(i)));
            t->put("OBS", Value("memo " + std::to_string(i)));
            t->post();
        }
        TagSpec tag;
        tag.name = "CODIGO";
        tag.keyExpr = "CODIGO";
        if (!bag.empty()) tag.bagPath = dir.file(bag);
        t->createTag(tag);
    }
    // The last memo loses its end marks: rewriting it must read it first and fails.
    fs::resize_file(memoPath, 3 * 512 + 6);
    // Both files are captured after the cut, so the comparisons below prove that the failed post
    // wrote nothing.
    auto dbfBefore = readFile(path), memoBefore = readFile(memoPath);
    OpenOptions oo;
    // A separate bag has to be named when opening, while the structural index is not listed.
    if (!bag.empty()) oo.indexes.push_back(dir.file(bag));
    auto t = Table::open(path, oo);
    t->setOrder("CODIGO");
    ASSERT_TRUE(t->seek(Value("C3")));
    // Both the key and the memo change, so a post would have to touch the table, the memo and the
    // index.
    t->put("CODIGO", Value("ZZZ"));
    t->put("OBS", Value("novo texto"));
    EXPECT_THROW(t->post(), Error);
    // After the throw the edit is dropped: editing is off, the field reads its old value, both
    // files are byte-identical, and the index still has three keys with C3 at record 3 and no ZZZ.
    EXPECT_FALSE(t->editing());
    EXPECT_EQ(t->getText("CODIGO"), "C3");
    EXPECT_EQ(readFile(path), dbfBefore);
    EXPECT_EQ(readFile(memoPath), memoBefore);
    EXPECT_FALSE(t->seek(Value("ZZZ")));
    EXPECT_TRUE(t->seek(Value("C3")));
    EXPECT_EQ(t->recno(), 3u);
    EXPECT_EQ(t->keyCount(), 3u);
    // the table still takes ordinary edits afterwards
    ASSERT_TRUE(t->seek(Value("C1")));
    t->put("CODIGO", Value("A1"));
    t->post();
    EXPECT_EQ(walk(*t), (Recnos{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Bags, FailedPost, ::testing::Values("", "fp.nsx"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // The empty parameter is named StructuralCdx and "fp.nsx" is named
                             // Nsx.
                             return std::string(*i.param ? "Nsx" : "StructuralCdx");
                         });

}  // namespace
