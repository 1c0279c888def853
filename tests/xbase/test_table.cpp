// The table layer on files it writes itself: header bytes of every flavour,
// field values and code pages, memos.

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

using xbasetest::TempDir;

using xbasetest::be32;
using xbasetest::le16;
using xbasetest::le32;
using xbasetest::patch;
using xbasetest::readFile;

// Reads the current record buffer, not the file, so it also shows bytes that have been put but not
// yet posted or flushed.
std::string rawOf(Table& t, const std::string& field) {
    return std::string(t.current().raw(t.fieldIndex(field)));
}

// ---- header bytes -------------------------------------------------------------

struct FieldExpect {
    // def is what goes into Table::create. length and decimals are what the descriptor must hold
    // afterwards: a 'D' asked with length 0 comes back as 8, and an 'M' as 10, or 4 in the VFP
    // layout.
    FieldSpec def;
    uint8_t length, decimals;
};

struct HeaderCase {
    const char* name;
    CreateOptions options;
    std::vector<FieldExpect> fields;
    uint8_t version;
    uint16_t headerLength, recordLength;
    uint8_t codePageMark;
    // Derived from FieldExpect::length, which holds the stored widths, and not from
    // FieldSpec::length, which can be 0 for types whose width the table picks itself ('D', 'L',
    // 'M', 'I', 'Y', 'T', 'B').
    const char* memoExt;  // "" when no memo file
    // Decides four things in the test: a two-digit year byte, non-zero field offsets at descriptor
    // byte 12, the 0x02 memo flag at byte 28, and the long header tail that the cases fold into
    // headerLength.
    bool vfpLayout;
};

// Defaults are an FPT memo and Cp850, so the Fox and VFP cases only name what differs.
CreateOptions opts(TableFlavor f, MemoKind m = MemoKind::Fpt, CodePage cp = CodePage::Cp850) {
    CreateOptions o;
    o.flavor = f;
    o.memoKind = m;
    o.codePage = cp;
    return o;
}

// headerLength is 32 bytes of header plus 32 per field, plus either 2 (the 0x0D terminator and one
// zero byte) or 264 in the VFP layout. recordLength starts with 1 for the byte ahead of the first
// field, matching offset = 1 in the test. FoxWithIntegerBecomesVfp asks for Fox, but its 'I' field
// still yields version 0x30 and the VFP layout; with no 'M' field it gets no memo file.
const HeaderCase kHeaderCases[] = {
    {"FoxNoMemo",
     opts(TableFlavor::Fox),
     {{{"CODIGO", 'C', 10, 0}, 10, 0},
      {{"PESO", 'N', 12, 3}, 12, 3},
      {{"DATA", 'D', 0, 0}, 8, 0},
      {{"ATIVO", 'L', 0, 0}, 1, 0},
      {{"FATOR", 'F', 8, 2}, 8, 2}},
     0x03,
     32 + 5 * 32 + 2,
     1 + 10 + 12 + 8 + 1 + 8,
     0x02,
     "",
     false},
    {"FoxFptCp1252",
     opts(TableFlavor::Fox, MemoKind::Fpt, CodePage::Cp1252),
     {{{"NOME", 'C', 40, 0}, 40, 0}, {{"OBS", 'M', 0, 0}, 10, 0}},
     0xF5,
     32 + 2 * 32 + 2,
     1 + 40 + 10,
     0x03,
     ".fpt",
     false},
    {"VfpAllTypes",
     opts(TableFlavor::Vfp),
     {{{"NOME", 'C', 10, 0}, 10, 0},
      {{"OBS", 'M', 0, 0}, 4, 0},
      {{"QTD", 'I', 0, 0}, 4, 0},
      {{"VALOR", 'Y', 0, 0}, 8, 0},
      {{"QUANDO", 'T', 0, 0}, 8, 0},
      {{"MEDIDA", 'B', 0, 2}, 8, 2},
      {{"PESO", 'N', 10, 2}, 10, 2}},
     0x30,
     32 + 7 * 32 + 264,
     1 + 10 + 4 + 4 + 8 + 8 + 8 + 10,
     0x02,
     ".fpt",
     true},
    {"FoxWithIntegerBecomesVfp",
     opts(TableFlavor::Fox),
     {{{"NOME", 'C', 5, 0}, 5, 0}, {{"QTD", 'I', 0, 0}, 4, 0}},
     0x30,
     32 + 2 * 32 + 264,
     1 + 5 + 4,
     0x02,
     "",
     true},
    {"DbaseDbt",
     opts(TableFlavor::Dbase3, MemoKind::Dbt),
     {{{"NOME", 'C', 10, 0}, 10, 0}, {{"N", 'N', 5, 0}, 5, 0}, {{"OBS", 'M', 0, 0}, 10, 0}},
     0x83,
     32 + 3 * 32 + 2,
     1 + 10 + 5 + 10,
     0x00,
     ".dbt",
     false},
};

