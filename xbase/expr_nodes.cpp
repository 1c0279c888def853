// Literals, field references and operators of the compiled expression tree.

#include <cmath>
#include <cstring>

#include "error.hpp"
#include "expr_node.hpp"

namespace xbase {

// Boxes a node's result by type; callers holding a buffer can use it for a one-off Value, as
// foldConstant does.
Value ExprNode::evalValue(EvalCtx& ctx) const {
    switch (m_type) {
        case ValueType::Character: {
            size_t base = ctx.buf.size();
            str(ctx);
            // The text is copied out before the buffer is shrunk back, leaving the caller's buffer
            // as it was.
            std::string s = ctx.buf.substr(base);
            ctx.buf.resize(base);
            return Value(std::move(s));
        }
        case ValueType::Numeric:
            return Value(num(ctx));
        case ValueType::Date:
            return Value(Date{date(ctx)});
        case ValueType::Logical:
            return Value(logic(ctx));
        // A Nil-typed node produces the default Value.
        case ValueType::Nil:
            break;
    }
    return {};
}

namespace {

// ---- literals -------------------------------------------------------------

class LiteralNode : public ExprNode {
public:
    // Holds its own copy of the value; each accessor reads it without touching the record.
    explicit LiteralNode(const Value& v) : ExprNode(v.type()), m_v(v) {}
    double num(EvalCtx&) const override { return m_v.num(); }
    int32_t date(EvalCtx&) const override { return m_v.date().jdn; }
    bool logic(EvalCtx&) const override { return m_v.logical(); }
    void str(EvalCtx& c) const override { c.buf += m_v.str(); }
    bool isConstant() const override { return true; }
    // Only character literals can be key parts; they are written verbatim between field parts.
    bool appendKeyParts(std::vector<KeyPart>& parts) const override {
        if (type() != ValueType::Character) return false;
        KeyPart p;
        p.kind = KeyPart::Kind::Literal;
        p.literal = m_v.str();
        parts.push_back(std::move(p));
        return true;
    }

private:
    Value m_v;
};

// ---- fields ---------------------------------------------------------------

class FieldNode : public ExprNode {
public:
    // Keeps a copy of the field's definition, including its offset and length within the record
    // bytes.
    FieldNode(ValueType t, const FieldDef& f) : ExprNode(t), m_def(f) {}
    const FieldDef* field() const override { return &m_def; }

protected:
    // View of the field's bytes inside the current record; it reads c.rec.data directly.
    std::string_view raw(const EvalCtx& c) const {
        return {reinterpret_cast<const char*>(c.rec.data) + m_def.offset, m_def.length};
    }
    // Generic decoding for field types without a direct parser here; memo access comes from the
    // record.
    Value decoded(const EvalCtx& c) const { return decodeField(m_def, raw(c), c.rec.memo); }
    FieldDef m_def;
};

class CharFieldNode : public FieldNode {
public:
    using FieldNode::FieldNode;
    // Appends the stored bytes as they are, trailing padding included.
    void str(EvalCtx& c) const override { c.buf.append(raw(c)); }
    bool appendKeyParts(std::vector<KeyPart>& parts) const override {
        KeyPart p;
        p.kind = KeyPart::Kind::Raw;
        p.offset = m_def.offset;
        p.length = m_def.length;
        parts.push_back(std::move(p));
        return true;
    }
};

class MemoFieldNode : public FieldNode {
public:
    using FieldNode::FieldNode;
    void str(EvalCtx& c) const override {
        // Block 0 means the record has no memo text; nothing is appended then, nor when the record
        // has no memo source.
        uint32_t block = memoBlock(m_def, raw(c));
        if (block != 0 && c.rec.memo) c.buf += c.rec.memo->readMemo(block);
    }
};

class NumFieldNode : public FieldNode {
public:
    using FieldNode::FieldNode;
    double num(EvalCtx& c) const override {
        // N and F fields are stored as text and parsed directly; other numeric types go through
        // decodeField.
        if (m_def.type == 'N' || m_def.type == 'F') return parseNumeric(raw(c));
        Value v = decoded(c);
        // A decoded value that is not numeric counts as 0.
        return v.type() == ValueType::Numeric ? v.num() : 0.0;
    }
};

class DateFieldNode : public FieldNode {
public:
    using FieldNode::FieldNode;
    int32_t date(EvalCtx& c) const override {
        // Eight-byte D fields are parsed directly; other date types such as T are decoded, and a
        // non-date result is the empty date.
        if (m_def.type == 'D' && m_def.length == 8) return parseDateField(raw(c)).jdn;
        Value v = decoded(c);
        return v.type() == ValueType::Date ? v.date().jdn : 0;
    }
};

class LogicFieldNode : public FieldNode {
public:
    using FieldNode::FieldNode;
    bool logic(EvalCtx& c) const override { return parseLogical(raw(c)); }
};

// ---- unary ----------------------------------------------------------------

class NegateNode : public ExprNode {
public:
    // Constant exactly when its operand is, so -5 folds into a literal.
    explicit NegateNode(NodePtr a) : ExprNode(ValueType::Numeric), m_a(std::move(a)) {}
    double num(EvalCtx& c) const override { return -m_a->num(c); }
    bool isConstant() const override { return m_a->isConstant(); }

private:
    NodePtr m_a;
};

class NotNode : public ExprNode {
public:
    explicit NotNode(NodePtr a) : ExprNode(ValueType::Logical), m_a(std::move(a)) {}
    bool logic(EvalCtx& c) const override { return !m_a->logic(c); }
    bool isConstant() const override { return m_a->isConstant(); }

private:
    NodePtr m_a;
};

// ---- binary ---------------------------------------------------------------

class BinaryNode : public ExprNode {
public:
    BinaryNode(ValueType t, BinOp op, NodePtr a, NodePtr b)
        : ExprNode(t), m_op(op), m_a(std::move(a)), m_b(std::move(b)) {}
    // Constant only when both operands are, which is what foldConstant checks.
    bool isConstant() const override { return m_a->isConstant() && m_b->isConstant(); }

protected:
    BinOp m_op;
    NodePtr m_a;
    NodePtr m_b;
};

class ArithNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // Both operands are always evaluated, left first.
    double num(EvalCtx& c) const override {
        double a = m_a->num(c);
        double b = m_b->num(c);
        switch (m_op) {
            case BinOp::Add:
                return a + b;
            case BinOp::Sub:
                return a - b;
            case BinOp::Mul:
                return a * b;
            case BinOp::Div:
                // Dividing by zero, or taking MOD of zero, gives 0 instead of infinity or NaN.
                return b == 0.0 ? 0.0 : a / b;
            case BinOp::Mod:
                return b == 0.0 ? 0.0 : std::fmod(a, b);
            case BinOp::Pow:
                return std::pow(a, b);
            default:
                return 0.0;
        }
    }
};

// date + number, number + date, date - number (date result); date - date.
class DateArithNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // The day count is truncated toward zero and the sum is computed in double, so an out-of-range
    // result is detected before converting to int32.
    int32_t date(EvalCtx& c) const override {
        double r = 0.0;
        if (m_a->type() == ValueType::Date) {
            double n = std::trunc(m_b->num(c));
            r = m_a->date(c) + (m_op == BinOp::Add ? n : -n);
        } else {
            r = std::trunc(m_a->num(c)) + m_b->date(c);
        }
        // Outside 0001-01-01 .. 9999-12-31 there is no date to show: empty.
        return r >= 1721426.0 && r <= 5373484.0 ? static_cast<int32_t>(r) : 0;
    }
    // Days between two dates; an empty date counts as day 0.
    double num(EvalCtx& c) const override {
        return static_cast<double>(m_a->date(c)) - static_cast<double>(m_b->date(c));
    }
};

