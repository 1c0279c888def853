#pragma once
// The small part of JSON the table tool reads and writes: one object per
// line with string, number, boolean and null values.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xbtool {

struct JsonValue {
    enum Kind { Null, Bool, Number, String } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// Parses one object; returns false and sets error on bad input.
bool parseJsonObject(std::string_view text, JsonObject& out, std::string& error);
std::string jsonQuote(std::string_view utf8);

}  // namespace xbtool
