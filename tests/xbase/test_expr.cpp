// Expression compiler and evaluator: values of every operator and function
// over a hand-built record, index key bytes, and rejected expressions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "xbase/error.hpp"
#include "xbase/expr.hpp"
#include "xbase/keys.hpp"

using namespace xbase;

namespace {

// Memo source stub where block 7 reads as "memo text" and any other block as "?". The fixture
// stores 7 in OBS, so the OBS cases expect "memo text". OBS2 stays blank and is expected to give
// an empty string, not "?".
class FakeMemo : public MemoSource {
public:
    std::string readMemo(uint32_t block) override { return block == 7 ? "memo text" : "?"; }
};

// One table layout and record; fields are filled as stored text.
class Fixture {
public:
    // Fields are placed in call order, each at the layout's current end. The record buffer is
    // sized only after the last add(), so it covers the full recordLength.
    Fixture() {
        add("CODIGO", 'C', 6);
        add("NOME", 'C', 20);
        add("PLACA", 'C', 7);
        add("PESO", 'N', 10, 2);
        add("TARA", 'N', 8, 0);
        add("DESCONTO", 'N', 6, 2);
        add("DATA", 'D', 8);
        add("DATAV", 'D', 8);
        add("ATIVO", 'L', 1);
        add("PAGO", 'L', 1);
        add("OBS", 'M', 10);
        add("OBS2", 'M', 10);
        // The whole record starts as spaces, so any field the constructor does not set, such as
        // DATAV and OBS2, stays blank. The cases expect a blank date to read as an empty Date and
        // a blank memo to read as an empty string.
        m_data.assign(m_layout.recordLength, ' ');
        set("CODIGO", "A123");
        set("NOME", "jos\xE9 da silva");
        set("PLACA", "ABC1D23");
        set("PESO", "   1253.59");
        set("TARA", "     -15");
        set("DESCONTO", " -0.50");
        set("DATA", "20240101");
        set("ATIVO", "T");
        set("PAGO", "F");
        set("OBS", "         7");
    }
    // The name must be a field of the layout, because find()'s result is used as an index
    // unchecked. Text longer than the field is cut; shorter text is padded right with spaces, or
    // left when padLeft is set. For example, set("PESO", "", true) fills all ten bytes with
    // spaces.
    void set(const char* name, std::string_view text, bool padLeft = false) {
        const FieldDef& f = m_layout.fields[static_cast<size_t>(m_layout.find(name))];
        std::string v(text);
        // Leading spaces right-align the text: "12" in the 10-wide PESO becomes eight spaces
        // followed by "12".
        if (padLeft && v.size() < f.length) v.insert(0, f.length - v.size(), ' ');
        // One resize both truncates and right-pads, so the memcpy below always copies exactly
        // f.length bytes and never touches a neighbouring field.
        v.resize(f.length, ' ');
        std::memcpy(m_data.data() + f.offset, v.data(), f.length);
    }
    // Byte 0 of the record is the deletion marker, '*' when deleted and a space otherwise.
    // DeletedFlag flips it between evaluations.
    void setDeleted(bool d) { m_data[0] = d ? '*' : ' '; }
    // The returned ref points into this fixture's buffer, layout and memo stub, so it is only
    // usable while the fixture lives. recno is fixed at 42, which the RECNO() case expects.
    RecordRef rec() {
        RecordRef r;
        r.layout = &m_layout;
        r.data = reinterpret_cast<const uint8_t*>(m_data.data());
        r.recno = 42;
        r.memo = &m_memo;
        return r;
    }
    const RecordLayout& layout() const { return m_layout; }

private:
    // Appends a field at the current end and grows recordLength by len. The cast keeps the sum in
    // 16 bits.
    void add(const char* name, char type, uint16_t len, uint8_t dec = 0) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.length = len;
        f.decimals = dec;
        f.offset = m_layout.recordLength;
        m_layout.recordLength = static_cast<uint16_t>(m_layout.recordLength + len);
        m_layout.fields.push_back(f);
    }
    RecordLayout m_layout;
    std::string m_data;
    FakeMemo m_memo;
};