class HeaderBytes : public ::testing::TestWithParam<HeaderCase> {};

// Each case writes its header to disk and checks it byte by byte. It then reopens the table and
// checks that field types, lengths and code page survive the round trip.
TEST_P(HeaderBytes, NewTableHasTheExactHeader) {
    const HeaderCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("t.dbf");
    std::vector<FieldSpec> specs;
    for (const auto& f : c.fields) specs.push_back(f.def);
    {
        auto t = Table::create(path, specs, c.options);
        EXPECT_EQ(t->versionByte(), c.version);
        EXPECT_EQ(t->headerLength(), c.headerLength);
        EXPECT_EQ(t->layout().recordLength, c.recordLength);
        EXPECT_EQ(t->recordCount(), 0u);
        EXPECT_TRUE(t->eof());
        EXPECT_TRUE(t->bof());
    }
    auto b = readFile(path);
    // With no records the file is exactly the header followed by the 0x1A end-of-file byte.
    ASSERT_EQ(b.size(), c.headerLength + 1u) << "header and the EOF byte";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(b[0], c.version);
    // The VFP layout stores the year modulo 100. The other flavours store tm_year as it is, that
    // is, years since 1900.
    EXPECT_EQ(b[1], c.vfpLayout ? tm.tm_year % 100 : tm.tm_year);
    EXPECT_EQ(b[2], tm.tm_mon + 1);
    EXPECT_EQ(b[3], tm.tm_mday);
    // Bytes 4..7 hold the record count, little-endian, and it is still zero.
    EXPECT_EQ(le32(b, 4), 0u);
    EXPECT_EQ(le16(b, 8), c.headerLength);
    EXPECT_EQ(le16(b, 10), c.recordLength);
    EXPECT_EQ(b[29], c.codePageMark);
    // Only the VFP layout with an .fpt memo sets bit 0x02. FoxFptCp1252 has a memo but not the VFP
    // layout, so it expects 0.
    EXPECT_EQ(b[28] & 0x02, (c.vfpLayout && std::string(c.memoExt) == ".fpt") ? 0x02 : 0);
    uint32_t offset = 1;
    for (size_t i = 0; i < c.fields.size(); ++i) {
        SCOPED_TRACE(c.fields[i].def.name);
        // Field descriptors are 32 bytes each and start right after the 32-byte header.
        size_t d = 32 + 32 * i;
        std::string name(reinterpret_cast<const char*>(&b[d]), c.fields[i].def.name.size());
        EXPECT_EQ(name, c.fields[i].def.name);
        for (size_t k = c.fields[i].def.name.size(); k < 11; ++k) EXPECT_EQ(b[d + k], 0) << "name padding";
        EXPECT_EQ(b[d + 11], static_cast<uint8_t>(c.fields[i].def.type));
        // The offset of each field within the record is written only in the VFP layout and is zero
        // otherwise. The running offset is the sum of the earlier field lengths plus the leading
        // byte.
        EXPECT_EQ(le32(b, d + 12), c.vfpLayout ? offset : 0u);
        EXPECT_EQ(b[d + 16], c.fields[i].length);
        EXPECT_EQ(b[d + 17], c.fields[i].decimals);
        offset += c.fields[i].length;
    }
    // The descriptor lengths plus the leading byte must add up to the record length from the
    // header.
    EXPECT_EQ(offset, c.recordLength);
    size_t term = 32 + 32 * c.fields.size();
    EXPECT_EQ(b[term], 0x0D);
    // Every byte between the terminator and the end of the header is zero, including the 263 extra
    // bytes of the VFP layout.
    for (size_t k = term + 1; k < c.headerLength; ++k)
        EXPECT_EQ(b[k], 0) << "after the terminator, byte " << k;
    EXPECT_EQ(b[c.headerLength], 0x1A);
    // When memoExt is empty, the test checks that no .fpt sits beside the table. Otherwise it
    // checks that the named memo file exists.
    EXPECT_EQ(fs::exists(dir.file(std::string("t") + (*c.memoExt ? c.memoExt : ".fpt"))), *c.memoExt != 0);
    if (std::string(c.memoExt) == ".dbt") {
        EXPECT_FALSE(fs::exists(dir.file("t.fpt")));
    }

    auto t = Table::open(path);
    ASSERT_EQ(t->fields().size(), c.fields.size());
    for (size_t i = 0; i < c.fields.size(); ++i) {
        EXPECT_EQ(t->fields()[i].type, c.fields[i].def.type);
        EXPECT_EQ(t->fields()[i].length, c.fields[i].length);
    }
    // Mark 0x03 reads back as Cp1252. Every other mark in the cases, including the 0x00 of
    // DbaseDbt, must read back as Cp850.
    EXPECT_EQ(t->codePage(), c.codePageMark == 0x03 ? CodePage::Cp1252 : CodePage::Cp850);
}

