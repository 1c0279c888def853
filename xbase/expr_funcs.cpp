// The built-in functions of the expression language.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "error.hpp"
#include "expr_node.hpp"

namespace xbase {

namespace {

// Identifies each built-in function after name lookup; several names in kFunctions can share one
// value, so every switch below sees aliases as a single case.
enum class Fn {
    Dtos,
    Dtoc,
    Ctod,
    Stod,
    Upper,
    Lower,
    Str,
    StrZero,
    Val,
    Substr,
    Left,
    Right,
    Trim,
    Ltrim,
    Alltrim,
    Padl,
    Padr,
    Padc,
    Iif,
    Deleted,
    Recno,
    Empty,
    Len,
    Abs,
    Int,
    Round,
    Max,
    Min,
    Year,
    Month,
    Day,
    Today,
    Space,
    Replicate,
    At,
    Asc,
    Chr
};

// Static description of one callable name, used only by findFunction and checkArgs; CallNode keeps
// just the id.
struct FnInfo {
    const char* name;
    Fn id;
    // One letter per argument: C N D L = that type, A = any, X = same type as
    // the other X arguments; lower case marks an optional argument.
    const char* args;
    // For IIF, MAX and MIN this is Nil, and checkArgs returns the type shared by the X arguments
    // instead.
    ValueType result;  // Nil: the type of the X arguments
};

using VT = ValueType;
// findFunction scans this table in order. TRIM and RTRIM share Fn::Trim, and IIF and IF share
// Fn::Iif, so the abbreviation rule does not count them as two different functions.
constexpr FnInfo kFunctions[] = {
    {"DTOS", Fn::Dtos, "D", VT::Character},   {"DTOC", Fn::Dtoc, "D", VT::Character},
    {"CTOD", Fn::Ctod, "C", VT::Date},        {"STOD", Fn::Stod, "C", VT::Date},
    {"UPPER", Fn::Upper, "C", VT::Character}, {"LOWER", Fn::Lower, "C", VT::Character},
    {"STR", Fn::Str, "Nnn", VT::Character},   {"STRZERO", Fn::StrZero, "Nnn", VT::Character},
    {"VAL", Fn::Val, "C", VT::Numeric},       {"SUBSTR", Fn::Substr, "CNn", VT::Character},
    {"LEFT", Fn::Left, "CN", VT::Character},  {"RIGHT", Fn::Right, "CN", VT::Character},
    {"TRIM", Fn::Trim, "C", VT::Character},   {"RTRIM", Fn::Trim, "C", VT::Character},
    {"LTRIM", Fn::Ltrim, "C", VT::Character}, {"ALLTRIM", Fn::Alltrim, "C", VT::Character},
    {"PADL", Fn::Padl, "XNc", VT::Character}, {"PADR", Fn::Padr, "XNc", VT::Character},
    {"PADC", Fn::Padc, "XNc", VT::Character}, {"IIF", Fn::Iif, "LXX", VT::Nil},
    {"IF", Fn::Iif, "LXX", VT::Nil},          {"DELETED", Fn::Deleted, "", VT::Logical},
    {"RECNO", Fn::Recno, "", VT::Numeric},    {"EMPTY", Fn::Empty, "A", VT::Logical},
    {"LEN", Fn::Len, "C", VT::Numeric},       {"ABS", Fn::Abs, "N", VT::Numeric},
    {"INT", Fn::Int, "N", VT::Numeric},       {"ROUND", Fn::Round, "NN", VT::Numeric},
    {"MAX", Fn::Max, "XX", VT::Nil},          {"MIN", Fn::Min, "XX", VT::Nil},
    {"YEAR", Fn::Year, "D", VT::Numeric},     {"MONTH", Fn::Month, "D", VT::Numeric},
    {"DAY", Fn::Day, "D", VT::Numeric},       {"DATE", Fn::Today, "", VT::Date},
    {"SPACE", Fn::Space, "N", VT::Character}, {"REPLICATE", Fn::Replicate, "CN", VT::Character},
    {"AT", Fn::At, "CC", VT::Numeric},        {"ASC", Fn::Asc, "C", VT::Numeric},
    {"CHR", Fn::Chr, "N", VT::Character},
};

// Upper bound on the bytes SPACE, REPLICATE and the PAD functions may produce from one call, so a
// huge or runaway count cannot grow the evaluation buffer without limit.
constexpr size_t kMaxText = 1 << 20;  // cap for SPACE/REPLICATE/PAD results

// Case-insensitive equality over ASCII letters only; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// Exact names win first. Otherwise a name of four or more letters matches every longer table name
// it begins, as in "REPL" for REPLICATE, and the match must be unique by id.
const FnInfo* findFunction(std::string_view name) {
    for (const auto& f : kFunctions)
        if (sameName(name, f.name)) return &f;
    // Like the classic dialects, accept a unique abbreviation of 4+ letters.
    if (name.size() < 4) return nullptr;
    // Holds the first prefix match; a later match with a different id makes the name ambiguous.
    const FnInfo* found = nullptr;
    for (const auto& f : kFunctions) {
        std::string_view full(f.name);
        // Only strict prefixes are considered here, because an exact match would already have
        // returned above.
        if (full.size() > name.size() && sameName(name, full.substr(0, name.size()))) {
            // Two different functions share this prefix, so the abbreviation is rejected and the
            // caller treats the name as unknown.
            if (found && found->id != f.id) return nullptr;
            found = &f;
        }
    }
    return found;
}

// Turns an expression number into a count in [0, cap], truncating the fraction: 3.7 gives 3, and
// 2e6 with the default cap gives 1048576.
size_t clampCount(double n, size_t cap = kMaxText) {
    // Written as !(n > 0) so that NaN, zero and negatives all give 0.
    if (!(n > 0)) return 0;
    return n >= static_cast<double>(cap) ? cap : static_cast<size_t>(n);
}

// Current local calendar day as a Julian day number, the form every date accessor returns.
int32_t today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments on the next line.
    localtime_r(&t, &tm);
    return Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).jdn;
}