// Renders a Value as a type letter plus its contents, so a single EXPECT_EQ checks type and value
// together and prints readably on failure. Numbers use %.10g, so results equal to ten significant
// digits match; 1253.59 * 2 + 15 need not be bit-exact to match 2522.18. Dates print their DTOS
// text, or "empty" for an empty Date.
std::string show(const Value& v) {
    char buf[64];
    switch (v.type()) {
        case ValueType::Character:
            return "C'" + v.str() + "'";
        case ValueType::Numeric:
            std::snprintf(buf, sizeof buf, "N%.10g", v.num());
            return buf;
        case ValueType::Date:
            return "D" + (v.date().empty() ? std::string("empty") : v.date().dtos());
        case ValueType::Logical:
            return v.logical() ? "L.T." : "L.F.";
        // Nil leaves the switch and reaches the "NIL" return after it.
        case ValueType::Nil:
            break;
    }
    return "NIL";
}

// Builders for expected values. noDate() is a default Date, which show() prints as "Dempty".
Value num(double d) { return Value(d); }
Value str(const char* s) { return Value(std::string(s)); }
Value ymd(int y, int m, int d) { return Value(Date::fromYmd(y, m, d)); }
Value noDate() { return Value(Date{}); }
const Value T(true), F(false);

// One value case: the expression text and its expected Value, whose type is also compared with the
// compiled resultType().
struct Case {
    const char* expr;
    Value expected;
};

// Lets gtest print a case as its expression text.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.expr; }

