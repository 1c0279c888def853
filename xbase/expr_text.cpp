// Text helpers of the expression module: number and date formatting and
// parsing as STR(), DTOS(), DTOC(), CTOD() and VAL() need them.

#include <charconv>
#include <cmath>
#include <cstring>

#include "expr_node.hpp"

namespace xbase {

namespace {

// Formats and parses numbers and dates for the string functions. Numbers are rounded half away
// from zero on their shortest decimal text (roundedText). fastStr takes a direct double shortcut
// when that gives the same digits. formatStr right-aligns the result in a fixed width, filling it
// with '*' when it does not fit, and roundHalfAway reuses the same rounding. Dates are day numbers
// with 0 meaning blank, written as fixed 8- or 10-character text and read back day-first.
// kMaxDecimals is the most decimals either formatter will produce.
constexpr int kMaxDecimals = 64;
// Size of the buffer for the fixed-notation text of |value|. If to_chars runs out of room, the
// value is treated as unformattable.
constexpr int kDigitsCap = 400;

// Writes |value| rounded half away from zero to `dec` decimals as plain
// decimal text ("123.45", no sign) into out (kDigitsCap + kMaxDecimals + 4
// bytes). Rounds the shortest decimal form of the double, so 1.005 rounds to
// 1.01 as a user reading the number expects. Returns the length, or -1 for
// infinities and NaN. `nonZero` tells whether any digit written is non-zero.
int roundedText(double value, int dec, char* out, bool& nonZero) {
    nonZero = false;
    if (!std::isfinite(value)) return -1;
    char tmp[kDigitsCap];
    // std::to_chars without a precision gives the shortest text that reads back to the same
    // double, so 1.005 yields "1.005" rather than its longer binary expansion.
    auto res = std::to_chars(tmp, tmp + sizeof tmp, std::fabs(value), std::chars_format::fixed);
    if (res.ec != std::errc()) return -1;
    std::string_view s(tmp, static_cast<size_t>(res.ptr - tmp));
    size_t dot = s.find('.');
    std::string_view ip = s.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);

