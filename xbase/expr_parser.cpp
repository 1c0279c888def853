// Tokenizer and recursive-descent parser of the expression language.
// Precedence, lowest first: .OR.; .AND.; .NOT.; comparisons and $; + -;
// * / %; ^ **; unary + -; operands.

#include <charconv>
#include <functional>

#include "error.hpp"
#include "expr_node.hpp"

namespace xbase {

namespace {

// Turns expression text into a node tree for one record layout. The Lexer produces tokens on
// demand. The Parser keeps the current token plus one lookahead and has one method per precedence
// level. Each level gets its operands from the next tighter level and loops while its own operator
// follows, so every binary operator groups to the left; for example 2^3^2 is (2^3)^2 = 64. Every
// node it builds goes through build, which folds constant subtrees and adds the source position to
// any error. Field names are looked up in the layout while parsing, and all errors are raised
// through fail with 1-based positions.
enum class Tok {
    End,
    Number,
    String,
    DateLit,
    Logical,
    Ident,
    LParen,
    RParen,
    Comma,
    Arrow,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Pow,
    Eq,
    EqEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Dollar,
    Not,
    And,
    Or
};

// pos is the 0-based offset of the token's first character, and text views the source string.
// value is set only for Number, String, DateLit and the .T./.F. kind of Logical tokens.
struct Token {
    Tok kind = Tok::End;
    size_t pos = 0;
    std::string_view text;  // the token as written
    Value value;            // literals
};

// Only ASCII letters and underscore start an identifier, so bytes at or above 0x80 fall through to
// symbol and are rejected there.
bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

// Compares byte by byte through asciiUpper. Strings of different lengths are never equal.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

[[noreturn]] void syntaxError(size_t pos, const std::string& what) {
    // Positions are shown 1-based, so offset 0 is reported as position 1.
    fail(ErrorCode::Syntax, "syntax error at position " + std::to_string(pos + 1) + ": " + what);
}

// {^yyyy-mm-dd}: separators - / or .; returns 0 when invalid.
int32_t parseYmd(std::string_view s) {
    // Reads year, month and day groups, each of 1 to 4 digits, separated by '-', '/' or '.'. A
    // group with no digits, a missing separator or anything other than trailing spaces gives 0.
    int parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.')) return 0;
            ++i;
        }
        size_t start = i;
        while (i < s.size() && isDigit(s[i]) && i - start < 4) parts[p] = parts[p] * 10 + (s[i++] - '0');
        if (i == start) return 0;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (i != s.size()) return 0;
    // Reuse the day-first parser's validation.
    char dmy[16];
    // Rebuilds the date as day/month/year text so that parseDmy applies the same range and
    // calendar checks. Each part has at most 4 digits, so the 16-byte buffer is enough.
    auto r = std::to_chars(dmy, dmy + 5, parts[2]);
    *r.ptr++ = '/';
    r = std::to_chars(r.ptr, r.ptr + 5, parts[1]);
    *r.ptr++ = '/';
    // parseDmy treats a year of 1 or 2 digits as two-digit and adds a century, so a written year
    // below 100 would be shifted. Such years are rejected here instead.
    if (parts[0] < 100) return 0;
    r = std::to_chars(r.ptr, r.ptr + 5, parts[0]);
    return parseDmy(std::string_view(dmy, static_cast<size_t>(r.ptr - dmy)));
}

// m_pos only moves forward: by the whitespace skip in next and by make, which every
// token-producing path calls.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) {}
    Token next();

private:
    // Moves the cursor past the token and leaves value empty; callers fill it in for literals.
    Token make(Tok kind, size_t start, size_t end) {
        m_pos = end;
        return Token{kind, start, m_text.substr(start, end - start), {}};
    }
    Token dotWord(size_t start);
    Token number(size_t start);
    Token quoted(size_t start, char close);
    Token dateLiteral(size_t start);
    Token symbol(size_t start);

    std::string_view m_text;
    size_t m_pos = 0;
};