// Besides values, the string comparisons here fix the rules. With =, the result is true when the
// left side starts with the right side, so an empty right side always matches and 'A1' = CODIGO is
// false. With ==, both sides must be equal including trailing spaces. Division by zero yields 0,
// and STR rounds halves away from zero.
const Case kCases[] = {
    // fields, case-insensitive, alias ignored
    {"CODIGO", str("A123  ")},
    {"codigo", str("A123  ")},
    {"Tab->Codigo", str("A123  ")},
    {"PESO", num(1253.59)},
    {"TARA", num(-15)},
    {"DESCONTO", num(-0.5)},
    {"DATA", ymd(2024, 1, 1)},
    {"DATAV", noDate()},
    {"ATIVO", T},
    {"PAGO", F},
    {"OBS", str("memo text")},
    {"OBS2", str("")},
    // literals
    {"'abc'", str("abc")},
    {"\"a'b\"", str("a'b")},
    {"[x\"y]", str("x\"y")},
    {"123", num(123)},
    {"12.5", num(12.5)},
    {".5", num(0.5)},
    {".T.", T},
    {".f.", F},
    {".Y.", T},
    {".n.", F},
    {"{25/12/2023}", ymd(2023, 12, 25)},
    {"{^2023-12-25}", ymd(2023, 12, 25)},
    {"{}", noDate()},
    {"{  /  /    }", noDate()},
    // arithmetic and precedence
    {"1 + 2 * 3", num(7)},
    {"(1 + 2) * 3", num(9)},
    {"10 - 4 - 3", num(3)},
    {"7 % 3", num(1)},
    {"7 / 2", num(3.5)},
    {"2 ^ 3 ** 2", num(64)},
    {"-2 ^ 2", num(4)},
    {"-PESO + 3", num(-1250.59)},
    {"+TARA", num(-15)},
    {"- -5", num(5)},
    {"PESO * 2 - TARA", num(2522.18)},
    {"5 / 0", num(0)},
    // strings
    {"CODIGO + PLACA", str("A123  ABC1D23")},
    {"'ab  ' - 'cd'", str("abcd  ")},
    {"'   ' - 'x'", str("x   ")},
    {"'abc' - 'd'", str("abcd")},
    // dates
    {"DATA + 31", ymd(2024, 2, 1)},
    {"1 + DATA", ymd(2024, 1, 2)},
    {"DATA - 1", ymd(2023, 12, 31)},
    {"DATA - {01/12/2023}", num(31)},
    {"DATA > DATAV", T},
    {"DATA = {^2024-01-01}", T},
    // comparisons
    {"PESO > 1000", T},
    {"PESO < TARA", F},
    {"PESO >= 1253.59", T},
    {"PESO <= 1253.58", F},
    {"TARA = -15", T},
    {"TARA != -15", F},
    {"TARA <> 0", T},
    {"TARA # -15", F},
    {"ATIVO = .T.", T},
    {"PAGO < ATIVO", T},
    {"CODIGO = 'A1'", T},
    {"CODIGO = ''", T},
    {"'A1' = CODIGO", F},
    {"CODIGO = 'A123  '", T},
    {"CODIGO = 'A123    '", F},
    {"CODIGO == 'A123'", F},
    {"CODIGO == 'A123  '", T},
    {"CODIGO != 'A1'", F},
    {"CODIGO <> 'B'", T},
    {"'abc' < 'abd'", T},
    {"'ab' < 'ab '", F},
    {"'ab' <= 'ab '", T},
    {"'ab' >= 'ab '", T},
    {"'ab' < 'ab!'", T},
    {"'b' > 'abc'", T},
    {"'C1D' $ PLACA", T},
    {"'X' $ PLACA", F},
    {"'' $ PLACA", F},
    // logical operators, dotted and bare, with precedence
    {".T. .AND. .F.", F},
    {".T. .OR. .F.", T},
    {".NOT. .F.", T},
    {"!ATIVO", F},
    {"! ATIVO .OR. PAGO", F},
    {"not ativo or not pago", T},
    {"ativo and not pago", T},
    {"NOT PESO > 2000 AND TARA < 0", T},
    {"ATIVO = not PAGO", T},
    {"ATIVO = !PAGO .AND. .T.", T},
    {"!(PESO > 1000)", F},
    {"NOT(PAGO)", T},
    {".T. .OR. .T. .AND. .F.", T},
    {"(.T. .OR. .T.) .AND. .F.", F},
    {"PESO > 1000 .AND. CODIGO = 'A'", T},
    {"1 + 1 = 2 .AND. 'a' + 'b' == 'ab'", T},
    // date functions
    {"DTOS(DATA)", str("20240101")},
    {"DTOS(DATAV)", str("        ")},
    {"DTOC(DATA)", str("01/01/2024")},
    {"DTOC(DATAV)", str("  /  /    ")},
    {"CTOD('25/12/2023')", ymd(2023, 12, 25)},
    {"CTOD('25/12/23')", ymd(2023, 12, 25)},
    {"CTOD('01/01/75')", ymd(1975, 1, 1)},
    {"CTOD('31/02/2023')", noDate()},
    {"CTOD('')", noDate()},
    {"STOD('20240229')", ymd(2024, 2, 29)},
    {"STOD('        ')", noDate()},
    {"YEAR(DATA)", num(2024)},
    {"MONTH(DATA + 40)", num(2)},
    {"DAY(DATA + 40)", num(10)},
    {"YEAR(DATAV)", num(0)},
    // character functions
    {"UPPER(NOME)", str("JOS\xE9 DA SILVA       ")},
    {"LOWER('AbC\xC9')", str("abc\xC9")},
    {"STR(PESO)", str("   1253.59")},
    {"STR(PESO, 12, 3)", str("    1253.590")},
    {"STR(PESO, 6)", str("  1254")},
    {"STR(PESO, 3)", str("***")},
    {"STR(TARA, 5)", str("  -15")},
    {"STR(123)", str("       123")},
    {"STR(2.5)", str("         3")},
    {"STR(-2.5)", str("        -3")},
    {"STR(1.005, 6, 2)", str("  1.01")},
    {"STR(-0.001, 6, 2)", str("  0.00")},
    {"STR(DESCONTO, 6, 1)", str("  -0.5")},
    {"STRZERO(TARA, 6)", str("-00015")},
    {"STRZERO(42, 5)", str("00042")},
    {"VAL('  12.50')", num(12.5)},
    {"VAL('-3abc')", num(-3)},
    {"VAL('abc')", num(0)},
    {"SUBSTR(PLACA, 4)", str("1D23")},
    {"SUBSTR(PLACA, 2, 3)", str("BC1")},
    {"SUBSTR(PLACA, 6, 10)", str("23")},
    {"SUBSTR(PLACA, 20, 2)", str("")},
    {"SUBS(PLACA, 1, 3)", str("ABC")},
    {"LEFT(PLACA, 3)", str("ABC")},
    {"RIGHT(PLACA, 2)", str("23")},
    {"LEFT(PLACA, 0)", str("")},
    {"RIGHT(PLACA, 99)", str("ABC1D23")},
    {"TRIM(CODIGO) + '|'", str("A123|")},
    {"RTRIM('  a  ')", str("  a")},
    {"LTRIM('  a  ')", str("a  ")},
    {"ALLTRIM('  a  ')", str("a")},
    {"ALLTRIM('   ')", str("")},
    {"PADL('ab', 5)", str("   ab")},
    {"PADR('ab', 5, '*')", str("ab***")},
    {"PADC('ab', 6, '-')", str("--ab--")},
    {"PADR('abcdef', 3)", str("abc")},
    {"PADL('abcdef', 3)", str("abc")},
    {"PADR(DATA, 12)", str("01/01/2024  ")},
    {"PADL(CTOD(TRIM(' 25/12/2023 ')), 11, '.')", str(".25/12/2023")},
    {"YEAR(DATA + 3000000)", num(0)},
    {"CHR(-191)", str("A")},
    {"ROUND(PESO, -99999999999)", num(0)},
    {"LEN(NOME)", num(20)},
    {"LEN(TRIM(CODIGO))", num(4)},
    {"LEN(OBS)", num(9)},
    {"AT('C1', PLACA)", num(3)},
    {"AT('Z', PLACA)", num(0)},
    {"SPACE(3) + 'x'", str("   x")},
    {"REPLICATE('ab', 3)", str("ababab")},
    {"ASC('A')", num(65)},
    {"CHR(66)", str("B")},
    // logic and misc functions
    {"IIF(ATIVO, 'sim', 'nao')", str("sim")},
    {"IF(PAGO, 1, 2)", num(2)},
    {"IIF(PESO > 2000, DATA, DATAV)", noDate()},
    {"DELETED()", F},
    {"RECNO()", num(42)},
    {"EMPTY(DATAV)", T},
    {"EMPTY(DATA)", F},
    {"EMPTY('  ')", T},
    {"EMPTY(CODIGO)", F},
    {"EMPTY(0)", T},
    {"EMPTY(TARA)", F},
    {"EMPTY(PAGO)", T},
    {"EMPTY(OBS2)", T},
    {"ABS(TARA)", num(15)},
    {"INT(-7.9)", num(-7)},
    {"INT(PESO)", num(1253)},
    {"ROUND(PESO, 1)", num(1253.6)},
    {"ROUND(1.005, 2)", num(1.01)},
    {"ROUND(-2.5, 0)", num(-3)},
    {"ROUND(1250, -2)", num(1300)},
    {"MAX(PESO, 2000)", num(2000)},
    {"MIN(DATA, {^2023-06-01})", ymd(2023, 6, 1)},
    {"upper(dtos(data)) + Str(Peso, 10, 2)", str("20240101   1253.59")},
};

