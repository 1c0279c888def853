#pragma once
// Values as the engine sees them: character data is kept as raw bytes in the
// table's code page; conversion to UTF-8 happens at the edges.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace xbase {

// A calendar date held as its Julian Day Number; 0 is the empty date.
struct Date {
    int32_t jdn = 0;

    bool empty() const { return jdn == 0; }
    static Date fromYmd(int year, int month, int day);
    void toYmd(int& year, int& month, int& day) const;
    // "YYYYMMDD", or eight blanks for the empty date.
    std::string dtos() const;
    // Parses "YYYYMMDD"; blanks or anything invalid give the empty date.
    static Date fromDtos(std::string_view text);
    // Parses ISO "YYYY-MM-DD"; returns false when the text is not a valid date.
    static bool fromIso(std::string_view text, Date& out);
    // "YYYY-MM-DD", or an empty string for the empty date.
    std::string iso() const;
    friend bool operator==(Date a, Date b) { return a.jdn == b.jdn; }
    friend auto operator<=>(Date a, Date b) { return a.jdn <=> b.jdn; }
};

// The value of a T (date-time) field: a Julian day and the milliseconds
// since midnight; day 0 is the empty value.
struct DateTime {
    int32_t jdn = 0;
    int32_t ms = 0;

    bool empty() const { return jdn == 0; }
    // Parses ISO "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS"
    // (a 'T' may stand for the blank); false when the text is not valid.
    static bool fromIso(std::string_view text, DateTime& out);
    // "YYYY-MM-DD HH:MM:SS" to the nearest second, or "" for the empty value.
    std::string iso() const;
};

enum class ValueType { Nil, Character, Numeric, Date, Logical };

class Value {
public:
    Value() = default;
    Value(std::string s) : m_v(std::move(s)) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(double d) : m_v(d) {}
    Value(int i) : m_v(static_cast<double>(i)) {}
    Value(int64_t i) : m_v(static_cast<double>(i)) {}
    Value(Date d) : m_v(d) {}
    Value(bool b) : m_v(b) {}

    ValueType type() const { return static_cast<ValueType>(m_v.index()); }
    bool isNil() const { return m_v.index() == 0; }
    const std::string& str() const { return std::get<std::string>(m_v); }
    std::string& str() { return std::get<std::string>(m_v); }
    double num() const { return std::get<double>(m_v); }
    Date date() const { return std::get<Date>(m_v); }
    bool logical() const { return std::get<bool>(m_v); }

private:
    std::variant<std::monostate, std::string, double, Date, bool> m_v;
};

}  // namespace xbase
