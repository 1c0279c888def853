// The table layer on files it writes itself: header bytes of every flavour,
// field values and code pages, memos, deletion, filters, pack and zap, record
// counts that disagree with the file, file names in any case, failed posts.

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

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void patch(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string rawOf(Table& t, const std::string& field) {
    return std::string(t.current().raw(t.fieldIndex(field)));
}

// ---- header bytes -------------------------------------------------------------

struct FieldExpect {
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
    const char* memoExt;  // "" when no memo file
    bool vfpLayout;
};

CreateOptions opts(TableFlavor f, MemoKind m = MemoKind::Fpt, CodePage cp = CodePage::Cp850) {
    CreateOptions o;
    o.flavor = f;
    o.memoKind = m;
    o.codePage = cp;
    return o;
}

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
    ASSERT_EQ(b.size(), c.headerLength + 1u) << "header and the EOF byte";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(b[0], c.version);
    EXPECT_EQ(b[1], c.vfpLayout ? tm.tm_year % 100 : tm.tm_year);
    EXPECT_EQ(b[2], tm.tm_mon + 1);
    EXPECT_EQ(b[3], tm.tm_mday);
    EXPECT_EQ(le32(b, 4), 0u);
    EXPECT_EQ(le16(b, 8), c.headerLength);
    EXPECT_EQ(le16(b, 10), c.recordLength);
    EXPECT_EQ(b[29], c.codePageMark);
    EXPECT_EQ(b[28] & 0x02, (c.vfpLayout && std::string(c.memoExt) == ".fpt") ? 0x02 : 0);
    uint32_t offset = 1;
    for (size_t i = 0; i < c.fields.size(); ++i) {
        SCOPED_TRACE(c.fields[i].def.name);
        size_t d = 32 + 32 * i;
        std::string name(reinterpret_cast<const char*>(&b[d]), c.fields[i].def.name.size());
        EXPECT_EQ(name, c.fields[i].def.name);
        for (size_t k = c.fields[i].def.name.size(); k < 11; ++k) EXPECT_EQ(b[d + k], 0) << "name padding";
        EXPECT_EQ(b[d + 11], static_cast<uint8_t>(c.fields[i].def.type));
        EXPECT_EQ(le32(b, d + 12), c.vfpLayout ? offset : 0u);
        EXPECT_EQ(b[d + 16], c.fields[i].length);
        EXPECT_EQ(b[d + 17], c.fields[i].decimals);
        offset += c.fields[i].length;
    }
    EXPECT_EQ(offset, c.recordLength);
    size_t term = 32 + 32 * c.fields.size();
    EXPECT_EQ(b[term], 0x0D);
    for (size_t k = term + 1; k < c.headerLength; ++k)
        EXPECT_EQ(b[k], 0) << "after the terminator, byte " << k;
    EXPECT_EQ(b[c.headerLength], 0x1A);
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

struct ValueCase {
    const char* name;
    const char* field;
    Value put;
    std::string raw;   // bytes expected in the record
    Value get;         // what reading gives back
    const char* text;  // getText
};

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

std::string doubleBytes(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);
    return s;
}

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
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[hl + 1]), 15), c.raw);
    auto t = Table::open(path);  // the code page comes from the header
    ASSERT_TRUE(t->goTo(1));
    EXPECT_EQ(t->get("NOME").str(), c.raw);
    EXPECT_EQ(t->getText("NOME"), c.readBack);
    EXPECT_EQ(t->getText("OBS"), c.readBack);
    std::string memoRaw = c.raw;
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
    uint32_t need(size_t len) const {
        const MemoCase& c = GetParam();
        size_t extra = c.kind == MemoKind::Fpt ? 8 : 2;
        return static_cast<uint32_t>((len + extra + c.blockSize - 1) / c.blockSize);
    }
    static uint32_t block(Table& t, uint32_t recno) {
        t.goTo(recno);
        int f = t.fieldIndex("OBS");
        return memoBlock(t.fields()[f], t.current().raw(f));
    }
    static void setMemo(Table& t, uint32_t recno, const std::string& text) {
        ASSERT_TRUE(t.goTo(recno));
        t.put("OBS", Value(text));
        t.post();
    }
};

