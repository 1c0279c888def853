/*
 * Parses a single flat JSON object from text, and quotes strings for JSON output. A Parser holds
 * the text and a cursor m_p. object() drives the walk, calling skip, eat and literal to move the
 * cursor and value and string to read each field, so every helper starts where the previous one
 * stopped. Values can only be strings, numbers, true, false or null; a nested object or array
 * makes value fail. Any failure stops the parse at once, and error names the 1-based column the
 * cursor had reached, which may be inside the offending token.
 */
#include "json.hpp"

#include <cstdio>
#include <cstdlib>

namespace xbtool {

namespace {

class Parser {
public:
    explicit Parser(std::string_view t) : m_t(t) {}
    // Reads '{', then key/value pairs separated by commas, then '}' followed by nothing but
    // whitespace. "{}" is accepted. A trailing comma, as in {"a":1,}, loops back and fails as a
    // missing field name. Fields are appended in text order, and duplicate keys are all kept.
    bool object(JsonObject& out, std::string& error) {
        skip();
        if (!eat('{')) return bad(error, "expected '{'");
        skip();
        if (eat('}')) return end(error);
        for (;;) {
            skip();
            std::string key;
            if (!string(key)) return bad(error, "expected a field name in quotes");
            skip();
            if (!eat(':')) return bad(error, "expected ':'");
            skip();
            // A fresh JsonValue per field matters: value() leaves kind at its default Null for
            // null and leaves b at its default false for false.
            JsonValue v;
            if (!value(v)) return bad(error, "bad value for '" + key + "'");
            out.emplace_back(std::move(key), std::move(v));
            skip();
            if (eat(',')) continue;
            if (eat('}')) return end(error);
            return bad(error, "expected ',' or '}'");
        }
    }

private:
    bool end(std::string& error) {
        skip();
        // Whitespace after the closing brace is allowed; anything else is an error.
        return m_p == m_t.size() || bad(error, "text after the object");
    }
    // Always returns false, so callers can write return bad(...). Example: a failure with m_p at 0
    // reports column 1.
    bool bad(std::string& error, const std::string& what) {
        error = what + " at column " + std::to_string(m_p + 1);
        return false;
    }
    void skip() {
        while (m_p < m_t.size() &&
               (m_t[m_p] == ' ' || m_t[m_p] == '\t' || m_t[m_p] == '\r' || m_t[m_p] == '\n'))
            ++m_p;
    }
    bool eat(char c) {
        if (m_p < m_t.size() && m_t[m_p] == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool literal(std::string_view w) {
        // m_p never passes the end, so substr clamps the length instead of throwing; near the end
        // the shorter slice simply compares unequal.
        if (m_t.substr(m_p, w.size()) != w) return false;
        m_p += w.size();
        return true;
    }
    // Encodes a code point as UTF-8 in one to four bytes. Example: 0xE9 is under 0x800, so it
    // becomes 0xC0|3 = 0xC3 followed by 0x80|0x29 = 0xA9.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Reads exactly four hex digits of either case, most significant first, so "00e9" gives 0xE9.
    // With fewer than four characters left it fails without moving the cursor.
    bool hex4(unsigned& v) {
        if (m_p + 4 > m_t.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_t[m_p++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    bool string(std::string& out) {
        if (!eat('"')) return false;
        while (m_p < m_t.size()) {
            char c = m_t[m_p++];
            if (c == '"') return true;
            // Unescaped control characters are rejected as JSON requires; bytes from 0x80 up are
            // copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_p >= m_t.size()) return false;
            char e = m_t[m_p++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        unsigned lo;
                        if (!literal("\\u") || !hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    utf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        // The text ended before a closing quote.
        return false;
    }
    bool value(JsonValue& v) {
        if (m_p >= m_t.size()) return false;
        char c = m_t[m_p];
        if (c == '"') {
            v.kind = JsonValue::String;
            return string(v.s);
        }
        // Literals match by prefix only. In "trueX" this takes true and leaves X, which object()
        // then reports as expected ',' or '}'.
        if (literal("true")) {
            v.kind = JsonValue::Bool;
            v.b = true;
            return true;
        }
        if (literal("false")) {
            v.kind = JsonValue::Bool;
            return true;
        }
        if (literal("null")) return true;
        if (c == '-' || (c >= '0' && c <= '9')) {
            // strtod needs a terminated string, so up to 64 characters are copied. endp shows how
            // many characters strtod consumed, and exactly that many are skipped in the text.
            std::string num(m_t.substr(m_p, 64));
            char* endp = nullptr;
            v.n = std::strtod(num.c_str(), &endp);
            if (endp == num.c_str()) return false;
            m_p += static_cast<size_t>(endp - num.c_str());
            v.kind = JsonValue::Number;
            return true;
        }
        return false;
    }
    std::string_view m_t;
    size_t m_p = 0;
};

}  // namespace

bool parseJsonObject(std::string_view text, JsonObject& out, std::string& error) {
    out.clear();
    return Parser(text).object(out, error);
}

std::string jsonQuote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace xbtool
