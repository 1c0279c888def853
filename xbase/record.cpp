/*
 * Turns the raw bytes of record fields into Values and back, choosing the coding by the field's
 * type letter. Reading goes through decodeField, which dispatches to parsers for text numbers,
 * dates, logicals, memo block references and little-endian binary fields. Writing goes through
 * encodeField, which fills exactly the field's width using formatNumber, writeMemoBlock and putLe.
 * Readers and writers are paired: N and F become right-aligned blank-padded text, memo references
 * are binary or right-aligned digits, and I, Y and T are little-endian integers. Write failures
 * are raised through fail with an ErrorCode.
 */
#include "record.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "error.hpp"

namespace xbase {

// Matches field names case-insensitively, ASCII only; the first match wins and -1 means none.
// Lengths are compared first, so only same-length names are scanned.
int RecordLayout::find(std::string_view name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i].name;
        if (f.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < f.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(f[k])) ==
                   std::toupper(static_cast<unsigned char>(name[k]));
        if (same) return static_cast<int>(i);
    }
    return -1;
}

// field indexes layout->fields, as returned by find.
Value RecordRef::value(int field) const { return decodeField(layout->fields[field], raw(field), memo); }

double parseNumeric(std::string_view raw) {
    // Every digit accumulated into one integer, the point remembered, then one
    // division: the same rounding as other xBase readers.
    size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    bool neg = false;
    if (i < raw.size() && (raw[i] == '-' || raw[i] == '+')) {
        neg = raw[i] == '-';
        ++i;
    }
    // For example, " -12.50": the sign sets neg, the digits give acc 1250 with 2 decimals, and the
    // result is -1250 / 100 = -12.5. Reading stops at the first other character, so trailing
    // blanks are ignored and a blank field yields 0.
    int64_t acc = 0;
    int decimals = 0;
    bool point = false;
    int digits = 0;
    for (; i < raw.size(); ++i) {
        char c = raw[i];
        if (c >= '0' && c <= '9') {
            // 18 decimal digits always fit int64_t. A 19th digit before the point hands the whole
            // text to strtod, while extra digits after the point are dropped.
            if (digits < 18) {
                acc = acc * 10 + (c - '0');
                if (point) ++decimals;
            } else if (!point) {
                // beyond 18 digits: keep magnitude, lose precision
                return std::strtod(std::string(raw).c_str(), nullptr);
            }
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == '-' && acc == 0 && !point) {
            neg = true;  // "  - 5" style
        } else {
            break;
        }
    }
    double v = static_cast<double>(acc);
    if (decimals > 0) v /= std::pow(10.0, decimals);
    return neg ? -v : v;
}

Date parseDateField(std::string_view raw) { return Date::fromDtos(raw); }