    // digits[0] is a spare slot for a carry out of the integer part.
    char digits[kDigitsCap + kMaxDecimals + 2];
    // Layout: a carry slot, the integer digits, then exactly dec fraction digits, padded with '0'
    // where the text is shorter.
    size_t n = 1;
    digits[0] = '0';
    std::memcpy(digits + n, ip.data(), ip.size());
    n += ip.size();
    for (int i = 0; i < dec; ++i)
        digits[n++] = static_cast<size_t>(i) < fp.size() ? fp[static_cast<size_t>(i)] : '0';
    // Only the first dropped digit decides the rounding. The carry runs left through 9s: 9.96 at
    // dec 1 gives [0,9,9], the dropped digit is 6, and the result is [1,0,0], written as "10.0".
    if (fp.size() > static_cast<size_t>(dec) && fp[static_cast<size_t>(dec)] >= '5') {
        size_t i = n;
        while (i-- > 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
    }
    size_t intEnd = 1 + ip.size();
    // The carry slot is output only when a carry reached it.
    size_t start = digits[0] == '0' ? 1 : 0;
    while (start + 1 < intEnd && digits[start] == '0')
        ++start;  // "007" never occurs, but "0" + carry bookkeeping does
    int len = 0;
    for (size_t i = start; i < intEnd; ++i) out[len++] = digits[i];
    if (dec > 0) {
        out[len++] = '.';
        for (size_t i = intEnd; i < n; ++i) out[len++] = digits[i];
    }
    // Lets callers drop the sign of a result that rounds to zero: -0.001 at dec 2 gives "0.00"
    // with nonZero false.
    for (size_t i = start; i < n; ++i)
        if (digits[i] != '0') nonZero = true;
    return len;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12 because it indexes the table; parseDmy checks the month before calling.
int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Writes exactly count digits, zero-padded on the left; higher digits beyond count are dropped.
void writeDigits(int value, int count, char* dest) {
    for (int i = count - 1; i >= 0; --i) {
        dest[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The common case of formatStr without going through decimal text: when
// |value| * 10^dec is small and not close to a half, rounding the double
// directly gives the same digits as rounding its shortest decimal form.
bool fastStr(double value, int width, int dec, char* dest) {
    static const double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // The scale table covers only 0 to 9 decimals.
    if (dec > 9) return false;
    double scaled = std::fabs(value) * kPow10[dec];
    // The negated comparison also rejects NaN, and infinity fails it too. Below 1e12 the whole
    // part converts to uint64 exactly.
    if (!(scaled < 1e12)) return false;
    double whole = std::floor(scaled);
    double frac = scaled - whole;
    // Near a half, the binary error can flip the result, so the text path decides. 2.675 at dec 2
    // scales to about 267.4999 and is sent there. 3.14159 scales to 314.159 and gives "3.14" here.
    if (std::fabs(frac - 0.5) < 1e-3) return false;
    auto k = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    char text[32];
    int len = 0;
    // Builds the text right to left at the end of the buffer: dec fraction digits, the dot, then
    // at least one integer digit.
    for (int i = 0; i < dec; ++i) {
        text[31 - len++] = static_cast<char>('0' + k % 10);
        k /= 10;
    }
    if (dec > 0) text[31 - len++] = '.';
    do {
        text[31 - len++] = static_cast<char>('0' + k % 10);
        k /= 10;
    } while (k != 0);
    bool nonZero = false;
    // Only digits are checked, so "-" is added only when the shown number is not zero.
    for (int i = 0; i < len; ++i) nonZero = nonZero || (text[31 - i] > '0' && text[31 - i] <= '9');
    if (value < 0 && nonZero) text[31 - len++] = '-';
    if (len > width) {
        std::memset(dest, '*', static_cast<size_t>(width));
        return true;
    }
    std::memset(dest, ' ', static_cast<size_t>(width - len));
    std::memcpy(dest + width - len, text + 32 - len, static_cast<size_t>(len));
    return true;
}

}  // namespace

// Writes exactly width bytes with no terminator, right-aligned; nothing is written when width is 0
// or less. dec is clamped to 0 to kMaxDecimals. Example: -1.5 with width 6 and dec 0 is a
// near-half case and goes to roundedText, which gives "2", so the output is "    -2".
void formatStr(double value, int width, int dec, char* dest) {
    if (width <= 0) return;
    if (dec < 0) dec = 0;
    if (dec > kMaxDecimals) dec = kMaxDecimals;
    if (fastStr(value, width, dec, dest)) return;
    char text[kDigitsCap + kMaxDecimals + 4];
    bool nonZero = false;
    int len = roundedText(value, dec, text, nonZero);
    bool negative = value < 0 && nonZero;
    int total = len + (negative ? 1 : 0);
    // len is -1 for infinity and NaN, so these fill the field with '*' just like a number that is
    // too wide.
    if (len < 0 || total > width) {
        std::memset(dest, '*', static_cast<size_t>(width));
        return;
    }
    int pad = width - total;
    std::memset(dest, ' ', static_cast<size_t>(pad));
    if (negative) dest[pad++] = '-';
    std::memcpy(dest + pad, text, static_cast<size_t>(len));
}

// A negative dec rounds to tens, hundreds and so on by scaling: 1250 at -2 becomes 12.5, then 13,
// then 1300. Below -308 the scale would overflow, so the result is 0. Above kMaxDecimals the value
// is returned unchanged.
double roundHalfAway(double value, int dec) {
    if (!std::isfinite(value)) return value;
    if (dec < -308) return 0.0;
    if (dec < 0) {
        double scale = std::pow(10.0, -dec);
        return roundHalfAway(value / scale, 0) * scale;
    }
    if (dec > kMaxDecimals) return value;
    char text[kDigitsCap + kMaxDecimals + 4];
    bool nonZero = false;
    int len = roundedText(value, dec, text, nonZero);
    if (len < 0) return value;
    double result = 0.0;
    std::from_chars(text, text + len, result);
    // The sign is restored only for a non-zero result, so -0.001 at 2 decimals comes back as +0.0.
    return value < 0 && nonZero ? -result : result;
}

// Writes 8 characters, yyyymmdd. A blank date is written as spaces, and a negative year as 0000.
void formatDtos(int32_t jdn, char* dest) {
    if (jdn == 0) {
        std::memset(dest, ' ', 8);
        return;
    }
    int y = 0, m = 0, d = 0;
    Date{jdn}.toYmd(y, m, d);
    writeDigits(y < 0 ? 0 : y, 4, dest);
    writeDigits(m, 2, dest + 4);
    writeDigits(d, 2, dest + 6);
}

// Writes 10 characters, dd/mm/yyyy. A blank date keeps its slashes.
void formatDtoc(int32_t jdn, char* dest) {
    if (jdn == 0) {
        std::memcpy(dest, "  /  /    ", 10);
        return;
    }
    int y = 0, m = 0, d = 0;
    Date{jdn}.toYmd(y, m, d);
    writeDigits(d, 2, dest);
    dest[2] = '/';
    writeDigits(m, 2, dest + 3);
    dest[5] = '/';
    writeDigits(y < 0 ? 0 : y, 4, dest + 6);
}

// Day, month, year, each 1 to 4 digits, separated by '/', '.' or '-', with spaces allowed around
// the whole. A year of at most 2 digits is windowed: 49 becomes 2049 and 50 becomes 1950. Any
// failure gives 0.
int32_t parseDmy(std::string_view text) {
    int parts[3] = {0, 0, 0};
    int widths[3] = {0, 0, 0};
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= text.size() || (text[i] != '/' && text[i] != '.' && text[i] != '-')) return 0;
            ++i;
        }
        // A group stops after 4 digits, so "12345/1/1" then fails the separator check and gives 0.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && widths[p] < 4) {
            parts[p] = parts[p] * 10 + (text[i] - '0');
            ++widths[p];
            ++i;
        }
        if (widths[p] == 0) return 0;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return 0;
    int d = parts[0], m = parts[1], y = parts[2];
    if (widths[2] <= 2) y += y < 50 ? 2000 : 1900;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return 0;
    return Date::fromYmd(y, m, d).jdn;
}

// Reads a leading number and ignores the rest: "  -12.5abc" gives -12.5. "abc", "." and "-." give
// 0. A trailing dot is dropped, so "7." gives 7. Exponents are not read.
double parseVal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    }
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == '.')) return 0.0;
    bool negative = text[start] == '-';
    std::string_view num = text.substr(digitsStart, i - digitsStart);
    if (num.back() == '.') num.remove_suffix(1);
    double v = 0.0;
    // A leading '0' is put in front of a fraction-only number: ".25" is parsed as "0.25".
    if (num.front() == '.') {
        char tmp[kDigitsCap];
        if (num.size() + 1 >= sizeof tmp) return 0.0;
        tmp[0] = '0';
        std::memcpy(tmp + 1, num.data(), num.size());
        std::from_chars(tmp, tmp + num.size() + 1, v);
    } else {
        std::from_chars(num.data(), num.data() + num.size(), v);
    }
    return negative ? -v : v;
}

// Nil and any value not listed give "Nil".
const char* typeName(ValueType t) {
    switch (t) {
        case ValueType::Character:
            return "Character";
        case ValueType::Numeric:
            return "Numeric";
        case ValueType::Date:
            return "Date";
        case ValueType::Logical:
            return "Logical";
        case ValueType::Nil:
            break;
    }
    return "Nil";
}

}  // namespace xbase
