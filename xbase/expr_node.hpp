#pragma once
// Internal to the expression module: the compiled tree, evaluation context
// and the text helpers shared by operators, functions and the key fast path.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "record.hpp"
#include "value.hpp"

namespace xbase {

// Everything a node needs while evaluating. Character results are appended
// to `buf`; a node that needs temporary text appends it to `buf` as well and
// shrinks the buffer back to where it started, so the buffer works as a stack
// and evaluation allocates nothing once it has grown.
struct EvalCtx {
    const RecordRef& rec;
    std::string& buf;
};

// One piece of a character key that the key fast path writes straight from
// the record bytes: see ExprNode::appendKeyParts.
struct KeyPart {
    enum class Kind : uint8_t { Raw, Upper, Dtos, Str, Literal };
    Kind kind = Kind::Raw;
    uint32_t offset = 0;  // field bytes within the record
    uint16_t length = 0;
    int width = 0;  // output bytes for Str
    int dec = 0;
    std::string literal;
    size_t outputLength() const {
        switch (kind) {
            case Kind::Dtos:
                return 8;
            case Kind::Str:
                return static_cast<size_t>(width);
            case Kind::Literal:
                return literal.size();
            default:
                return length;
        }
    }
};

class ExprNode;
using NodePtr = std::unique_ptr<ExprNode>;

class ExprNode {
public:
    explicit ExprNode(ValueType type) : m_type(type) {}
    virtual ~ExprNode() = default;
    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;

    ValueType type() const { return m_type; }
    // Only the accessor matching type() is ever called.
    virtual double num(EvalCtx&) const { return 0.0; }
    virtual int32_t date(EvalCtx&) const { return 0; }
    virtual bool logic(EvalCtx&) const { return false; }
    virtual void str(EvalCtx&) const {}
    // True when the value does not depend on the record or the clock.
    virtual bool isConstant() const { return false; }
    // The field when this node is a plain field reference, else null.
    virtual const FieldDef* field() const { return nullptr; }

    // Describes this node as key parts when it is a character field, a
    // character literal, DTOS(date field), UPPER(character field),
    // STR(numeric field[, width[, dec]]) or a + chain of those.
    virtual bool appendKeyParts(std::vector<KeyPart>&) const { return false; }

    // Evaluates this node into a Value (allocates for character results).
    Value evalValue(EvalCtx& ctx) const;

private:
    ValueType m_type;
};

// Parses and binds an expression; throws Error with a detail message that
// does not repeat the text (Expression::compile adds it).
NodePtr parseExpression(std::string_view text, const RecordLayout& layout);

// Node factories used by the parser. They throw Error(Type) with a short
// detail message; the caller adds the expression text.
NodePtr makeLiteral(const Value& v);
NodePtr makeField(const RecordLayout& layout, int index);
NodePtr makeNegate(NodePtr operand);
NodePtr makeNot(NodePtr operand);
enum class BinOp { Add, Sub, Mul, Div, Mod, Pow, Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains, And, Or };
NodePtr makeBinary(BinOp op, NodePtr left, NodePtr right);
// Returns null when no function has this name (exact, or a unique prefix of at
// least four letters); throws Error(Syntax) for a wrong argument count.
NodePtr makeCall(std::string_view name, std::vector<NodePtr> args);
// Replaces a node whose inputs are all literals by the literal it yields.
NodePtr foldConstant(NodePtr node);

const char* typeName(ValueType t);

// Text helpers.
// STR(): right-aligned in `width` bytes with `dec` decimals, rounded half away
// from zero; all '*' when it does not fit. Writes exactly `width` bytes.
void formatStr(double value, int width, int dec, char* dest);
// "YYYYMMDD" or eight blanks.
void formatDtos(int32_t jdn, char* dest);
// "dd/mm/yyyy" or "  /  /    ".
void formatDtoc(int32_t jdn, char* dest);
// dd/mm/yyyy or dd/mm/yy (yy < 50 means 20yy); separators / . -; else 0.
int32_t parseDmy(std::string_view text);
double parseVal(std::string_view text);
// Rounds half away from zero to `dec` decimals (negative dec rounds tens...).
double roundHalfAway(double value, int dec);
inline char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace xbase