// Only the first byte counts: T, t, Y or y is true, and a blank, '?' or anything else is false.
bool parseLogical(std::string_view raw) {
    if (raw.empty()) return false;
    char c = raw[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Four-byte fields hold the block number in binary. Wider ones hold decimal digits with blanks
// allowed, and any other character gives 0, which decodeField reads as no memo.
uint32_t memoBlock(const FieldDef& f, std::string_view raw) {
    if (f.length == 4) {
        uint32_t v;
        std::memcpy(&v, raw.data(), 4);
        return v;  // little-endian hosts only, as everywhere in this engine
    }
    uint32_t v = 0;
    for (char c : raw) {
        if (c >= '0' && c <= '9')
            v = v * 10 + static_cast<uint32_t>(c - '0');
        else if (c != ' ')
            return 0;
    }
    return v;
}

namespace {

// Reads up to n bytes, low byte first, treating bytes past the end of raw as zero. It then
// sign-extends from bit 8n - 1 when n < 8; for example, FF FF FF FF with n = 4 gives -1.
int64_t le(std::string_view raw, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n && i < raw.size(); ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(raw[i])) << (8 * i);
    if (n < 8 && (v >> (8 * n - 1)) & 1) v |= ~0ULL << (8 * n);  // sign-extend
    return static_cast<int64_t>(v);
}

}  // namespace

DateTime parseDateTimeField(std::string_view raw) {
    if (raw.size() < 8) return {};
    int64_t day = le(raw, 4), ms = le(raw.substr(4), 4);
    // The last day of year 9999; blank fields read as huge day numbers.
    if (day <= 0 || day > 5373484 || ms < 0 || ms >= 86400000) return {};
    return {static_cast<int32_t>(day), static_cast<int32_t>(ms)};
}

Value decodeField(const FieldDef& f, std::string_view raw, MemoSource* memo) {
    switch (f.type) {
        case 'C':
            return std::string(raw);
        case 'N':
        case 'F':
            return parseNumeric(raw);
        case 'D':
            return parseDateField(raw);
        case 'L':
            return parseLogical(raw);
        case 'M':
        case 'G':
        case 'P':
        case 'W': {
            uint32_t block = memoBlock(f, raw);
            // A zero block or a missing memo source reads as empty text.
            if (block == 0 || !memo) return std::string();
            return memo->readMemo(block);
        }
        case 'I':
            return static_cast<double>(le(raw, 4));
        case 'Y':
            // Currency is a signed 64-bit count of ten-thousandths, so a stored 123450 reads as
            // 12.345.
            return static_cast<double>(le(raw, 8)) / 10000.0;
        case 'B': {
            double d;
            // The 8 bytes are copied as a host double; a shorter field reads as 0.0.
            if (raw.size() < 8) return 0.0;
            std::memcpy(&d, raw.data(), 8);
            return d;
        }
        case 'T': {
            // Julian day and milliseconds; the date part is what the ERP reads.
            if (raw.size() < 8) return Date{};
            // The milliseconds in bytes 4-7 are ignored here.
            return Date{static_cast<int32_t>(le(raw, 4))};
        }
        default:
            // Unknown types read back as their raw text.
            return std::string(raw);
    }
}

// Writes value right-aligned in width with exactly decimals places. Returns false when value is
// not finite, the arguments are out of range, or the text does not fit.
bool formatNumber(double value, int width, int decimals, std::string& out) {
    if (!std::isfinite(value) || width < 1 || decimals < 0 || decimals > 15) return false;
    // Round half away from zero at `decimals` places, as xBase STR() does.
    double scale = std::pow(10.0, decimals);
    // For example, 3.14159 with width 6 and 2 decimals gives scaled 314, laid out right to left as
    // "3.14" and padded to "  3.14". A tiny negative such as -0.004 rounds to 0 and prints "0.00"
    // with no minus sign.
    double scaled = std::round(value * scale);
    // Below 1e15 the scaled value is an exact integer that fits int64_t. buf holds up to 15
    // decimals, a point, 16 digits and a sign.
    if (std::fabs(scaled) < 1e15) {
        // Exact in a 64-bit integer: lay the digits out directly.
        int64_t n = static_cast<int64_t>(scaled);
        bool neg = n < 0;
        uint64_t u = neg ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
        char buf[40];
        int pos = sizeof buf;
        for (int d = 0; d < decimals; ++d) {
            buf[--pos] = static_cast<char>('0' + u % 10);
            u /= 10;
        }
        if (decimals > 0) buf[--pos] = '.';
        do {
            buf[--pos] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (neg) buf[--pos] = '-';
        int len = static_cast<int>(sizeof buf) - pos;
        if (len > width) return false;
        out.assign(static_cast<size_t>(width - len), ' ');
        out.append(buf + pos, static_cast<size_t>(len));
        return true;
    }
    char buf[400];
    double r = scaled / scale;
    // Larger magnitudes are printed from the rounded value, padded to width by %*.*f.
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
    if (n < 0 || n > width) return false;
    out.assign(buf, static_cast<size_t>(n));
    return true;
}

// Inverse of memoBlock: 4-byte fields get binary, others are blank-filled with the digits
// right-aligned. Block 0 stays all blanks, which memoBlock reads back as 0.
void writeMemoBlock(const FieldDef& f, uint32_t block, char* dest) {
    if (f.length == 4) {
        std::memcpy(dest, &block, 4);
        return;
    }
    std::memset(dest, ' ', f.length);
    if (block == 0) return;
    std::string s = std::to_string(block);
    if (s.size() > f.length) fail(ErrorCode::DataWidth, "memo block number too large for field " + f.name);
    std::memcpy(dest + f.length - s.size(), s.data(), s.size());
}

namespace {

[[noreturn]] void typeMismatch(const FieldDef& f) {
    fail(ErrorCode::Type, "field " + f.name + ": value of the wrong type");
}

// Writes the low n bytes, least significant first, so negatives come out in two's complement.
void putLe(char* dest, int64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) dest[i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

}  // namespace

void encodeField(const FieldDef& f, const Value& v, char* dest) {
    // Binary types store nil as all zero bytes; the text types below store blanks.
    if (v.isNil() && (f.type == 'I' || f.type == 'Y' || f.type == 'B' || f.type == 'T')) {
        std::memset(dest, 0, f.length);
        return;
    }
    switch (f.type) {
        case 'C': {
            if (v.isNil()) {
                std::memset(dest, ' ', f.length);
                return;
            }
            if (v.type() != ValueType::Character) typeMismatch(f);
            const std::string& s = v.str();
            size_t len = s.size();
            while (len > f.length && s[len - 1] == ' ') --len;  // trailing blanks may be cut
            // For example, "AB  " into width 3 is stored as "AB ". Only characters beyond the
            // width that are not blanks make it fail.
            if (len > f.length)
                fail(ErrorCode::DataWidth, "field " + f.name + ": text of " + std::to_string(s.size()) +
                                               " characters does not fit width " + std::to_string(f.length));
            std::memcpy(dest, s.data(), len);
            std::memset(dest + len, ' ', f.length - len);
            return;
        }
        case 'N':
        case 'F': {
            if (v.isNil()) {
                std::memset(dest, ' ', f.length);
                return;
            }
            if (v.type() != ValueType::Numeric) typeMismatch(f);
            std::string s;
            if (!formatNumber(v.num(), f.length, f.decimals, s))
                fail(ErrorCode::DataWidth, "field " + f.name + ": number does not fit " +
                                               std::to_string(f.length) + "." + std::to_string(f.decimals));
            std::memcpy(dest, s.data(), f.length);
            return;
        }
        case 'D': {
            if (v.isNil()) {
                std::memset(dest, ' ', f.length);
                return;
            }
            if (v.type() != ValueType::Date) typeMismatch(f);
            std::string s = v.date().dtos();
            std::memcpy(dest, s.data(), std::min<size_t>(8, f.length));
            return;
        }
        case 'L':
            if (v.isNil()) {
                dest[0] = ' ';
                return;
            }
            if (v.type() != ValueType::Logical) typeMismatch(f);
            dest[0] = v.logical() ? 'T' : 'F';
            return;
        case 'I':
            if (v.type() != ValueType::Numeric) typeMismatch(f);
            // The accepted range is plus or minus 2147483647 before rounding; llround then rounds
            // half away from zero.
            if (std::fabs(v.num()) > 2147483647.0)
                fail(ErrorCode::DataWidth, "field " + f.name + ": integer overflow");
            putLe(dest, static_cast<int64_t>(std::llround(v.num())), 4);
            return;
        case 'Y':
            if (v.type() != ValueType::Numeric) typeMismatch(f);
            // Stored as a rounded count of ten-thousandths, the inverse of the Y read.
            putLe(dest, static_cast<int64_t>(std::llround(v.num() * 10000.0)), 8);
            return;
        case 'B': {
            if (v.type() != ValueType::Numeric) typeMismatch(f);
            double d = v.num();
            std::memcpy(dest, &d, 8);
            return;
        }
        case 'T': {
            DateTime dt;
            // A Date supplies only the day, and the time part keeps DateTime's default. Text must
            // parse through DateTime::fromIso, and anything else is a type mismatch.
            if (v.type() == ValueType::Date)
                dt.jdn = v.date().jdn;
            else if (v.type() != ValueType::Character || !DateTime::fromIso(v.str(), dt))
                typeMismatch(f);
            putLe(dest, dt.jdn, 4);
            putLe(dest + 4, dt.ms, 4);
            return;
        }
        default:
            // Types with no encoder, the memo types among them, raise Argument.
            fail(ErrorCode::Argument,
                 "field " + f.name + ": cannot store values of type " + std::string(1, f.type));
    }
}

}  // namespace xbase