INSTANTIATE_TEST_SUITE_P(Flavours, HeaderBytes, ::testing::ValuesIn(kHeaderCases),
                         [](const ::testing::TestParamInfo<HeaderCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- values ---------------------------------------------------------------------

const std::vector<FieldSpec> kAllTypes = {
    {"NOME", 'C', 10, 0},  {"PESO", 'N', 10, 2},  {"QTD5", 'N', 5, 0}, {"FATOR", 'F', 8, 3},
    {"DATA", 'D', 8, 0},   {"ATIVO", 'L', 1, 0},  {"QTD", 'I', 4, 0},  {"VALOR", 'Y', 8, 0},
    {"QUANDO", 'T', 8, 0}, {"MEDIDA", 'B', 8, 2},
};

// One put into a field of kAllTypes. raw holds the exact bytes of the field, get holds the Value
// read back after reopening, and text holds getText.
struct ValueCase {
    const char* name;
    const char* field;
    Value put;
    std::string raw;   // bytes expected in the record
    Value get;         // what reading gives back
    const char* text;  // getText
};

// Builds a byte string from small integers, so binary field contents can be written out as hex.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// Copies the double in host byte order, which is what the 'B' case expects in the record.
std::string doubleBytes(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);
    return s;
}

// Character fields are blank-padded: get returns the padding and getText trims it. Numbers are
// right-aligned and rounded half up to the field's decimals, so 0.125 in N(10,2) becomes "
// 0.13". An 'I' field holds a little-endian int32: -7 is F9 FF FF FF, and 2000000000 = 0x77359400.
// A 'Y' field holds a little-endian int64 scaled by 10000: 12.3456 → 123456 = 0x01E240, and -1.5 →
// -15000. A 'T' field holds day number 0x256859 = 2451545, then milliseconds 0x02F3C490 = 49530000
// = 13:45:30. get returns only the date. A nil put stores blanks for C, N and D, and zero bytes
// for the binary types.
const ValueCase kValueCases[] = {
    {"Text", "NOME", Value("ABC"), "ABC       ", Value("ABC       "), "ABC"},
    {"TextFull", "NOME", Value("0123456789"), "0123456789", Value("0123456789"), "0123456789"},
    {"TextTrailingBlanksCut", "NOME", Value("AB            "), "AB        ", Value("AB        "), "AB"},
    {"TextNil", "NOME", Value(), "          ", Value("          "), ""},
    {"Negative", "PESO", Value(-1234.5), "  -1234.50", Value(-1234.5), "-1234.50"},
    {"Decimals", "PESO", Value(49857.93), "  49857.93", Value(49857.93), "49857.93"},
    {"RoundedHalfUp", "PESO", Value(0.125), "      0.13", Value(0.13), "0.13"},
    {"NegativeSmall", "PESO", Value(-0.5), "     -0.50", Value(-0.5), "-0.50"},
    {"ZeroIsZero", "PESO", Value(0), "      0.00", Value(0.0), "0.00"},
    {"NumberNilIsBlank", "PESO", Value(), "          ", Value(0.0), "0.00"},
    {"WholeNumber", "QTD5", Value(-9999), "-9999", Value(-9999.0), "-9999"},
    {"Float", "FATOR", Value(3.14159), "   3.142", Value(3.142), "3.142"},
    {"Date", "DATA", Value(Date::fromYmd(2025, 3, 9)), "20250309", Value(Date::fromYmd(2025, 3, 9)),
     "2025-03-09"},
    {"LeapDay", "DATA", Value(Date::fromYmd(2024, 2, 29)), "20240229", Value(Date::fromYmd(2024, 2, 29)),
     "2024-02-29"},
    {"EmptyDate", "DATA", Value(Date{}), "        ", Value(Date{}), ""},
    {"True", "ATIVO", Value(true), "T", Value(true), "T"},
    {"False", "ATIVO", Value(false), "F", Value(false), "F"},
    {"Integer", "QTD", Value(-7), bytes({0xF9, 0xFF, 0xFF, 0xFF}), Value(-7.0), "-7"},
    {"IntegerLarge", "QTD", Value(int64_t(2000000000)), bytes({0x00, 0x94, 0x35, 0x77}), Value(2000000000.0),
     "2000000000"},
    {"Currency", "VALOR", Value(12.3456), bytes({0x40, 0xE2, 0x01, 0, 0, 0, 0, 0}), Value(12.3456),
     "12.3456"},
    {"CurrencyNegative", "VALOR", Value(-1.5), bytes({0x68, 0xC5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     Value(-1.5), "-1.5000"},
    {"DateTime", "QUANDO", Value(Date::fromYmd(2000, 1, 1)), bytes({0x59, 0x68, 0x25, 0x00, 0, 0, 0, 0}),
     Value(Date::fromYmd(2000, 1, 1)), "2000-01-01"},
    {"DateTimeWithTime", "QUANDO", Value("2000-01-01 13:45:30"),
     bytes({0x59, 0x68, 0x25, 0x00, 0x90, 0xC4, 0xF3, 0x02}), Value(Date::fromYmd(2000, 1, 1)), "2000-01-01"},
    {"Double", "MEDIDA", Value(-2.75), doubleBytes(-2.75), Value(-2.75), "-2.75"},
    {"IntegerNilIsZero", "QTD", Value(), std::string(4, '\0'), Value(0.0), "0"},
    {"CurrencyNilIsZero", "VALOR", Value(), std::string(8, '\0'), Value(0.0), "0.0000"},
    {"DateTimeNilIsEmpty", "QUANDO", Value(), std::string(8, '\0'), Value(Date{}), ""},
    {"DoubleNilIsZero", "MEDIDA", Value(), std::string(8, '\0'), Value(0.0), "0.00"},
};

// Two Values match only when their types match. Numerics match within 1e-9, and any other type not
// listed counts as equal once the types agree.
bool sameValue(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case ValueType::Character:
            return a.str() == b.str();
        case ValueType::Numeric:
            return std::fabs(a.num() - b.num()) < 1e-9;
        case ValueType::Date:
            return a.date() == b.date();
        case ValueType::Logical:
            return a.logical() == b.logical();
        default:
            return true;
    }
}

class FieldValues : public ::testing::TestWithParam<ValueCase> {};

// Checks raw bytes twice, in the buffer right after post and again after reopening, so encoding
// and decoding are tested apart. Record numbers start at 1.
TEST_P(FieldValues, StoredBytesAndReadBack) {
    const ValueCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("v.dbf");
    {
        auto t = Table::create(path, kAllTypes);
        t->append();
        t->put(c.field, c.put);
        t->post();
        EXPECT_EQ(rawOf(*t, c.field), c.raw);
    }
    auto t = Table::open(path);
    ASSERT_TRUE(t->goTo(1));
    EXPECT_EQ(rawOf(*t, c.field), c.raw);
    Value got = t->get(c.field);
    EXPECT_TRUE(sameValue(got, c.get)) << "read back differs";
    EXPECT_EQ(t->getText(c.field), c.text);
}

INSTANTIATE_TEST_SUITE_P(Types, FieldValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- text in a code page ----------------------------------------------------

struct TextCase {
    const char* name;
    CodePage cp;
    const char* utf8;
    std::string raw;       // stored bytes, blank-padded to 15
    const char* readBack;  // getText
};

// The literals are split after each \x escape because an escape swallows any following hex digits:
// "\x87a" would be one char, not 0x87 then 'a'. A character the code page lacks, such as the euro
// sign in Cp850, is stored as '?'. FifteenAccentsFit is 30 UTF-8 bytes but 15 code-page bytes, so
// width is counted after conversion.
const TextCase kTextCases[] = {
    {"Cp850Accents", CodePage::Cp850, "Balança Açúcar",
     std::string("Balan\x87"
                 "a A\x87\xA3"
                 "car "),
     "Balança Açúcar"},
    {"Cp1252Accents", CodePage::Cp1252, "Balança Açúcar",
     std::string("Balan\xE7"
                 "a A\xE7\xFA"
                 "car "),
     "Balança Açúcar"},
    {"Cp850Capitals", CodePage::Cp850, "ÇÃO ÉÊÍ", std::string("\x80\xC7O \x90\xD2\xD6        "), "ÇÃO ÉÊÍ"},
    {"Cp850NoEuro", CodePage::Cp850, "€ 5", std::string("? 5            "), "? 5"},
    {"Cp1252Euro", CodePage::Cp1252, "€ 5", std::string("\x80 5            "), "€ 5"},
    {"FifteenAccentsFit", CodePage::Cp850, "ççççççççççççççç", std::string(15, '\x87'), "ççççççççççççççç"},
};

class CodePageText : public ::testing::TestWithParam<TextCase> {};

// The same UTF-8 text goes into a fixed C(15) field and into a memo. The memo passes through the
// same code-page conversion but is not padded.
TEST_P(CodePageText, Utf8ThroughTheTableCodePage) {
    const TextCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("cp.dbf");
    CreateOptions o;
    o.codePage = c.cp;
    {
        auto t = Table::create(path, {{"NOME", 'C', 15, 0}, {"OBS", 'M', 10, 0}}, o);
        t->append();
        t->putText("NOME", c.utf8);
        t->putText("OBS", c.utf8);
        t->post();
    }
    auto b = readFile(path);
    uint16_t hl = le16(b, 8);
    // Record 1's data starts one byte past the header length, after its leading byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[hl + 1]), 15), c.raw);
    auto t = Table::open(path);  // the code page comes from the header
    ASSERT_TRUE(t->goTo(1));
    // get returns the code-page bytes unchanged, and getText converts them back to UTF-8.
    EXPECT_EQ(t->get("NOME").str(), c.raw);
    EXPECT_EQ(t->getText("NOME"), c.readBack);
    EXPECT_EQ(t->getText("OBS"), c.readBack);
    std::string memoRaw = c.raw;
    // The memo holds the converted text with no blank padding, so the expected bytes are raw with
    // its trailing blanks cut.
    memoRaw.erase(memoRaw.find_last_not_of(' ') + 1);
    EXPECT_EQ(t->get("OBS").str(), memoRaw);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePageText, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- values that do not fit ---------------------------------------------------

struct WidthCase {
    const char* name;
    const char* field;
    Value value;
    bool asText;
};

// Each value is too wide once it has been formatted. 12345678.9 becomes "12345678.90", 11 chars in
// N(10,2). 99999.5 rounds to 100000, 6 chars in N(5,0). -10000 needs 6. 3.0e9 exceeds the int32
// range of 'I'. Utf8TooLong goes through putText.
const WidthCase kWidthCases[] = {
    {"TextTooLong", "NOME", Value("ABCDEFGHIJK"), false},
    {"Utf8TooLong", "NOME", Value("Açúcar cristal"), true},
    {"NumberTooWide", "PESO", Value(12345678.9), false},
    {"NegativeTooWide", "PESO", Value(-1234567.0), false},
    {"RoundingMakesItTooWide", "QTD5", Value(99999.5), false},
    {"NegativeWholeTooWide", "QTD5", Value(-10000), false},
    {"IntegerOverflow", "QTD", Value(3.0e9), false},
};

class DataWidth : public ::testing::TestWithParam<WidthCase> {};

// A refused put must throw DataWidth and name the file and the field. It must leave both the
// buffer and, after a later post and flush, the file byte-identical.
TEST_P(DataWidth, RefusedAndTheRecordIsUnchanged) {
    const WidthCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("w.dbf");
    auto t = Table::create(path, kAllTypes);
    t->append();
    t->put("NOME", Value("antes"));
    t->put("PESO", Value(1.25));
    t->put("QTD5", Value(7));
    t->put("QTD", Value(7));
    t->post();
    t->flush();  // exclusive appends are written in batches
    // Both snapshots are taken after the flush, so the comparison at the end only measures what
    // the failed put did.
    std::string before = rawOf(*t, c.field);
    auto fileBefore = readFile(path);
    try {
        if (c.asText)
            t->putText(c.field, c.value.str());
        else
            t->put(c.field, c.value);
        ADD_FAILURE() << "the value was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::DataWidth) << e.what();
        EXPECT_NE(std::string(e.what()).find("w.dbf"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
    EXPECT_EQ(rawOf(*t, c.field), before);
    t->post();
    t->flush();
    EXPECT_EQ(readFile(path), fileBefore);
}

INSTANTIATE_TEST_SUITE_P(Widths, DataWidth, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& i) {
                             return std::string(i.param.name);
                         });

// cancel after edit restores the fixed field and the memo text alike. cancel after append leaves
// the count at 1 and returns to record 1.
TEST(Editing, CancelRestoresTheRecordAndAppendCancelAddsNothing) {
    TempDir dir;
    auto t = Table::create(dir.file("e.dbf"), {{"NOME", 'C', 10, 0}, {"OBS", 'M', 10, 0}});
    t->append();
    t->put("NOME", Value("um"));
    t->put("OBS", Value("memo um"));
    t->post();
    t->edit();
    t->put("NOME", Value("dois"));
    t->put("OBS", Value("outro"));
    EXPECT_EQ(t->getText("OBS"), "outro");
    t->cancel();
    EXPECT_FALSE(t->editing());
    EXPECT_EQ(t->getText("NOME"), "um");
    EXPECT_EQ(t->getText("OBS"), "memo um");
    t->append();
    t->put("NOME", Value("tres"));
    t->cancel();
    EXPECT_EQ(t->recordCount(), 1u);
    EXPECT_EQ(t->recno(), 1u);
    EXPECT_EQ(t->getText("NOME"), "um");
}

// ---- memos -------------------------------------------------------------------------

struct MemoCase {
    const char* name;
    TableFlavor flavor;
    MemoKind kind;
    uint32_t blockSize;
};

const MemoCase kMemoCases[] = {
    {"Fpt64", TableFlavor::Fox, MemoKind::Fpt, 64},   {"Fpt512", TableFlavor::Fox, MemoKind::Fpt, 512},
    {"Fpt32", TableFlavor::Fox, MemoKind::Fpt, 32},   {"VfpFpt64", TableFlavor::Vfp, MemoKind::Fpt, 64},
    {"Dbt", TableFlavor::Dbase3, MemoKind::Dbt, 512},
};

class Memos : public ::testing::TestWithParam<MemoCase> {
protected:
    // Blocks a memo of len bytes takes. FPT adds an 8-byte header (type and length) and DBT adds
    // two terminator bytes. For example, 100 bytes at 64-byte blocks gives (100+8+63)/64 = 2.
    uint32_t need(size_t len) const {
        const MemoCase& c = GetParam();
        size_t extra = c.kind == MemoKind::Fpt ? 8 : 2;
        return static_cast<uint32_t>((len + extra + c.blockSize - 1) / c.blockSize);
    }
    // Moves the record pointer as a side effect, then decodes the block number stored in the OBS
    // field.
    static uint32_t block(Table& t, uint32_t recno) {
        t.goTo(recno);
        int f = t.fieldIndex("OBS");
        return memoBlock(t.fields()[f], t.current().raw(f));
    }
    // ASSERT_TRUE in a void helper only returns from the helper; the test goes on.
    static void setMemo(Table& t, uint32_t recno, const std::string& text) {
        ASSERT_TRUE(t.goTo(recno));
        t.put("OBS", Value(text));
        t.post();
    }
};

// Traces the next-free block through a sequence of memo writes. For Fpt64: first = 8, a takes 2 →
// 10, b goes to 10 → 11, and bLong grows b in place to 16 blocks → 26. "short" stays at 8, cLong
// moves to 26 → 38, and "x" → 39. Emptying record 3 leaves block 0, and the header's next-free
// must be 39.
TEST_P(Memos, BlocksAreReusedGrownOrMoved) {
    const MemoCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("m.dbf");
    std::string memoPath = dir.file(c.kind == MemoKind::Fpt ? "m.fpt" : "m.dbt");
    CreateOptions o;
    o.flavor = c.flavor;
    o.memoKind = c.kind;
    o.memoBlockSize = c.blockSize;
    // DBT always uses 512-byte blocks whatever memoBlockSize asks for.
    uint32_t bs = c.kind == MemoKind::Dbt ? 512 : c.blockSize;
    // The 512-byte memo header takes the first blocks, so data starts at ceil(512/bs): 8 for 64, 1
    // for 512, 16 for 32.
    uint32_t first = (512 + bs - 1) / bs;
    std::string a(100, 'A'), b(50, 'B'), bLong(1000, 'b'), cLong(700, 'C');
    uint32_t next = first;
    {
        auto t = Table::create(path, {{"NOME", 'C', 5, 0}, {"OBS", 'M', 10, 0}}, o);
        ASSERT_NE(t->memo(), nullptr);
        EXPECT_EQ(t->memo()->blockSize(), bs);
        for (int i = 0; i < 3; ++i) {
            t->append();
            t->put("NOME", Value("r" + std::to_string(i + 1)));
            t->post();
        }
        setMemo(*t, 1, a);
        EXPECT_EQ(block(*t, 1), first);
        next += need(a.size());
        setMemo(*t, 2, b);
        uint32_t b2 = block(*t, 2);
        EXPECT_EQ(b2, next);
        next += need(b.size());
        // the last memo of the file grows in place
        setMemo(*t, 2, bLong);
        EXPECT_EQ(block(*t, 2), b2);
        // b was the last memo, so growing it resets next from b2 rather than adding to the running
        // total.
        next = b2 + need(bLong.size());
        // a shorter text stays where it was
        setMemo(*t, 1, "short");
        EXPECT_EQ(block(*t, 1), first);
        // a longer text that is not the last one moves to the end
        setMemo(*t, 1, cLong);
        EXPECT_EQ(block(*t, 1), next);
        next += need(cLong.size());
        // an empty memo has no block
        setMemo(*t, 3, "x");
        next += need(1);
        setMemo(*t, 3, "");
        EXPECT_EQ(block(*t, 3), 0u);
        // An empty memo is stored as four zero bytes in the VFP layout and as ten blanks
        // otherwise.
        EXPECT_EQ(rawOf(*t, "OBS"),
                  c.flavor == TableFlavor::Vfp ? std::string(4, '\0') : std::string(10, ' '));
    }
    auto m = readFile(memoPath);
    if (c.kind == MemoKind::Fpt) {
        // The FPT header keeps next-free as big-endian 32 bits at byte 0 and the block size as
        // big-endian 16 bits at bytes 6..7.
        EXPECT_EQ(be32(m, 0), next) << "next free block";
        EXPECT_EQ((m[6] << 8) | m[7], static_cast<int>(bs));
        size_t at = size_t(first) * bs;  // record 1's old block now holds "short"
        EXPECT_EQ(be32(m, at), 1u) << "text memo type";
        EXPECT_EQ(be32(m, at + 4), 5u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at + 8]), 5), "short");
    } else {
        // The DBT header keeps next-free little-endian, and its text ends with two 0x1A bytes
        // instead of a length prefix.
        EXPECT_EQ(le32(m, 0), next);
        size_t at = size_t(first) * bs;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at]), 7), std::string("short\x1A\x1A"));
    }
    OpenOptions ro;
    ro.mode = OpenMode::ReadOnly;
    // Reopening read-only confirms that every pointer written above still resolves to the final
    // text.
    auto t = Table::open(path, ro);
    ASSERT_TRUE(t->goTo(1));
    EXPECT_EQ(t->getText("OBS"), cLong);
    ASSERT_TRUE(t->goTo(2));
    EXPECT_EQ(t->getText("OBS"), bLong);
    ASSERT_TRUE(t->goTo(3));
    EXPECT_EQ(t->getText("OBS"), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Memos, ::testing::ValuesIn(kMemoCases),
                         [](const ::testing::TestParamInfo<MemoCase>& i) {
                             return std::string(i.param.name);
                         });