// A chain of character operands joined with +.
class ConcatNode : public ExprNode {
public:
    ConcatNode() : ExprNode(ValueType::Character) {}
    // Absorbs the parts of a nested concatenation so that "a" + "b" + "c" becomes one node with
    // three parts.
    void add(NodePtr n) {
        if (auto* cat = dynamic_cast<ConcatNode*>(n.get())) {
            for (auto& part : cat->m_parts) m_parts.push_back(std::move(part));
        } else {
            m_parts.push_back(std::move(n));
        }
    }
    void str(EvalCtx& c) const override {
        for (const auto& p : m_parts) p->str(c);
    }
    bool isConstant() const override {
        for (const auto& p : m_parts)
            if (!p->isConstant()) return false;
        return true;
    }
    // The whole chain qualifies only if every part does; on failure, parts already appended remain
    // in the vector.
    bool appendKeyParts(std::vector<KeyPart>& parts) const override {
        for (const auto& p : m_parts)
            if (!p->appendKeyParts(parts)) return false;
        return true;
    }

private:
    std::vector<NodePtr> m_parts;
};

// "ab  " - "cd" = "abcd  ": the left's trailing blanks move to the end.
class StrMinusNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // The right operand is evaluated after shrinking the buffer, so it lands directly after the
    // kept text of the left.
    void str(EvalCtx& c) const override {
        size_t base = c.buf.size();
        m_a->str(c);
        size_t end = c.buf.size();
        size_t keep = end;
        while (keep > base && c.buf[keep - 1] == ' ') --keep;
        size_t blanks = end - keep;
        c.buf.resize(keep);
        m_b->str(c);
        c.buf.append(blanks, ' ');
    }
};