class ExprValueTest : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh Fixture. It checks the static result type, the evaluated value, and for
// Logical cases that evalBool agrees with eval.
TEST_P(ExprValueTest, Evaluates) {
    Fixture fx;
    const Case& c = GetParam();
    // A compile error throws here, and gtest reports the uncaught exception as a failure of this
    // case.
    auto e = Expression::compile(c.expr, fx.layout());
    EXPECT_EQ(e->resultType(), c.expected.type()) << c.expr;
    EXPECT_EQ(show(e->eval(fx.rec())), show(c.expected)) << c.expr;
    if (c.expected.type() == ValueType::Logical) {
        EXPECT_EQ(e->evalBool(fx.rec()), c.expected.logical()) << c.expr;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExprValueTest, ::testing::ValuesIn(kCases));

// The same compiled expression is evaluated against the record passed at each call, so flipping
// the deletion byte changes the result without recompiling.
TEST(Expr, DeletedFlag) {
    Fixture fx;
    auto e = Expression::compile("DELETED()", fx.layout());
    EXPECT_FALSE(e->evalBool(fx.rec()));
    fx.setDeleted(true);
    EXPECT_TRUE(e->evalBool(fx.rec()));
    // Once the record is marked deleted, .NOT. DELETED() is false, so the conjunction is false
    // even though ATIVO is true.
    auto f = Expression::compile(".NOT. DELETED() .AND. ATIVO", fx.layout());
    EXPECT_FALSE(f->evalBool(fx.rec()));
}

// DATE() is compared with the local calendar date taken right after evaluation. A tolerance of one
// day in the JDN covers midnight passing between the two readings.
TEST(Expr, DateFunctionGivesToday) {
    Fixture fx;
    auto e = Expression::compile("DATE()", fx.layout());
    ASSERT_EQ(e->resultType(), ValueType::Date);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
    Date today = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    EXPECT_LE(std::abs(e->eval(fx.rec()).date().jdn - today.jdn), 1);
}

// evalBool on a Character expression must throw a Type error whose message names the expression
// text.
TEST(Expr, EvalBoolRejectsNonLogical) {
    Fixture fx;
    auto e = Expression::compile("CODIGO", fx.layout());
    try {
        e->evalBool(fx.rec());
        FAIL() << "no error";
    } catch (const Error& err) {
        EXPECT_EQ(err.code(), ErrorCode::Type);
        EXPECT_NE(std::string(err.what()).find("CODIGO"), std::string::npos);
    }
}

// Formats bytes as uppercase two-digit hex separated by spaces. buf holds two digits, a space and
// the terminator, and the final space is dropped. Empty input gives "".
std::string hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// The output string starts as "garbage", so the equality checks also show that evalKey replaces
// the whole buffer rather than appending to it or leaving old bytes.
std::string key(Fixture& fx, const char* expr, KeyType type, uint16_t len) {
    auto e = Expression::compile(expr, fx.layout());
    std::string out = "garbage";
    e->evalKey(fx.rec(), type, len, out);
    return out;
}

// Character keys are the expression's text, cut or right-padded to the requested length.
// TRIM(CODIGO) is padded back out to six bytes.
TEST(ExprKey, CharacterKeys) {
    Fixture fx;
    EXPECT_EQ(key(fx, "CODIGO", KeyType::Character, 6), "A123  ");
    EXPECT_EQ(key(fx, "DTOS(DATA)+CODIGO", KeyType::Character, 14), "20240101A123  ");
    EXPECT_EQ(key(fx, "PLACA+CODIGO+DTOS(DATA)", KeyType::Character, 21), "ABC1D23A123  20240101");
    EXPECT_EQ(key(fx, "UPPER(NOME)", KeyType::Character, 20), "JOS\xE9 DA SILVA       ");
    EXPECT_EQ(key(fx, "STR(PESO,12,3)", KeyType::Character, 12), "    1253.590");
    // A blank DATAV gives eight spaces from DTOS, followed by CODIGO.
    EXPECT_EQ(key(fx, "DTOS(DATAV)+CODIGO", KeyType::Character, 14), "        A123  ");
    // Cut and padded to the key length.
    EXPECT_EQ(key(fx, "CODIGO", KeyType::Character, 3), "A12");
    EXPECT_EQ(key(fx, "TRIM(CODIGO)", KeyType::Character, 6), "A123  ");
}

// Numeric and Date keys are eight-byte encodings compared as hex, and Logical keys are a single
// 'T' or 'F' byte.
TEST(ExprKey, BinaryKeys) {
    Fixture fx;
    EXPECT_EQ(hex(key(fx, "PESO", KeyType::Numeric, 8)), "C0 93 96 5C 28 F5 C2 8F");
    EXPECT_EQ(hex(key(fx, "DATA", KeyType::Date, 8)), "C1 42 C5 4B 80 00 00 00");
    EXPECT_EQ(hex(key(fx, "DATAV", KeyType::Date, 8)), "80 00 00 00 00 00 00 00");
    EXPECT_EQ(key(fx, "ATIVO", KeyType::Logical, 1), "T");
    EXPECT_EQ(key(fx, "PAGO", KeyType::Logical, 1), "F");
    // With PESO blanked, its Numeric key is expected to match the one shown above for the empty
    // DATAV.
    fx.set("PESO", "", true);
    EXPECT_EQ(hex(key(fx, "PESO", KeyType::Numeric, 8)), "80 00 00 00 00 00 00 00");
    // TARA is -15, so these evaluate to 1 and -1, one value on each side of zero.
    EXPECT_EQ(hex(key(fx, "TARA+16", KeyType::Numeric, 8)), "BF F0 00 00 00 00 00 00");
    EXPECT_EQ(hex(key(fx, "TARA+14", KeyType::Numeric, 8)), "40 0F FF FF FF FF FF FF");
}

// A Numeric expression asked for a Character key must throw InvalidKey rather than being converted
// to text.
TEST(ExprKey, WrongKeyTypeIsInvalidKey) {
    Fixture fx;
    auto e = Expression::compile("PESO", fx.layout());
    std::string out;
    try {
        e->evalKey(fx.rec(), KeyType::Character, 10, out);
        FAIL() << "no error";
    } catch (const Error& err) {
        EXPECT_EQ(err.code(), ErrorCode::InvalidKey);
    }
}

// The straight-copy key path must give what the general evaluator gives,
// for ordinary, odd and blank stored values.
TEST(ExprKey, FastPathMatchesEvaluator) {
    // Every expression is Character-typed, so eval().str() padded to 40 is what evalKey must
    // produce at length 40. set() cuts each number to the field width, so DESCONTO (six wide) gets
    // only the first six characters, for example "  1234" from "  12345678".
    const char* exprs[] = {"CODIGO",
                           "DTOS(DATA)+CODIGO",
                           "PLACA+CODIGO+DTOS(DATA)",
                           "UPPER(NOME)",
                           "STR(PESO,12,3)",
                           "STR(TARA)+'-'+STR(DESCONTO,8,1)",
                           "DTOS(DATAV)+UPPER(PLACA)"};
    const char* dates[] = {"20240101", "20240229", "20230229", "        ",
                           "2024013x", "00000000", "20241231"};
    const char* numbers[] = {"   1253.59", "          ", "  -0.005  ", "9999999.99", "  12345678", "abc"};
    Fixture fx;
    for (const char* d : dates) {
        for (const char* n : numbers) {
            fx.set("DATA", d);
            fx.set("DATAV", d);
            fx.set("PESO", n);
            fx.set("DESCONTO", n);
            for (const char* x : exprs) {
                auto e = Expression::compile(x, fx.layout());
                std::string general = e->eval(fx.rec()).str();
                general.resize(40, ' ');
                std::string fast;
                e->evalKey(fx.rec(), KeyType::Character, 40, fast);
                EXPECT_EQ(fast, general) << x << " date=" << d << " num=" << n;
            }
        }
    }
}

// STR() of a decimal literal n / 10^d must show the literal's own digits, and
// one decimal fewer must round the last digit half away from zero; this
// covers both the direct and the decimal-text rounding paths.
TEST(Expr, StrRoundsDecimalValuesExactly) {
    // The fixed seed makes the 3000 generated literals identical on every run. Each literal has d
    // from 1 to 5 decimals and an integer part n below 10^8.
    Fixture fx;
    uint64_t seed = 12345;
    // Linear congruential step on 64 bits. Only the high bits are returned through the shift.
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < 3000; ++i) {
        int d = static_cast<int>(next() % 5) + 1;
        int64_t n = static_cast<int64_t>(next() % 100000000);
        if (i % 3 == 0) n = n / 10 * 10 + 5;  // ends in 5: a tie one decimal up
        bool negative = next() % 2;
        std::string digits = std::to_string(n);
        // Zero-padding guarantees a digit before the point: n = 5 with d = 2 becomes "005", giving
        // "0.05".
        if (digits.size() <= static_cast<size_t>(d))
            digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
        std::string exact = digits.substr(0, digits.size() - d) + "." + digits.substr(digits.size() - d);
        // The sign is applied separately, so rounding the magnitude up at 5 is rounding half away
        // from zero. Example: n = 12345, d = 2 gives exact "123.45", and r = 1235 gives rounded
        // "123.5".
        int64_t r = (n + 5) / 10;  // half away from zero on the magnitude
        std::string rd = std::to_string(r);
        // When d - 1 is zero, the rounded text is just r. Otherwise rd is zero-padded as above: n
        // = 4, d = 2 gives r = 0, then "00", then "0.0".
        if (d - 1 > 0 && rd.size() <= static_cast<size_t>(d - 1))
            rd.insert(0, static_cast<size_t>(d) - rd.size(), '0');
        std::string rounded =
            d - 1 > 0 ? rd.substr(0, rd.size() - (d - 1)) + "." + rd.substr(rd.size() - (d - 1)) : rd;
        // The minus sign is expected only when the shown digits are nonzero. So -0.00 is expected
        // as "0.00", and -0.04 at one decimal as "0.0".
        std::string sign = negative ? "-" : "";
        std::string lit = sign + exact;
        // Right-aligns to the width of 20 passed to STR. No generated text exceeds ten characters,
        // so the count never underflows.
        auto pad = [](std::string v) { return std::string(20 - v.size(), ' ') + v; };
        auto e1 = Expression::compile("STR(" + lit + ", 20, " + std::to_string(d) + ")", fx.layout());
        EXPECT_EQ(e1->eval(fx.rec()).str(), pad(n == 0 ? exact : sign + exact)) << lit;
        auto e2 = Expression::compile("STR(" + lit + ", 20, " + std::to_string(d - 1) + ")", fx.layout());
        EXPECT_EQ(e2->eval(fx.rec()).str(), pad(r == 0 ? rounded : sign + rounded)) << lit;
    }
}