// An empty string counts as blank, so EMPTY("") is true; tabs, CR and LF count as blank too.
bool isBlankText(std::string_view s) {
    for (char ch : s)
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') return false;
    return true;
}

// Node for one function call. m_fn picks the branch in each typed accessor, and the argument nodes
// are evaluated fresh on each call.
class CallNode : public ExprNode {
public:
    CallNode(const FnInfo& info, ValueType type, std::vector<NodePtr> args)
        : ExprNode(type), m_fn(info.id), m_args(std::move(args)) {}

    // DELETED, RECNO and DATE read the record or the clock, so foldConstant must never replace
    // them even though they take no arguments.
    bool isConstant() const override {
        if (m_fn == Fn::Deleted || m_fn == Fn::Recno || m_fn == Fn::Today) return false;
        for (const auto& a : m_args)
            if (!a->isConstant()) return false;
        return true;
    }
    double num(EvalCtx& c) const override;
    int32_t date(EvalCtx& c) const override;
    bool logic(EvalCtx& c) const override;
    void str(EvalCtx& c) const override;
    bool appendKeyParts(std::vector<KeyPart>& parts) const override;

private:
    // Unchecked index; checkArgs has already ensured the argument count matches the signature.
    const ExprNode& arg(size_t i) const { return *m_args[i]; }
    // Tests whether optional argument i was supplied.
    bool has(size_t i) const { return m_args.size() > i; }
    void strWidthDec(EvalCtx& c, int& width, int& dec) const;
    void formatNumber(EvalCtx& c) const;
    void pad(EvalCtx& c) const;
    // These work on the argument text already appended from `base` on.
    void substr(EvalCtx& c, size_t base) const;
    void leftRight(EvalCtx& c, size_t base) const;
    void trim(EvalCtx& c, size_t base) const;
    void replicate(EvalCtx& c, size_t base) const;
    // Appends the text of argument i; returns where it starts in c.buf.
    size_t text(EvalCtx& c, size_t i) const {
        size_t base = c.buf.size();
        arg(i).str(c);
        return base;
    }
    // Evaluates text argument i onto the buffer, reduces it to a number with f, then shrinks the
    // buffer back so the call leaves no text behind.
    double textNum(EvalCtx& c, size_t i, double (*f)(std::string_view)) const {
        size_t base = text(c, i);
        double r = f(std::string_view(c.buf).substr(base));
        c.buf.resize(base);
        return r;
    }