// Spaces, tabs, CR and LF separate tokens. At the end of the text every call returns an End token
// at the text's length.
Token Lexer::next() {
    while (m_pos < m_text.size() &&
           (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r' || m_text[m_pos] == '\n'))
        ++m_pos;
    size_t start = m_pos;
    if (start >= m_text.size()) return Token{Tok::End, start, {}, {}};
    char c = m_text[start];
    // Bare words such as AND, OR and NOT come out as Ident here; the parser decides whether they
    // are operators.
    if (isIdentStart(c)) {
        size_t end = start;
        while (end < m_text.size() && isIdentChar(m_text[end])) ++end;
        return make(Tok::Ident, start, end);
    }
    // A dot directly followed by a digit begins a number (".5"). Any other dot begins a dotted
    // word such as .AND.
    if (isDigit(c) || (c == '.' && start + 1 < m_text.size() && isDigit(m_text[start + 1])))
        return number(start);
    switch (c) {
        case '.':
            return dotWord(start);
        case '\'':
            return quoted(start, '\'');
        case '"':
            return quoted(start, '"');
        case '[':
            return quoted(start, ']');
        case '{':
            return dateLiteral(start);
        default:
            return symbol(start);
    }
}

// Takes the letters after the dot and needs a closing dot right after them. ".and." becomes And,
// ".y." becomes Logical true, and ".x." or ".." is an unknown operator. ".T" with no closing dot
// is an error at the first dot.
Token Lexer::dotWord(size_t start) {
    size_t end = start + 1;
    while (end < m_text.size() && isIdentStart(m_text[end])) ++end;
    if (end >= m_text.size() || m_text[end] != '.') syntaxError(start, "unexpected '.'");
    std::string_view word = m_text.substr(start + 1, end - start - 1);
    Token t = make(Tok::Logical, start, end + 1);
    if (equalsNoCase(word, "T") || equalsNoCase(word, "Y"))
        t.value = Value(true);
    else if (equalsNoCase(word, "F") || equalsNoCase(word, "N"))
        t.value = Value(false);
    else if (equalsNoCase(word, "AND"))
        t.kind = Tok::And;
    else if (equalsNoCase(word, "OR"))
        t.kind = Tok::Or;
    else if (equalsNoCase(word, "NOT"))
        t.kind = Tok::Not;
    else
        syntaxError(start, "unknown operator '" + std::string(t.text) + "'");
    return t;
}

// Digits, then a fraction only when the dot is followed by a digit. No sign or exponent is read.
// In "3.AND.", the "3" ends at the dot, and ".AND." is lexed next as an operator.
Token Lexer::number(size_t start) {
    size_t end = start;
    while (end < m_text.size() && isDigit(m_text[end])) ++end;
    if (end + 1 < m_text.size() && m_text[end] == '.' && isDigit(m_text[end + 1])) {
        ++end;
        while (end < m_text.size() && isDigit(m_text[end])) ++end;
    }
    Token t = make(Tok::Number, start, end);
    t.value = Value(parseVal(t.text));
    return t;
}

// No escapes: the string ends at the first closing delimiter, so a quote character can appear only
// inside the other kind of delimiter. [text] is a third string form, and empty strings are
// allowed.
Token Lexer::quoted(size_t start, char close) {
    size_t end = m_text.find(close, start + 1);
    if (end == std::string_view::npos) syntaxError(start, "unterminated string");
    Token t = make(Tok::String, start, end + 1);
    t.value = Value(std::string(m_text.substr(start + 1, end - start - 1)));
    return t;
}

// Reads up to the first '}' and skips leading spaces. A leading '^' means year-first text. A body
// made only of spaces and the separators / . - (for example "{}" or "{ / / }") is a blank date,
// stored as day number 0. Anything else is read day-first.
Token Lexer::dateLiteral(size_t start) {
    size_t end = m_text.find('}', start + 1);
    if (end == std::string_view::npos) syntaxError(start, "unterminated date literal");
    Token t = make(Tok::DateLit, start, end + 1);
    std::string_view body = m_text.substr(start + 1, end - start - 1);
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    int32_t jdn = 0;
    if (!body.empty() && body.front() == '^')
        jdn = parseYmd(body.substr(1));
    else if (body.find_first_not_of(" /.-") != std::string_view::npos)
        jdn = parseDmy(body);
    else
        body = {};
    // The blank case cleared body above, so 0 is an error only when real date text failed to
    // parse.
    if (jdn == 0 && !body.empty()) syntaxError(start, "invalid date literal " + std::string(t.text));
    t.value = Value(Date{jdn});
    return t;
}

Token Lexer::symbol(size_t start) {
    char c = m_text[start];
    // One character of lookahead picks the two-character operators; '\0' stands for the end of the
    // text. Not-equal has three spellings (#, != and <>), and power has two (^ and **).
    char n = start + 1 < m_text.size() ? m_text[start + 1] : '\0';
    switch (c) {
        case '(':
            return make(Tok::LParen, start, start + 1);
        case ')':
            return make(Tok::RParen, start, start + 1);
        case ',':
            return make(Tok::Comma, start, start + 1);
        case '+':
            return make(Tok::Plus, start, start + 1);
        case '-':
            return n == '>' ? make(Tok::Arrow, start, start + 2) : make(Tok::Minus, start, start + 1);
        case '*':
            return n == '*' ? make(Tok::Pow, start, start + 2) : make(Tok::Star, start, start + 1);
        case '/':
            return make(Tok::Slash, start, start + 1);
        case '%':
            return make(Tok::Percent, start, start + 1);
        case '^':
            return make(Tok::Pow, start, start + 1);
        case '$':
            return make(Tok::Dollar, start, start + 1);
        case '#':
            return make(Tok::Ne, start, start + 1);
        case '=':
            return n == '=' ? make(Tok::EqEq, start, start + 2) : make(Tok::Eq, start, start + 1);
        case '!':
            return n == '=' ? make(Tok::Ne, start, start + 2) : make(Tok::Not, start, start + 1);
        case '<':
            if (n == '>') return make(Tok::Ne, start, start + 2);
            return n == '=' ? make(Tok::Le, start, start + 2) : make(Tok::Lt, start, start + 1);
        case '>':
            return n == '=' ? make(Tok::Ge, start, start + 2) : make(Tok::Gt, start, start + 1);
        default:
            break;
    }
    syntaxError(start, "unexpected character '" + std::string(1, c) + "'");
}

// m_tok is the token being parsed. m_ahead is the one after it, used only to decide whether a bare
// word NOT is an operator.
class Parser {
public:
    // Lexes the first two tokens at once, so a lexical error near the start is thrown while
    // constructing.
    Parser(std::string_view text, const RecordLayout& layout) : m_lexer(text), m_layout(layout) {
        m_tok = m_lexer.next();
        m_ahead = m_lexer.next();
    }
    NodePtr parseAll();

private:
    // After End is reached, m_ahead stays End and the lexer is not called again.
    void advance() {
        m_tok = m_ahead;
        if (m_tok.kind != Tok::End) m_ahead = m_lexer.next();
    }
    bool isWord(const Token& t, std::string_view w) const {
        return t.kind == Tok::Ident && equalsNoCase(t.text, w);
    }
    bool startsOperand(const Token& t) const;
    [[noreturn]] void unexpected(const Token& t, const char* wanted) const;
    NodePtr binary(BinOp op, size_t pos, NodePtr a, NodePtr b);
    NodePtr build(size_t pos, const std::function<NodePtr()>& make);

    NodePtr parseOr();
    NodePtr parseAnd();
    NodePtr parseNot();
    NodePtr parseRelation();
    NodePtr parseAdditive();
    NodePtr parseMultiplicative();
    NodePtr parsePower();
    NodePtr parseUnary();
    NodePtr parsePrimary();
    NodePtr parseName();
    NodePtr parseCall(const Token& name);

    Lexer m_lexer;
    const RecordLayout& m_layout;
    Token m_tok;
    Token m_ahead;
};

// Lists the tokens that can begin an operand. A bare NOT counts as an operator only when one of
// these follows it; otherwise it is read as a field name.
bool Parser::startsOperand(const Token& t) const {
    switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::DateLit:
        case Tok::Logical:
        case Tok::Ident:
        case Tok::LParen:
        case Tok::Not:
        case Tok::Minus:
        case Tok::Plus:
            return true;
        default:
            return false;
    }
}

// End has no text, so it gets its own wording.
void Parser::unexpected(const Token& t, const char* wanted) const {
    if (t.kind == Tok::End)
        syntaxError(t.pos, std::string("unexpected end of expression, expected ") + wanted);
    syntaxError(t.pos, "unexpected '" + std::string(t.text) + "', expected " + wanted);
}

// Runs the node factory and folds the result if it is constant. Any Error from either step is
// raised again with the same code and " (at position N)" added.
NodePtr Parser::build(size_t pos, const std::function<NodePtr()>& make) {
    try {
        return foldConstant(make());
    } catch (const Error& e) {
        fail(e.code(), std::string(e.what()) + " (at position " + std::to_string(pos + 1) + ")");
    }
}

NodePtr Parser::binary(BinOp op, size_t pos, NodePtr a, NodePtr b) {
    // The lambda captures a and b by reference and moves them into makeBinary.
    return build(pos, [&] { return makeBinary(op, std::move(a), std::move(b)); });
}

// Empty or whitespace-only input is reported at position 1. A token left over after a complete
// expression (for example "A B") is an error rather than being ignored.
NodePtr Parser::parseAll() {
    if (m_tok.kind == Tok::End) syntaxError(0, "empty expression");
    NodePtr root = parseOr();
    if (m_tok.kind != Tok::End) unexpected(m_tok, "an operator or the end of the expression");
    return root;
}

NodePtr Parser::parseOr() {
    NodePtr left = parseAnd();
    // The word OR is recognised only where an operator is expected, that is, after a complete
    // operand.
    while (m_tok.kind == Tok::Or || isWord(m_tok, "OR")) {
        size_t pos = m_tok.pos;
        advance();
        left = binary(BinOp::Or, pos, std::move(left), parseAnd());
    }
    return left;
}

NodePtr Parser::parseAnd() {
    NodePtr left = parseNot();
    while (m_tok.kind == Tok::And || isWord(m_tok, "AND")) {
        size_t pos = m_tok.pos;
        advance();
        left = binary(BinOp::And, pos, std::move(left), parseNot());
    }
    return left;
}

// NOT binds looser than comparisons, so ".NOT. A = B" is NOT (A = B). It recurses to allow
// repeated NOT. When a bare NOT is not followed by an operand, parseRelation reads it as a field.
NodePtr Parser::parseNot() {
    bool bareNot = isWord(m_tok, "NOT") && startsOperand(m_ahead);
    if (m_tok.kind != Tok::Not && !bareNot) return parseRelation();
    size_t pos = m_tok.pos;
    advance();
    NodePtr operand = parseNot();
    return build(pos, [&] { return makeNot(std::move(operand)); });
}

// Comparisons also group left: A < B < C is (A < B) < C. Whether the operand types fit is left to
// makeBinary.
NodePtr Parser::parseRelation() {
    NodePtr left = parseAdditive();
    for (;;) {
        BinOp op;
        switch (m_tok.kind) {
            case Tok::Eq:
                op = BinOp::Eq;
                break;
            case Tok::EqEq:
                op = BinOp::ExactEq;
                break;
            case Tok::Ne:
                op = BinOp::Ne;
                break;
            case Tok::Lt:
                op = BinOp::Lt;
                break;
            case Tok::Gt:
                op = BinOp::Gt;
                break;
            case Tok::Le:
                op = BinOp::Le;
                break;
            case Tok::Ge:
                op = BinOp::Ge;
                break;
            case Tok::Dollar:
                op = BinOp::Contains;
                break;
            default:
                return left;
        }
        size_t pos = m_tok.pos;
        advance();
        left = binary(op, pos, std::move(left), parseAdditive());
    }
}

NodePtr Parser::parseAdditive() {
    NodePtr left = parseMultiplicative();
    while (m_tok.kind == Tok::Plus || m_tok.kind == Tok::Minus) {
        BinOp op = m_tok.kind == Tok::Plus ? BinOp::Add : BinOp::Sub;
        size_t pos = m_tok.pos;
        advance();
        left = binary(op, pos, std::move(left), parseMultiplicative());
    }
    return left;
}

NodePtr Parser::parseMultiplicative() {
    NodePtr left = parsePower();
    while (m_tok.kind == Tok::Star || m_tok.kind == Tok::Slash || m_tok.kind == Tok::Percent) {
        BinOp op =
            m_tok.kind == Tok::Star ? BinOp::Mul : (m_tok.kind == Tok::Slash ? BinOp::Div : BinOp::Mod);
        size_t pos = m_tok.pos;
        advance();
        left = binary(op, pos, std::move(left), parsePower());
    }
    return left;
}

// Operands come from parseUnary, so a sign binds tighter than power: -2^2 is (-2)^2 = 4.
NodePtr Parser::parsePower() {
    NodePtr left = parseUnary();
    while (m_tok.kind == Tok::Pow) {
        size_t pos = m_tok.pos;
        advance();
        left = binary(BinOp::Pow, pos, std::move(left), parseUnary());
    }
    return left;
}

NodePtr Parser::parseUnary() {
    // The token is copied because advance overwrites m_tok, and the lambda below still needs its
    // kind. NOT is also accepted here, so it can follow a tighter operator, as in "A = .NOT. B".
    Token t = m_tok;
    if (isWord(t, "NOT") && startsOperand(m_ahead)) t.kind = Tok::Not;
    if (t.kind == Tok::Minus || t.kind == Tok::Plus || t.kind == Tok::Not) {
        advance();
        NodePtr operand = parseUnary();
        return build(t.pos, [&]() -> NodePtr {
            if (t.kind == Tok::Not) return makeNot(std::move(operand));
            if (t.kind == Tok::Minus) return makeNegate(std::move(operand));
            // Unary plus builds no node. It returns the operand unchanged once it is shown to be
            // Numeric.
            if (operand->type() != ValueType::Numeric)
                fail(ErrorCode::Type,
                     std::string("unary plus needs a Numeric operand, not ") + typeName(operand->type()));
            return std::move(operand);
        });
    }
    return parsePrimary();
}

NodePtr Parser::parsePrimary() {
    Token t = m_tok;
    switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::DateLit:
        case Tok::Logical:
            // Literal tokens already carry their parsed Value.
            advance();
            return makeLiteral(t.value);
        case Tok::LParen: {
            advance();
            // A parenthesised part starts again at the lowest level, and the closing ')' is
            // required.
            NodePtr inner = parseOr();
            if (m_tok.kind != Tok::RParen) unexpected(m_tok, "')'");
            advance();
            return inner;
        }
        case Tok::Ident:
            return parseName();
        default:
            unexpected(t, "a value");
    }
}

