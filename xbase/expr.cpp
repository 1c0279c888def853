// Expression: compiles text into a typed tree and evaluates it on records,
// with a straight-copy path for the usual character index keys.

#include "expr.hpp"

#include <cstring>

#include "error.hpp"
#include "expr_node.hpp"

namespace xbase {

// Character keys built only from field bytes, DTOS/STR/UPPER of fields and
// literals: written straight into the output without walking the tree.
struct Expression::KeyPlan {
    // Parts are laid out back to back in this order; length is the sum of their output lengths and
    // fixes the size of every key built from this plan.
    std::vector<KeyPart> parts;
    size_t length = 0;
};

namespace {

// Per-thread working text for eval and evalBool; evalKey uses the caller's out instead.
thread_local std::string t_scratch;

bool allDigits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

int twoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// DTOS of a stored date: stored valid dates are already YYYYMMDD.
void writeDtos(const char* raw, char* dest) {
    // The copy is taken only for eight digits that form a real calendar date, with February 29
    // allowed in leap years only. Anything else goes through parseDateField and formatDtos.
    if (allDigits(raw, 8)) {
        int y = twoDigits(raw) * 100 + twoDigits(raw + 2);
        int m = twoDigits(raw + 4);
        int d = twoDigits(raw + 6);
        if (y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m)) {
            std::memcpy(dest, raw, 8);
            return;
        }
    }
    formatDtos(parseDateField(std::string_view(raw, 8)).jdn, dest);
}

// dest must have room for p.outputLength() bytes; evalKey moves dest on by exactly that amount
// after each part.
void writePart(const KeyPart& p, const uint8_t* record, char* dest) {
    const char* raw = reinterpret_cast<const char*>(record) + p.offset;
    switch (p.kind) {
        case KeyPart::Kind::Raw:
            std::memcpy(dest, raw, p.length);
            break;
        case KeyPart::Kind::Upper:
            for (size_t i = 0; i < p.length; ++i) dest[i] = asciiUpper(raw[i]);
            break;
        case KeyPart::Kind::Dtos:
            writeDtos(raw, dest);
            break;
        case KeyPart::Kind::Str:
            formatStr(parseNumeric(std::string_view(raw, p.length)), p.width, p.dec, dest);
            break;
        case KeyPart::Kind::Literal:
            std::memcpy(dest, p.literal.data(), p.literal.size());
            break;
    }
}

[[noreturn]] void keyTypeError(const std::string& text, ValueType got, KeyType want) {
    // This array is indexed by KeyType's numeric value, so its order must follow the enumerators
    // Character, Numeric, Date, Logical.
    static const char* const kWant[] = {"Character", "Numeric", "Date", "Logical"};
    fail(ErrorCode::InvalidKey, "key expression \"" + text + "\" gives " + typeName(got) +
                                    ", the index expects " + kWant[static_cast<int>(want)]);
}

}  // namespace

Expression::~Expression() = default;

std::unique_ptr<Expression> Expression::compile(std::string_view text, const RecordLayout& layout) {
    std::unique_ptr<Expression> e(new Expression());
    e->m_text = std::string(text);
    try {
        e->m_root = parseExpression(text, layout);
    } catch (const Error& err) {
        // The parse error keeps its code, so Syntax stays Syntax and Type stays Type, and gets the
        // quoted expression in front of its message.
        fail(err.code(), "expression \"" + e->m_text + "\": " + err.what());
    }
    if (e->m_root->type() == ValueType::Character) {
        auto plan = std::make_unique<KeyPlan>();
        // The plan is kept only when every node of a Character tree can be written as a
        // fixed-width part; otherwise m_keyPlan stays null and keys walk the tree.
        if (e->m_root->appendKeyParts(plan->parts)) {
            for (const auto& p : plan->parts) plan->length += p.outputLength();
            e->m_keyPlan = std::move(plan);
        }
    }
    return e;
}

ValueType Expression::resultType() const { return m_root->type(); }

Value Expression::eval(const RecordRef& rec) const {
    EvalCtx ctx{rec, t_scratch};
    return m_root->evalValue(ctx);
}

bool Expression::evalBool(const RecordRef& rec) const {
    if (m_root->type() != ValueType::Logical)
        fail(ErrorCode::Type,
             "expression \"" + m_text + "\" gives " + typeName(m_root->type()) + ", not Logical");
    EvalCtx ctx{rec, t_scratch};
    return m_root->logic(ctx);
}

void Expression::evalKey(const RecordRef& rec, KeyType type, uint16_t keyLength, std::string& out) const {
    out.clear();
    ValueType rt = m_root->type();
    // ctx writes into out, so the tree path builds the key text straight into the caller's string.
    EvalCtx ctx{rec, out};
    switch (type) {
        case KeyType::Character:
            if (rt != ValueType::Character) keyTypeError(m_text, rt, type);
            if (m_keyPlan) {
                out.resize(m_keyPlan->length);
                char* dest = out.data();
                for (const auto& p : m_keyPlan->parts) {
                    writePart(p, rec.data, dest);
                    dest += p.outputLength();
                }
            } else {
                m_root->str(ctx);
            }
            // Pads with spaces or cuts to the index key length. Example: a plan of 8 bytes with
            // keyLength 10 ends in two spaces.
            out.resize(keyLength, ' ');
            return;
        case KeyType::Numeric:
        case KeyType::Date: {
            ValueType want = type == KeyType::Numeric ? ValueType::Numeric : ValueType::Date;
            if (rt != want) keyTypeError(m_text, rt, type);
            // Dates are encoded as their day number turned into a double, so numeric and date keys
            // share the same 8-byte encoding.
            double v = rt == ValueType::Numeric ? m_root->num(ctx) : static_cast<double>(m_root->date(ctx));
            out.resize(8);
            encodeNumberKey(v, out.data());
            return;
        }
        case KeyType::Logical:
            if (rt != ValueType::Logical) keyTypeError(m_text, rt, type);
            // A logical key is one byte, 'T' or 'F', whatever keyLength is.
            out.push_back(m_root->logic(ctx) ? 'T' : 'F');
            return;
    }
}

}  // namespace xbase