    Fn m_fn;
    std::vector<NodePtr> m_args;
};

// Year, month or day of a date (which = 0, 1, 2). The empty date 0 yields 0 instead of being
// converted.
double ymdPart(int32_t jdn, int which) {
    if (jdn == 0) return 0.0;
    int ymd[3] = {0, 0, 0};
    Date{jdn}.toYmd(ymd[0], ymd[1], ymd[2]);
    return ymd[which];
}

// Numeric results. Text arguments are evaluated onto the shared buffer and removed again before
// returning.
double CallNode::num(EvalCtx& c) const {
    switch (m_fn) {
        case Fn::Val:
            return textNum(c, 0, parseVal);
        case Fn::Len:
            return textNum(c, 0, [](std::string_view s) { return static_cast<double>(s.size()); });
        case Fn::Asc:
            return textNum(
                c, 0, [](std::string_view s) { return s.empty() ? 0.0 : static_cast<unsigned char>(s[0]); });
        case Fn::Recno:
            return c.rec.recno;
        case Fn::Abs:
            return std::fabs(arg(0).num(c));
        case Fn::Int:
            return std::trunc(arg(0).num(c));
        // Decimals that are NaN or infinite become 0, and others are clamped to ±400 before the
        // int conversion so it cannot overflow.
        case Fn::Round: {
            double v = arg(0).num(c);
            double dec = arg(1).num(c);
            return roundHalfAway(v,
                                 std::isfinite(dec) ? static_cast<int>(std::clamp(dec, -400.0, 400.0)) : 0);
        }
        case Fn::Year:
            return ymdPart(arg(0).date(c), 0);
        case Fn::Month:
            return ymdPart(arg(0).date(c), 1);
        case Fn::Day:
            return ymdPart(arg(0).date(c), 2);
        case Fn::Iif:
            return arg(0).logic(c) ? arg(1).num(c) : arg(2).num(c);
        case Fn::Max:
            return std::max(arg(0).num(c), arg(1).num(c));
        case Fn::Min:
            return std::min(arg(0).num(c), arg(1).num(c));
        // AT(needle, haystack) returns a 1-based position or 0. AT("b", "abc") puts "b" then "abc"
        // on the buffer; find in the haystack part gives 1, so the result is 2.
        case Fn::At: {
            size_t base = text(c, 0);
            size_t mid = text(c, 1);
            std::string_view all(c.buf);
            std::string_view needle = all.substr(base, mid - base);
            // An empty needle is treated as not found, giving 0, instead of matching at position
            // 1.
            size_t pos = needle.empty() ? std::string_view::npos : all.substr(mid).find(needle);
            c.buf.resize(base);
            return pos == std::string_view::npos ? 0.0 : static_cast<double>(pos + 1);
        }
        default:
            return 0.0;
    }
}