// Checks that a memo file whose header was patched to span 1024 bytes, with first free block 16,
// keeps its header and data working.
TEST(MemoFlex, A1024ByteHeaderKeepsItsBlocksFree) {
    TempDir dir;
    std::string path = dir.file("flex.dbf"), memoPath = dir.file("flex.fpt");
    // Creates the table with an FPT memo and closes it at once, so the memo file exists to patch.
    Table::create(path, {{"OBS", 'M', 10, 0}}).reset();
    // Turn the memo into one with the 1024-byte header: signature at 512,
    // first free block 1024/64 = 16.
    std::vector<uint8_t> ext(512, 0);
    std::memcpy(ext.data(), "FlexFile3\x03", 10);
    patch(memoPath, 512, ext);
    patch(memoPath, 0, {0, 0, 0, 16});
    {
        auto t = Table::open(path);
        t->append();
        t->put("OBS", Value("primeiro memo"));
        t->post();
        t->append();
        t->put("OBS", Value(std::string(200, 'z')));
        t->post();
    }
    auto m = readFile(memoPath);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[512]), 9), "FlexFile3") << "header left intact";
    // "primeiro memo" is 13 bytes and lands at block 16, with its length at byte 4 of the block.
    // It takes 1 block, and 200 bytes take (200+8+63)/64 = 4, so next-free is 21.
    EXPECT_EQ(be32(m, 16 * 64 + 4), 13u);
    EXPECT_EQ(be32(m, 0), 16u + 1 + 4);
    auto t = Table::open(path);
    ASSERT_TRUE(t->goTo(1));
    // The block pointer is stored as right-aligned ASCII digits in the 10-byte field.
    EXPECT_EQ(rawOf(*t, "OBS"), "        16");
    EXPECT_EQ(t->getText("OBS"), "primeiro memo");
    ASSERT_TRUE(t->goTo(2));
    EXPECT_EQ(t->getText("OBS"), std::string(200, 'z'));
    // a pointer into the 1024-byte header is refused
    auto b = readFile(path);
    // Overwrites record 1's OBS field, which starts one byte past the table header, with block 9.
    // At 64-byte blocks that is byte 576, inside the 1024-byte memo header, and reading it must
    // throw.
    patch(path, le16(b, 8) + 1, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '9'});
    ASSERT_TRUE(t->goTo(1));
    EXPECT_THROW(t->getText("OBS"), Error);
}

// ---- deletion, filters, pack, zap ------------------------------------------------

}  // namespace