// A name followed by '(' is a function call. With '->', the word before the arrow is dropped and
// the word after it is the field. The field is found through the layout, and a negative index
// means no such field.
NodePtr Parser::parseName() {
    Token name = m_tok;
    advance();
    if (m_tok.kind == Tok::LParen) return parseCall(name);
    if (m_tok.kind == Tok::Arrow) {  // ALIAS->FIELD: the alias is ignored
        advance();
        if (m_tok.kind != Tok::Ident) unexpected(m_tok, "a field name after '->'");
        name = m_tok;
        advance();
    }
    int index = m_layout.find(name.text);
    if (index < 0)
        fail(ErrorCode::NotFound, "unknown field " + std::string(name.text) + " (at position " +
                                      std::to_string(name.pos + 1) + ")");
    return makeField(m_layout, index);
}

// Arguments are full expressions separated by commas. "F()" gives no arguments, while "F(A,)"
// fails because parseOr meets ')' where a value is expected.
NodePtr Parser::parseCall(const Token& name) {
    advance();  // '('
    std::vector<NodePtr> args;
    if (m_tok.kind != Tok::RParen) {
        for (;;) {
            args.push_back(parseOr());
            if (m_tok.kind == Tok::RParen) break;
            if (m_tok.kind != Tok::Comma) unexpected(m_tok, "',' or ')'");
            advance();
        }
    }
    // The current token is ')' here: either the first token inside was ')' or the loop ended on
    // one.
    advance();  // ')'
    return build(name.pos, [&] {
        NodePtr call = makeCall(name.text, std::move(args));
        // makeCall gives null for a name it does not know; other errors it raises get their
        // position from build.
        if (!call) fail(ErrorCode::Syntax, "unknown function " + std::string(name.text) + "()");
        return call;
    });
}

}  // namespace

// Lexing and parsing happen in a single pass; the first error throws and no partial tree is
// returned.
NodePtr parseExpression(std::string_view text, const RecordLayout& layout) {
    Parser parser(text, layout);
    return parser.parseAll();
}

}  // namespace xbase