// Date results as Julian day numbers, with 0 meaning the empty date.
int32_t CallNode::date(EvalCtx& c) const {
    switch (m_fn) {
        case Fn::Ctod:
        case Fn::Stod: {
            size_t base = text(c, 0);
            std::string_view s = std::string_view(c.buf).substr(base);
            // CTOD reads day/month/year text through parseDmy; STOD reads the eight-digit form
            // through Date::fromDtos.
            int32_t r = m_fn == Fn::Ctod ? parseDmy(s) : Date::fromDtos(s).jdn;
            c.buf.resize(base);
            return r;
        }
        case Fn::Today:
            return today();
        case Fn::Iif:
            return arg(0).logic(c) ? arg(1).date(c) : arg(2).date(c);
        // Compares raw day numbers, so an empty date (0) sorts below every real date: MIN with an
        // empty date is empty.
        case Fn::Max:
            return std::max(arg(0).date(c), arg(1).date(c));
        case Fn::Min:
            return std::min(arg(0).date(c), arg(1).date(c));
        default:
            return 0;
    }
}

// Logical results; any function without a logical branch reports false.
bool CallNode::logic(EvalCtx& c) const {
    switch (m_fn) {
        case Fn::Deleted:
            // Without record data (as when folding constants) DELETED is false instead of reading
            // the record.
            return c.rec.data && c.rec.deleted();
        case Fn::Iif:
            return arg(0).logic(c) ? arg(1).logic(c) : arg(2).logic(c);
        case Fn::Empty:
            switch (arg(0).type()) {
                case VT::Character:
                    // Character emptiness reuses textNum so the tested text is removed from the
                    // buffer afterwards.
                    return textNum(c, 0, [](std::string_view s) { return isBlankText(s) ? 1.0 : 0.0; }) != 0;
                case VT::Numeric:
                    return arg(0).num(c) == 0.0;
                case VT::Date:
                    return arg(0).date(c) == 0;
                case VT::Logical:
                    return !arg(0).logic(c);
                default:
                    return true;
            }
        default:
            return false;
    }
}

// Width and decimals for STR and STRZERO. With only a value argument, a plain N or F field gives
// its own length and decimals; otherwise the default is 10 and 0. Explicit width is clamped to
// 0..1024 and decimals to 0..64.
void CallNode::strWidthDec(EvalCtx& c, int& width, int& dec) const {
    width = 10;
    dec = 0;
    if (!has(1)) {
        // field() is non-null only when the argument is a bare field reference, so STR(x + 1) uses
        // the 10/0 default.
        if (const FieldDef* f = arg(0).field(); f && (f->type == 'N' || f->type == 'F')) {
            width = f->length;
            dec = f->decimals;
        }
        return;
    }
    // A missing decimals argument leaves dec at 0, so STR(3.7, 5) rounds to an integer.
    width = static_cast<int>(clampCount(arg(1).num(c), 1024));
    if (has(2)) dec = static_cast<int>(clampCount(arg(2).num(c), 64));
}

// Appends exactly width bytes written by formatStr, then STRZERO turns the leading blanks into
// zeros.
void CallNode::formatNumber(EvalCtx& c) const {
    double v = arg(0).num(c);
    int width = 0, dec = 0;
    strWidthDec(c, width, dec);
    size_t base = c.buf.size();
    c.buf.resize(base + static_cast<size_t>(width));
    char* p = c.buf.data() + base;
    formatStr(v, width, dec, p);
    // An overflowed result stays all asterisks; the width check keeps a zero-width result from
    // reading p[0].
    if (m_fn != Fn::StrZero || (width > 0 && p[0] == '*')) return;
    bool negative = false;
    // For -42 in width 5, "  -42" becomes "00042" here and then "-0042" below: the sign moves to
    // the first byte.
    for (int i = 0; i < width && (p[i] == ' ' || p[i] == '-'); ++i) {
        negative = negative || p[i] == '-';
        p[i] = '0';
    }
    if (negative) p[0] = '-';
}