// A rejected expression: compile must throw with this code. The message must contain the
// expression in double quotes plus the mentions text.
struct BadCase {
    const char* expr;
    ErrorCode code;
    const char* mentions;  // part of the message besides the expression
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.expr; }

// Positions in the messages count from 1. "(CODIGO" reports position 8, one past its last
// character, and "1 2" reports the second number at position 3.
const BadCase kBad[] = {
    {"(CODIGO", ErrorCode::Syntax, "position 8"},
    {"CODIGO)", ErrorCode::Syntax, "position 7"},
    {"UPPER(CODIGO", ErrorCode::Syntax, "expected"},
    {"", ErrorCode::Syntax, "empty"},
    {"   ", ErrorCode::Syntax, "empty"},
    {"NOPE + CODIGO", ErrorCode::NotFound, "NOPE"},
    {"X->NOPE", ErrorCode::NotFound, "NOPE"},
    {"FOO(CODIGO)", ErrorCode::Syntax, "FOO"},
    {"\"a\" + 1", ErrorCode::Type, "Character and Numeric"},
    {"CODIGO + PESO", ErrorCode::Type, "Character and Numeric"},
    {"DATA + DATA", ErrorCode::Type, "Date and Date"},
    {"CODIGO = 1", ErrorCode::Type, "="},
    {"PESO .AND. ATIVO", ErrorCode::Type, ".AND."},
    {".NOT. CODIGO", ErrorCode::Type, ".NOT."},
    {"-CODIGO", ErrorCode::Type, "minus"},
    {"DTOS(CODIGO)", ErrorCode::Type, "DTOS"},
    {"IIF(ATIVO, 1, 'a')", ErrorCode::Type, "IIF"},
    {"SUBSTR(CODIGO)", ErrorCode::Syntax, "SUBSTR() takes 2 to 3 arguments, not 1"},
    {"DTOS(DATA, 1)", ErrorCode::Syntax, "DTOS() takes 1 argument, not 2"},
    {"DELETED(1)", ErrorCode::Syntax, "DELETED"},
    {"CODIGO PLACA", ErrorCode::Syntax, "'PLACA'"},
    {"1 2", ErrorCode::Syntax, "position 3"},
    {"PESO +", ErrorCode::Syntax, "end of expression"},
    {"'abc", ErrorCode::Syntax, "unterminated"},
    {"{32/01/2024}", ErrorCode::Syntax, "date"},
    {".X.", ErrorCode::Syntax, ".X."},
    {"PESO @ 2", ErrorCode::Syntax, "'@'"},
    {"UPPER(CODIGO,)", ErrorCode::Syntax, "')'"},
};

class ExprErrorTest : public ::testing::TestWithParam<BadCase> {};

// Reaching FAIL means compile accepted the expression. Otherwise the caught Error's code and
// message are checked against the case.
TEST_P(ExprErrorTest, Rejected) {
    Fixture fx;
    const BadCase& c = GetParam();
    try {
        Expression::compile(c.expr, fx.layout());
        FAIL() << "compiled: " << c.expr;
    } catch (const Error& err) {
        std::string msg = err.what();
        EXPECT_EQ(err.code(), c.code) << msg;
        // The expression must appear wrapped in double quotes, not merely somewhere in the text.
        EXPECT_NE(msg.find("\"" + std::string(c.expr) + "\""), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.mentions), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExprErrorTest, ::testing::ValuesIn(kBad));

}  // namespace
