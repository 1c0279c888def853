#pragma once
// The xBase expression subset used by index keys and record filters.

#include <memory>
#include <string>
#include <string_view>

#include "keys.hpp"
#include "record.hpp"
#include "value.hpp"

namespace xbase {

class ExprNode;  // internal

class Expression {
public:
    // Parses and binds field names (case-insensitive) against the layout.
    // Throws Error(Syntax) for text that does not parse and Error(Type) for an
    // expression whose types cannot match; the message quotes the expression.
    static std::unique_ptr<Expression> compile(std::string_view text, const RecordLayout& layout);
    ~Expression();

    const std::string& text() const { return m_text; }
    // The type of the result, known after compile().
    ValueType resultType() const;
    Value eval(const RecordRef& rec) const;
    // Logical result for FOR clauses and filters; Error(Type) when not logical.
    bool evalBool(const RecordRef& rec) const;
    // Appends the encoded key (keys.hpp rules) to out after clearing it.
    void evalKey(const RecordRef& rec, KeyType type, uint16_t keyLength, std::string& out) const;

private:
    Expression() = default;
    struct KeyPlan;
    std::string m_text;
    std::unique_ptr<ExprNode> m_root;
    std::unique_ptr<KeyPlan> m_keyPlan;  // null unless the key fast path applies
    friend class ExprParser;
};

}  // namespace xbase