// PADL, PADR and PADC pad or cut the argument's text to exactly the requested count. Dates are
// first shown as DTOC text.
void CallNode::pad(EvalCtx& c) const {
    size_t base = c.buf.size();
    if (arg(0).type() == VT::Date) {
        int32_t d = arg(0).date(c);  // before taking a pointer: it may grow buf
        c.buf.resize(base + 10);
        formatDtoc(d, c.buf.data() + base);
    } else {
        arg(0).str(c);
    }
    size_t len = c.buf.size() - base;
    // The requested length is capped at kMaxText; negative or NaN gives an empty result.
    size_t want = clampCount(arg(1).num(c));
    char fill = ' ';
    // The fill character is the first byte of the third argument. An empty third argument keeps
    // the blank, and its text is removed from the buffer either way.
    if (has(2)) {
        size_t fb = text(c, 2);
        if (c.buf.size() > fb) fill = c.buf[fb];
        c.buf.resize(fb);
    }
    // Text longer than requested is cut from the right for all three functions, keeping its
    // leading part.
    if (len >= want) {
        c.buf.resize(base + want);
        return;
    }
    size_t extra = want - len;
    // PADL puts all the fill before the text, PADR puts all of it after, and PADC puts half
    // (rounded down) before: PADC("ab", 5) gives " ab  ".
    size_t before = m_fn == Fn::Padl ? extra : (m_fn == Fn::Padc ? extra / 2 : 0);
    c.buf.insert(base, before, fill);
    c.buf.append(extra - before, fill);
}

// SUBSTR on text already at base. Start is 1-based, 0 acts as 1, and a negative start counts back
// from the end: SUBSTR("hello", -3) starts at offset 2, giving "llo".
void CallNode::substr(EvalCtx& c, size_t base) const {
    auto len = static_cast<int64_t>(c.buf.size() - base);
    double s = arg(1).num(c);
    // Clamping before the cast keeps the int64 conversion defined for huge values; NaN and
    // infinity start at the beginning.
    int64_t start = std::isfinite(s) ? static_cast<int64_t>(std::clamp(s, -1e15, 1e15)) : 0;
    // SUBSTR("hello", 2, 3) reaches here with start 2, which becomes offset 1, giving "ell".
    if (start < 0)
        start = std::max<int64_t>(len + start, 0);
    else if (start > 0)
        --start;
    // A start past the end gives an empty result instead of an out-of-range erase.
    if (start > len) start = len;
    int64_t count = len - start;
    if (has(2)) {
        double n = arg(2).num(c);
        // A count of zero, a negative count or NaN yields an empty result; a count is never
        // allowed to run past the end of the text.
        count = n > 0 ? std::min<int64_t>(count, static_cast<int64_t>(std::min(n, 1e15))) : 0;
    }
    // Removing the skipped prefix then truncating to count leaves the result starting at base.
    c.buf.erase(base, static_cast<size_t>(start));
    c.buf.resize(base + static_cast<size_t>(count));
}

// LEFT keeps the first n bytes and RIGHT the last n, with n clamped to 0..len so too large a count
// returns the whole text.
void CallNode::leftRight(EvalCtx& c, size_t base) const {
    size_t len = c.buf.size() - base;
    // The outer min handles the case where len exceeds kMaxText, which clampCount's cap alone
    // would not cover.
    size_t n = std::min(clampCount(arg(1).num(c), len), len);
    if (m_fn == Fn::Right) c.buf.erase(base, len - n);
    c.buf.resize(base + n);
}

// Only the space character is stripped; tabs and other blanks remain.
void CallNode::trim(EvalCtx& c, size_t base) const {
    size_t end = c.buf.size();
    // Trailing blanks go first (TRIM, RTRIM, ALLTRIM), and the new end bounds the leading scan so
    // all-blank text is not scanned twice.
    if (m_fn != Fn::Ltrim) {
        while (end > base && c.buf[end - 1] == ' ') --end;
        c.buf.resize(end);
    }
    // LTRIM and ALLTRIM then drop the leading blanks by shifting the rest down to base.
    if (m_fn != Fn::Trim) {
        size_t first = base;
        while (first < end && c.buf[first] == ' ') ++first;
        c.buf.erase(base, first - base);
    }
}