TEST_P(Memos, BlocksAreReusedGrownOrMoved) {
    const MemoCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file("m.dbf");
    std::string memoPath = dir.file(c.kind == MemoKind::Fpt ? "m.fpt" : "m.dbt");
    CreateOptions o;
    o.flavor = c.flavor;
    o.memoKind = c.kind;
    o.memoBlockSize = c.blockSize;
    uint32_t bs = c.kind == MemoKind::Dbt ? 512 : c.blockSize;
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
        EXPECT_EQ(rawOf(*t, "OBS"),
                  c.flavor == TableFlavor::Vfp ? std::string(4, '\0') : std::string(10, ' '));
    }
    auto m = readFile(memoPath);
    if (c.kind == MemoKind::Fpt) {
        EXPECT_EQ(be32(m, 0), next) << "next free block";
        EXPECT_EQ((m[6] << 8) | m[7], static_cast<int>(bs));
        size_t at = size_t(first) * bs;  // record 1's old block now holds "short"
        EXPECT_EQ(be32(m, at), 1u) << "text memo type";
        EXPECT_EQ(be32(m, at + 4), 5u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at + 8]), 5), "short");
    } else {
        EXPECT_EQ(le32(m, 0), next);
        size_t at = size_t(first) * bs;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at]), 7), std::string("short\x1A\x1A"));
    }
    OpenOptions ro;
    ro.mode = OpenMode::ReadOnly;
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

TEST(MemoFlex, A1024ByteHeaderKeepsItsBlocksFree) {
    TempDir dir;
    std::string path = dir.file("flex.dbf"), memoPath = dir.file("flex.fpt");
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
    EXPECT_EQ(be32(m, 16 * 64 + 4), 13u);
    EXPECT_EQ(be32(m, 0), 16u + 1 + 4);
    auto t = Table::open(path);
    ASSERT_TRUE(t->goTo(1));
    EXPECT_EQ(rawOf(*t, "OBS"), "        16");
    EXPECT_EQ(t->getText("OBS"), "primeiro memo");
    ASSERT_TRUE(t->goTo(2));
    EXPECT_EQ(t->getText("OBS"), std::string(200, 'z'));
    // a pointer into the 1024-byte header is refused
    auto b = readFile(path);
    patch(path, le16(b, 8) + 1, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '9'});
    ASSERT_TRUE(t->goTo(1));
    EXPECT_THROW(t->getText("OBS"), Error);
}

// ---- deletion, filters, pack, zap ------------------------------------------------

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

TEST(Deletion, HiddenDeletedRecordsAreSkippedBothWays) {
    TempDir dir;
    std::string path = dir.file("d.dbf");
    auto t = fiveRecords(path);
    t->goTo(2);
    t->deleteRecord();
    t->goTo(4);
    t->deleteRecord();
    EXPECT_TRUE(t->deleted());
    auto b = readFile(path);
    uint16_t hl = le16(b, 8), rl = le16(b, 10);
    EXPECT_EQ(b[hl + rl], '*');
    EXPECT_EQ(b[hl + 2 * rl], ' ');
    EXPECT_EQ(walk(*t), (Recnos{1, 2, 3, 4, 5}));
    t->setShowDeleted(false);
    EXPECT_EQ(walk(*t), (Recnos{1, 3, 5}));
    EXPECT_EQ(walkBack(*t), (Recnos{5, 3, 1}));
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);
    EXPECT_EQ(t->keyCount(), 3u);
    EXPECT_TRUE(t->goTo(2)) << "goTo reads a hidden record all the same";
    EXPECT_TRUE(t->deleted());
    t->recall();
    EXPECT_FALSE(t->deleted());
    EXPECT_EQ(walk(*t), (Recnos{1, 2, 3, 5}));
}