// Compares as if the shorter text were padded with blanks. "ab" equals "ab  ", and "ab" sorts
// before "abc" because 'c' is above a blank; a tail byte below blank sorts the longer text first.
int compareBlankPadded(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    // Bytes compare as unsigned through memcmp; an empty common part skips the call.
    int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    // Sign of the result when the longer text's tail holds a non-blank: +1 if a is the longer one.
    int sign = a.size() > n ? 1 : -1;
    for (char ch : rest) {
        auto u = static_cast<unsigned char>(ch);
        if (u != ' ') return u > ' ' ? sign : -sign;
    }
    return 0;
}

// Turns a three-way comparison into the operator's answer. Eq and ExactEq are the same here; the
// prefix semantics of character = live in StrCompareNode.
bool applyOrder(BinOp op, int cmp) {
    switch (op) {
        case BinOp::Eq:
        case BinOp::ExactEq:
            return cmp == 0;
        case BinOp::Ne:
            return cmp != 0;
        case BinOp::Lt:
            return cmp < 0;
        case BinOp::Gt:
            return cmp > 0;
        case BinOp::Le:
            return cmp <= 0;
        case BinOp::Ge:
            return cmp >= 0;
        default:
            return false;
    }
}

class StrCompareNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // Both texts are appended to the buffer, compared, and removed together.
    bool logic(EvalCtx& c) const override {
        size_t base = c.buf.size();
        m_a->str(c);
        size_t mid = c.buf.size();
        m_b->str(c);
        // The views are taken only after both appends, since an append may reallocate the buffer.
        std::string_view all(c.buf);
        std::string_view a = all.substr(base, mid - base);
        std::string_view b = all.substr(mid);
        bool r = test(a, b);
        c.buf.resize(base);
        return r;
    }

private:
    bool test(std::string_view a, std::string_view b) const {
        switch (m_op) {
            case BinOp::Eq:
                // Character = is a prefix test: "abc" = "ab" is true, and anything = "" is true.
                // Only == needs full equality.
                return a.starts_with(b);
            case BinOp::Ne:
                return !a.starts_with(b);
            case BinOp::ExactEq:
                return a == b;
            case BinOp::Contains:
                // a $ b asks whether a occurs inside b; an empty left side is false.
                return !a.empty() && b.find(a) != std::string_view::npos;
            default:
                return applyOrder(m_op, compareBlankPadded(a, b));
        }
    }
};

class ValueCompareNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // makeBinary gives both operands the same type, so switching on the left is enough.
    bool logic(EvalCtx& c) const override {
        switch (m_a->type()) {
            case ValueType::Numeric:
                return order(m_a->num(c), m_b->num(c));
            case ValueType::Date:
                return order(m_a->date(c), m_b->date(c));
            case ValueType::Logical:
                return order(m_a->logic(c), m_b->logic(c));
            default:
                return false;
        }
    }

private:
    template <typename T>
    bool order(T a, T b) const {
        // Uses only operator<, which gives false < true for logicals and plain day-number order
        // for dates.
        return applyOrder(m_op, a < b ? -1 : (b < a ? 1 : 0));
    }
};

class AndNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // The right operand is evaluated only when the left is true.
    bool logic(EvalCtx& c) const override { return m_a->logic(c) && m_b->logic(c); }
};

class OrNode : public BinaryNode {
public:
    using BinaryNode::BinaryNode;
    // The right operand is evaluated only when the left is false.
    bool logic(EvalCtx& c) const override { return m_a->logic(c) || m_b->logic(c); }
};

const char* opName(BinOp op) {
    // Indexed by the BinOp value, so the entries must stay in the enum's order.
    static const char* const kNames[] = {
        "+", "-", "*", "/", "%", "^", "=", "==", "<>", "<", ">", "<=", ">=", "$", ".AND.", ".OR."};
    return kNames[static_cast<int>(op)];
}

[[noreturn]] void mismatch(BinOp op, const NodePtr& a, const NodePtr& b) {
    fail(ErrorCode::Type, std::string("operator ") + opName(op) + " cannot combine " + typeName(a->type()) +
                              " and " + typeName(b->type()));
}