// REPLICATE("ab", 3) has unit 2 and times 3 and gives "ababab". The count is capped so the result
// stays within kMaxText bytes.
void CallNode::replicate(EvalCtx& c, size_t base) const {
    size_t unit = c.buf.size() - base;
    // Empty text gives an empty result regardless of the count, and the check avoids dividing by
    // zero.
    size_t times = unit ? clampCount(arg(1).num(c), kMaxText / unit) : 0;
    if (times == 0) {
        c.buf.resize(base);
        return;
    }
    c.buf.reserve(base + unit * times);  // no reallocation while copying from itself
    // The first copy is already in place, so the loop adds times - 1 more.
    for (size_t i = 1; i < times; ++i) c.buf.append(c.buf, base, unit);
}

// Character results are appended to c.buf from base on. Helpers that take base work on the
// argument text already appended there.
void CallNode::str(EvalCtx& c) const {
    size_t base = c.buf.size();
    switch (m_fn) {
        case Fn::Dtos:
        case Fn::Dtoc: {
            int32_t d = arg(0).date(c);
            // The date is evaluated before resizing, and DTOS writes eight bytes while DTOC writes
            // ten.
            c.buf.resize(base + (m_fn == Fn::Dtos ? 8 : 10));
            (m_fn == Fn::Dtos ? formatDtos : formatDtoc)(d, c.buf.data() + base);
            return;
        }
        case Fn::Upper:
        case Fn::Lower:
            arg(0).str(c);
            for (size_t i = base; i < c.buf.size(); ++i)
                c.buf[i] = m_fn == Fn::Upper ? asciiUpper(c.buf[i]) : asciiLower(c.buf[i]);
            return;
        case Fn::Str:
        case Fn::StrZero:
            formatNumber(c);
            return;
        case Fn::Substr:
            arg(0).str(c);
            substr(c, base);
            return;
        case Fn::Left:
        case Fn::Right:
            arg(0).str(c);
            leftRight(c, base);
            return;
        case Fn::Trim:
        case Fn::Ltrim:
        case Fn::Alltrim:
            arg(0).str(c);
            trim(c, base);
            return;
        case Fn::Padl:
        case Fn::Padr:
        case Fn::Padc:
            pad(c);
            return;
        case Fn::Iif:
            (arg(0).logic(c) ? arg(1) : arg(2)).str(c);
            return;
        case Fn::Space:
            c.buf.append(clampCount(arg(0).num(c)), ' ');
            return;
        case Fn::Replicate:
            arg(0).str(c);
            replicate(c, base);
            return;
        case Fn::Chr: {
            double n = arg(0).num(c);
            // The code wraps modulo 256, with negative codes shifted up: CHR(300) gives byte 44
            // and CHR(-1) gives 255.
            double code = std::isfinite(n) ? std::fmod(std::trunc(n), 256.0) : 0.0;
            c.buf.push_back(static_cast<char>(static_cast<int>(code < 0 ? code + 256.0 : code)));
            return;
        }
        default:
            return;
    }
}

// Key fast path for DTOS of an eight-byte D field, UPPER of a C field and STR of an N or F field;
// anything else returns false so the key is built by full evaluation.
bool CallNode::appendKeyParts(std::vector<KeyPart>& parts) const {
    const FieldDef* f = m_args.empty() ? nullptr : arg(0).field();
    if (!f) return false;
    KeyPart p;
    p.offset = f->offset;
    p.length = f->length;
    if (m_fn == Fn::Dtos && f->type == 'D' && f->length == 8) {
        p.kind = KeyPart::Kind::Dtos;
    } else if (m_fn == Fn::Upper && f->type == 'C') {
        p.kind = KeyPart::Kind::Upper;
    } else if (m_fn == Fn::Str && (f->type == 'N' || f->type == 'F')) {
        // Width and decimals must be fixed for every record, so STR qualifies only when they are
        // constant.
        for (size_t i = 1; i < m_args.size(); ++i)
            if (!arg(i).isConstant()) return false;
        std::string scratch;
        RecordRef none;
        // The constant arguments need neither record nor buffer contents, so an empty record and
        // scratch buffer are enough to evaluate them.
        EvalCtx ctx{none, scratch};
        strWidthDec(ctx, p.width, p.dec);
        // A zero width would give a zero-length key part, which the fast path does not accept.
        if (p.width <= 0) return false;
        p.kind = KeyPart::Kind::Str;
    } else {
        return false;
    }
    parts.push_back(std::move(p));
    return true;
}

