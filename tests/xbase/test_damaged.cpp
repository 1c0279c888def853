// Damaged tables and memo files: each one gives an xbase::Error whose message
// names the file (and the record or block where that applies), never a crash
// and never a silent wrong answer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/xbasetest.h"
#include "xbase/error.hpp"
#include "xbase/table.hpp"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

using xbasetest::TempDir;

// Builds small tables with memo files, damages one byte range or the file length in each case, and
// checks that reading everything then throws xbase::Error. The error must carry the expected code,
// and its message must contain the file name and the position text. patch and patchText overwrite
// bytes in place at a file offset, and le16 and be32 encode numbers in little- and big-endian
// order. Damaged creates the three-record table, readAll reads it, and kCases pairs each kind of
// damage with the error it should give. A separate test cuts the table inside a record and expects
// only whole records to be read.
void patch(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void patchText(const std::string& path, uint64_t offset, const std::string& text) {
    patch(path, offset, std::vector<uint8_t>(text.begin(), text.end()));
}

// Little-endian 16 bits, e.g. 60000 (0xEA60) gives 0x60, 0xEA.
std::vector<uint8_t> le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
// Big-endian 32 bits, most significant byte first, e.g. 8 gives 0, 0, 0, 8.
std::vector<uint8_t> be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// A FoxPro table DANO.DBF (header 32+3*32+2 = 130, record 1+10+8+10 = 29) with
// an FPT memo (64-byte blocks: the first memo at block 8), or a dBASE III
// table with a DBT memo (the first memo at block 1, offset 512).
struct Damaged {
    TempDir dir;
    std::string dbf, memo;
    static constexpr uint16_t kHeader = 130, kRecord = 29;
    static constexpr uint32_t kMemoField = 1 + 10 + 8;  // offset of OBS in a record

    explicit Damaged(bool dbt) {
        dbf = dir.file("dano.dbf");
        memo = dir.file(dbt ? "dano.dbt" : "dano.fpt");
        CreateOptions o;
        // Only the DBT variant sets flavor and memo kind; the FPT variant keeps the CreateOptions
        // defaults.
        if (dbt) {
            o.flavor = TableFlavor::Dbase3;
            o.memoKind = MemoKind::Dbt;
        }
        auto t = Table::create(dbf, {{"CODIGO", 'C', 10, 0}, {"DATA", 'D', 8, 0}, {"OBS", 'M', 10, 0}}, o);
        for (int i = 1; i <= 3; ++i) {
            t->append();
            t->put("CODIGO", Value("C" + std::to_string(i)));
            t->put("DATA", Value(Date::fromYmd(2025, 1, i)));
            // Every record gets a memo, so the OBS field of each record holds a block pointer that
            // the cases can corrupt.
            t->put("OBS", Value("memo number " + std::to_string(i)));
            t->post();
        }
    }
};

// Opens the table and reads every field of every record.
void readAll(const std::string& path) {
    OpenOptions o;
    o.mode = OpenMode::ReadOnly;
    auto t = Table::open(path, o);
    // goTop and skip return false once past the last record, which ends the walk; reading each
    // field by index also reads the memos, where memo damage shows up.
    for (bool ok = t->goTop(); ok; ok = t->skip(1))
        for (size_t f = 0; f < t->fields().size(); ++f) t->getText(static_cast<int>(f));
}

struct DamageCase {
    const char* name;
    bool dbt;
    std::function<void(Damaged&)> damage;
    ErrorCode code;
    const char* fileName;  // must appear in the message
    const char* where;     // must appear too ("" when nothing more applies)
};

// Table offsets follow the dBASE layout: bytes 8 and 10 hold the header and record lengths as
// little-endian 16-bit values. Each 32-byte field descriptor after the first 32 bytes has its name
// in bytes 0-10 and its length at byte 16, so offset 32 + 32 + 16 = 80 is the length byte of
// descriptor 2 (DATA).
const DamageCase kCases[] = {
    {"TruncatedHeader", false, [](Damaged& d) { fs::resize_file(d.dbf, 20); }, ErrorCode::Corrupt, "dano.dbf",
     ""},
    {"HeaderCutInsideDescriptors", false, [](Damaged& d) { fs::resize_file(d.dbf, 70); }, ErrorCode::Corrupt,
     "dano.dbf", ""},
    {"HeaderLengthPastEndOfFile", false, [](Damaged& d) { patch(d.dbf, 8, le16(60000)); }, ErrorCode::Corrupt,
     "dano.dbf", "60000"},
    {"HeaderLengthTooSmall", false, [](Damaged& d) { patch(d.dbf, 8, le16(40)); }, ErrorCode::Corrupt,
     "dano.dbf", "40"},
    {"RecordLengthZero", false, [](Damaged& d) { patch(d.dbf, 10, le16(0)); }, ErrorCode::Corrupt, "dano.dbf",
     "record length 0"},
    {"RecordLengthShorterThanFields", false, [](Damaged& d) { patch(d.dbf, 10, le16(12)); },
     ErrorCode::Corrupt, "dano.dbf", "12"},
    {"FieldWithZeroLength", false, [](Damaged& d) { patch(d.dbf, 32 + 32 + 16, {0}); }, ErrorCode::Corrupt,
     "dano.dbf", "field descriptor 2"},
    {"FieldWithoutName", false, [](Damaged& d) { patch(d.dbf, 32, std::vector<uint8_t>(11, 0)); },
     ErrorCode::Corrupt, "dano.dbf", "field descriptor 1"},
    {"MemoFileMissing", false, [](Damaged& d) { fs::remove(d.memo); }, ErrorCode::NotFound, "dano.dbf",
     "memo"},
    {"FptBlockSizeZero", false, [](Damaged& d) { patch(d.memo, 4, be32(0)); }, ErrorCode::Corrupt, "dano.fpt",
     "block size"},
    {"FptHeaderTruncated", false, [](Damaged& d) { fs::resize_file(d.memo, 10); }, ErrorCode::Corrupt,
     "dano.fpt", ""},
    {"MemoPointerPastEndOfFpt", false,
     [](Damaged& d) {
         // 130 + 29 + 19 = 178 is the start of record 2's OBS field; the pointer 999999 is written
         // right-aligned in its ten characters.
         patchText(d.dbf, Damaged::kHeader + Damaged::kRecord + Damaged::kMemoField, "    999999");
     },
     ErrorCode::Corrupt, "dano.fpt", "999999"},
    {"MemoPointerIntoFptHeader", false,
     [](Damaged& d) { patchText(d.dbf, Damaged::kHeader + Damaged::kMemoField, "         3"); },
     ErrorCode::Corrupt, "dano.fpt", "block 3"},
    {"MemoLengthPastEndOfFpt", false, [](Damaged& d) { patch(d.memo, 8 * 64 + 4, be32(0x00FFFFFF)); },
     ErrorCode::Corrupt, "dano.fpt", "block 8"},
    {"MemoLengthHuge", false, [](Damaged& d) { patch(d.memo, 8 * 64 + 4, be32(0xFFFFFFF0)); },
     ErrorCode::Corrupt, "dano.fpt", "block 8"},
    {"DbtPointerPastEnd", true,
     [](Damaged& d) { patchText(d.dbf, Damaged::kHeader + Damaged::kMemoField, "      4000"); },
     ErrorCode::Corrupt, "dano.dbt", "4000"},
    {"DbtWithoutTerminator", true,
     [](Damaged& d) {
         // the last memo (record 3, block 3) loses its 0x1A end marks
         fs::resize_file(d.memo, 3 * 512 + std::string("memo number 3").size());
     },
     ErrorCode::Corrupt, "dano.dbt", "block 3"},
    {"DbtLongFormLengthPastEnd", true,
     [](Damaged& d) {
         // Overwrites the first eight bytes of block 1 (offset 512), where the first memo starts;
         // the error must name block 1.
         patch(d.memo, 512, {0xFF, 0xFF, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00});
     },
     ErrorCode::Corrupt, "dano.dbt", "block 1"},
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, GivesAnErrorNamingTheFile) {
    const DamageCase& c = GetParam();
    Damaged d(c.dbt);
    // A clean read before the damage shows that any later error comes from the damage and not from
    // creation.
    readAll(d.dbf);  // sound before the damage
    c.damage(d);
    try {
        readAll(d.dbf);
        // Reaching this line means the damaged file was read without any error.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        std::string msg = e.what();
        EXPECT_EQ(static_cast<int>(e.code()), static_cast<int>(c.code)) << msg;
        EXPECT_NE(msg.find(c.fileName), std::string::npos) << msg;
        // An empty where is always found, so such cases only require the file name in the message.
        EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
    } catch (const std::exception& e) {
        // Any other exception type also fails the case.
        ADD_FAILURE() << "not an xbase::Error: " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& i) {
                             return std::string(i.param.name);
                         });

// A table cut inside a record: only whole records count, and the cut record
// is never read as data.
TEST(DamagedTable, CutInsideARecordCountsWholeRecordsOnly) {
    Damaged d(false);
    // 130 + 2 * 29 + 7 = 195 bytes: two whole records and seven bytes of the third.
    fs::resize_file(d.dbf, Damaged::kHeader + 2 * Damaged::kRecord + 7);
    OpenOptions o;
    o.mode = OpenMode::ReadOnly;
    auto t = Table::open(d.dbf, o);
    EXPECT_EQ(t->recordCount(), 2u);
    // goTo(3) fails and leaves the table at eof, so the partial record never shows up.
    EXPECT_FALSE(t->goTo(3));
    EXPECT_TRUE(t->eof());
    ASSERT_TRUE(t->goTo(2));
    EXPECT_EQ(t->getText("CODIGO"), "C2");
}

}  // namespace