struct FilterCase {
    const char* name;
    const char* expr;
    bool showDeleted;
    Recnos expected;
};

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
    t->setFilter("PESO > 0");
    t->setFilter(c.expr);
    EXPECT_EQ(walk(*t), c.expected);
    EXPECT_TRUE(t->eof());
    Recnos back(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(walkBack(*t), back);
    EXPECT_EQ(t->keyCount(), c.expected.size());
    EXPECT_EQ(t->goTop(), !c.expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Exprs, Filters, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(Filters, ANonLogicalFilterIsRefused) {
    TempDir dir;
    auto t = fiveRecords(dir.file("f.dbf"));
    EXPECT_THROW(t->setFilter("PESO + 1"), Error);
    EXPECT_EQ(walk(*t).size(), 5u) << "the old filter (none) stays";
}

TEST(Maintenance, PackRemovesDeletedRecordsAndKeepsTheirMemos) {
    TempDir dir;
    std::string path = dir.file("p.dbf");
    auto t = fiveRecords(path);
    t->goTo(1);
    t->deleteRecord();
    t->goTo(4);
    t->deleteRecord();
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
    t.reset();
    auto b = readFile(path);
    uint16_t hl = le16(b, 8), rl = le16(b, 10);
    EXPECT_EQ(le32(b, 4), 3u);
    ASSERT_EQ(b.size(), hl + 3u * rl + 1);
    EXPECT_EQ(b.back(), 0x1A);
}

TEST(Maintenance, PackAndZapNeedAnExclusiveOpen) {
    TempDir dir;
    std::string path = dir.file("p.dbf");
    fiveRecords(path).reset();
    auto t = Table::open(path);
    EXPECT_THROW(t->pack(), Error);
    EXPECT_THROW(t->zap(), Error);
    EXPECT_EQ(t->recordCount(), 5u);
}

TEST(Maintenance, ZapEmptiesTableAndMemo) {
    TempDir dir;
    std::string path = dir.file("z.dbf");
    auto t = fiveRecords(path);
    t->zap();
    EXPECT_EQ(t->recordCount(), 0u);
    EXPECT_FALSE(t->goTop());
    EXPECT_TRUE(t->eof());
    t->append();
    t->put("OBS", Value("novo"));
    t->post();
    EXPECT_EQ(t->recno(), 1u);
    int f = t->fieldIndex("OBS");
    EXPECT_EQ(memoBlock(t->fields()[f], t->current().raw(f)), 8u) << "the memo starts over";
    t.reset();
    auto b = readFile(path);
    EXPECT_EQ(le32(b, 4), 1u);
    EXPECT_EQ(b.size(), le16(b, 8) + le16(b, 10) + 1u);
}

// ---- record counts that disagree with the file -----------------------------------

struct CountCase {
    const char* name;
    int headerCount;  // -1: leave it
    int eofAfter;     // write 0x1A after this record (-1: leave the file's)
    bool dropEof;     // cut the final 0x1A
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
    ASSERT_EQ(b.size(), hl + 5u * rl + 1);
    if (c.headerCount >= 0) patch(path, 4, {static_cast<uint8_t>(c.headerCount), 0, 0, 0});
    if (c.eofAfter >= 0) patch(path, hl + uint64_t(c.eofAfter) * rl, {0x1A});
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
    b = readFile(path);
    EXPECT_EQ(le32(b, 4), c.expected + 1);
    ASSERT_GE(b.size(), hl + (c.expected + 1u) * rl + 1);
    EXPECT_EQ(b[hl + (c.expected + 1u) * rl], 0x1A);
    auto t = Table::open(path);
    ASSERT_TRUE(t->goTo(c.expected + 1));
    EXPECT_EQ(t->getText("NOME"), "novo");
}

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
    EXPECT_FALSE(t->goTop());
    EXPECT_TRUE(t->eof() && t->bof());
    EXPECT_FALSE(t->skip(1));
    EXPECT_FALSE(t->goBottom());
    EXPECT_EQ(t->keyCount(), 0u);
    t->append();
    t->put("NOME", Value("a"));
    t->post();
    EXPECT_FALSE(t->goTo(0));
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 2u);
    EXPECT_FALSE(t->goTo(2));
    EXPECT_TRUE(t->goTo(1));
    EXPECT_FALSE(t->skip(1));
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->skip(-1));
    EXPECT_EQ(t->recno(), 1u);
    EXPECT_FALSE(t->skip(-1));
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1u);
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
    EXPECT_TRUE(fs::exists(dir.file("PESAGEM.FPT")));
    fs::rename(dir.file("PESAGEM.FPT"), dir.file("pesagem.FPT"));
    EXPECT_THROW(Table::create(dir.file("pesagem.dbf"), {{"X", 'C', 1, 0}}), Error)
        << "exists in another case";
    auto t = Table::open(dir.file("Pesagem.dbf"));
    EXPECT_EQ(fs::path(t->path()).filename(), "PESAGEM.DBF");
    ASSERT_NE(t->memo(), nullptr);
    EXPECT_EQ(fs::path(t->memo()->path()).filename(), "pesagem.FPT");
    ASSERT_TRUE(t->goTo(1));
    EXPECT_EQ(t->getText("placa"), "ABC1D23");
    EXPECT_EQ(t->getText("Obs"), "memo");
    EXPECT_THROW(Table::open(dir.file("outra.dbf")), Error);
}

// ---- a failed post -----------------------------------------------------------------

class FailedPost : public ::testing::TestWithParam<const char*> {};

TEST_P(FailedPost, LeavesTableMemoAndIndexUnchanged) {
    TempDir dir;
    std::string path = dir.file("fp.dbf"), memoPath = dir.file("fp.dbt");
    std::string bag = GetParam();
    CreateOptions o;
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
    auto dbfBefore = readFile(path), memoBefore = readFile(memoPath);
    OpenOptions oo;
    if (!bag.empty()) oo.indexes.push_back(dir.file(bag));
    auto t = Table::open(path, oo);
    t->setOrder("CODIGO");
    ASSERT_TRUE(t->seek(Value("C3")));
    t->put("CODIGO", Value("ZZZ"));
    t->put("OBS", Value("novo texto"));
    EXPECT_THROW(t->post(), Error);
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
                             return std::string(*i.param ? "Nsx" : "StructuralCdx");
                         });

}  // namespace