// Throws a Type error naming the 1-based argument position, the function and both types.
[[noreturn]] void argError(const FnInfo& f, size_t i, const char* expected, ValueType got) {
    fail(ErrorCode::Type, std::string("argument ") + std::to_string(i + 1) + " of " + f.name + "() must be " +
                              expected + ", not " + typeName(got));
}

// Checks the arguments against the signature; returns the result type.
ValueType checkArgs(const FnInfo& f, const std::vector<NodePtr>& args) {
    std::string_view sig(f.args);
    // Upper-case letters mark required arguments: "Nnn" has one required and up to three in all,
    // so four arguments produce "takes 1 to 3 arguments, not 4".
    size_t required = 0;
    for (char ch : sig) required += (ch >= 'A' && ch <= 'Z') ? 1 : 0;
    // The argument count is checked before the type loop, which indexes sig by argument position.
    if (args.size() < required || args.size() > sig.size()) {
        std::string range = required == sig.size()
                                ? std::to_string(required)
                                : std::to_string(required) + " to " + std::to_string(sig.size());
        fail(ErrorCode::Syntax, std::string(f.name) + "() takes " + range + " argument" +
                                    (sig.size() == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
    }
    // Takes the type of the first X argument; every later X argument must match it.
    ValueType xType = VT::Nil;
    for (size_t i = 0; i < args.size(); ++i) {
        // Optional arguments are checked like required ones once the letter is upper-cased; 'A'
        // falls to default and accepts any type.
        char want = asciiUpper(sig[i]);
        ValueType got = args[i]->type();
        switch (want) {
            case 'C':
                if (got != VT::Character) argError(f, i, "Character", got);
                break;
            case 'N':
                if (got != VT::Numeric) argError(f, i, "Numeric", got);
                break;
            case 'D':
                if (got != VT::Date) argError(f, i, "Date", got);
                break;
            case 'L':
                if (got != VT::Logical) argError(f, i, "Logical", got);
                break;
            // IIF's two branches and MAX/MIN's operands must share a type, which also becomes the
            // result type.
            case 'X':
                if (xType == VT::Nil)
                    xType = got;
                else if (got != xType)
                    argError(f, i, typeName(xType), got);
                break;
            default:
                break;
        }
    }
    // Further limits on the shared X type. Index 0 in these errors is the first X argument of MAX,
    // MIN and the PAD functions.
    if (f.id == Fn::Max || f.id == Fn::Min) {
        if (xType != VT::Numeric && xType != VT::Date) argError(f, 0, "Numeric or Date", xType);
    } else if (f.id == Fn::Padl || f.id == Fn::Padr || f.id == Fn::Padc) {
        if (xType != VT::Character && xType != VT::Date) argError(f, 0, "Character or Date", xType);
    }
    // Fixed result type, or for Nil entries the shared X type (for example Date for IIF(flag, d1,
    // d2)).
    return f.result == VT::Nil ? xType : f.result;
}

}  // namespace

// Returns null for an unknown or ambiguous name so the caller can report it. A known name with the
// wrong arguments throws from checkArgs.
NodePtr makeCall(std::string_view name, std::vector<NodePtr> args) {
    const FnInfo* f = findFunction(name);
    if (!f) return nullptr;
    ValueType type = checkArgs(*f, args);
    return std::make_unique<CallNode>(*f, type, std::move(args));
}

}  // namespace xbase