// Chooses the node for + and -: numbers add, text concatenates or uses StrMinus, and dates combine
// with numbers or other dates; any other pair throws.
NodePtr makeAdditive(BinOp op, NodePtr a, NodePtr b) {
    ValueType ta = a->type(), tb = b->type();
    using VT = ValueType;
    if (ta == VT::Numeric && tb == VT::Numeric)
        return std::make_unique<ArithNode>(VT::Numeric, op, std::move(a), std::move(b));
    if (ta == VT::Character && tb == VT::Character) {
        // Character minus keeps its own node; plus goes into a flattened ConcatNode.
        if (op == BinOp::Sub)
            return std::make_unique<StrMinusNode>(VT::Character, op, std::move(a), std::move(b));
        auto cat = std::make_unique<ConcatNode>();
        cat->add(std::move(a));
        cat->add(std::move(b));
        return cat;
    }
    if (ta == VT::Date && tb == VT::Numeric)
        return std::make_unique<DateArithNode>(VT::Date, op, std::move(a), std::move(b));
    // number + date is accepted, but number - date is not and falls through to mismatch.
    if (op == BinOp::Add && ta == VT::Numeric && tb == VT::Date)
        return std::make_unique<DateArithNode>(VT::Date, op, std::move(a), std::move(b));
    // Subtracting dates is the only case here with a Numeric result.
    if (op == BinOp::Sub && ta == VT::Date && tb == VT::Date)
        return std::make_unique<DateArithNode>(VT::Numeric, op, std::move(a), std::move(b));
    mismatch(op, a, b);
}

}  // namespace

NodePtr makeLiteral(const Value& v) { return std::make_unique<LiteralNode>(v); }

// Maps the field's type letter to the node class that reads it; letters not listed are read as raw
// character bytes.
NodePtr makeField(const RecordLayout& layout, int index) {
    const FieldDef& f = layout.fields[static_cast<size_t>(index)];
    switch (f.type) {
        case 'N':
        case 'F':
        case 'I':
        case 'Y':
        case 'B':
            return std::make_unique<NumFieldNode>(ValueType::Numeric, f);
        case 'D':
        case 'T':
            return std::make_unique<DateFieldNode>(ValueType::Date, f);
        case 'L':
            return std::make_unique<LogicFieldNode>(ValueType::Logical, f);
        case 'M':
        case 'G':
        case 'P':
        case 'W':
            // Memo-like fields evaluate to the memo's text, read through the record's memo source.
            return std::make_unique<MemoFieldNode>(ValueType::Character, f);
        default:
            return std::make_unique<CharFieldNode>(ValueType::Character, f);
    }
}

NodePtr makeNegate(NodePtr operand) {
    if (operand->type() != ValueType::Numeric)
        fail(ErrorCode::Type,
             std::string("unary minus needs a Numeric operand, not ") + typeName(operand->type()));
    return std::make_unique<NegateNode>(std::move(operand));
}

NodePtr makeNot(NodePtr operand) {
    if (operand->type() != ValueType::Logical)
        fail(ErrorCode::Type, std::string(".NOT. needs a Logical operand, not ") + typeName(operand->type()));
    return std::make_unique<NotNode>(std::move(operand));
}

// Arithmetic, logical and $ operators check their own operand types; comparisons fall through to
// the shared check below.
NodePtr makeBinary(BinOp op, NodePtr a, NodePtr b) {
    using VT = ValueType;
    ValueType ta = a->type(), tb = b->type();
    switch (op) {
        case BinOp::Add:
        case BinOp::Sub:
            return makeAdditive(op, std::move(a), std::move(b));
        case BinOp::Mul:
        case BinOp::Div:
        case BinOp::Mod:
        case BinOp::Pow:
            if (ta != VT::Numeric || tb != VT::Numeric) mismatch(op, a, b);
            return std::make_unique<ArithNode>(VT::Numeric, op, std::move(a), std::move(b));
        case BinOp::And:
        case BinOp::Or:
            if (ta != VT::Logical || tb != VT::Logical) mismatch(op, a, b);
            if (op == BinOp::And)
                return std::make_unique<AndNode>(VT::Logical, op, std::move(a), std::move(b));
            return std::make_unique<OrNode>(VT::Logical, op, std::move(a), std::move(b));
        case BinOp::Contains:
            if (ta != VT::Character || tb != VT::Character) mismatch(op, a, b);
            return std::make_unique<StrCompareNode>(VT::Logical, op, std::move(a), std::move(b));
        default:
            break;
    }
    // A comparison needs two operands of the same non-Nil type.
    if (ta != tb || ta == VT::Nil) mismatch(op, a, b);
    if (ta == VT::Character)
        return std::make_unique<StrCompareNode>(VT::Logical, op, std::move(a), std::move(b));
    return std::make_unique<ValueCompareNode>(VT::Logical, op, std::move(a), std::move(b));
}

// Replaces a constant subtree by one literal; an existing literal is returned as it is, avoiding a
// needless copy.
NodePtr foldConstant(NodePtr node) {
    if (!node->isConstant() || dynamic_cast<LiteralNode*>(node.get())) return node;
    std::string buf;
    RecordRef none;
    // Constant nodes read neither the record nor the clock, so an empty record and a local buffer
    // are enough to evaluate them.
    EvalCtx ctx{none, buf};
    return makeLiteral(node->evalValue(ctx));
}

}  // namespace xbase
