#include "expr.hpp"
#include "error.hpp"
namespace xbase {
class ExprNode {};
Expression::~Expression() = default;
std::unique_ptr<Expression> Expression::compile(std::string_view text, const RecordLayout&) { fail(ErrorCode::Syntax, std::string(text) + ": not built yet"); }
ValueType Expression::resultType() const { return ValueType::Nil; }
Value Expression::eval(const RecordRef&) const { return {}; }
bool Expression::evalBool(const RecordRef&) const { return false; }
void Expression::evalKey(const RecordRef&, KeyType, uint16_t, std::string&) const {}
}
