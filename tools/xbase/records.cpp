// dump and append: records as JSON lines or TSV.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "commands.hpp"
#include "json.hpp"
#include "xbase/codepage.hpp"
#include "xbase/error.hpp"
#include "xbase/table.hpp"

namespace xbtool {

using namespace xbase;

namespace {

// Formats v through formatNumber at width 40, then trims it for JSON. Leading spaces are dropped,
// and only when there is a decimal point are trailing zeros removed and then the point itself.
// Examples: "12.500" gives 12.5, "3.000" gives 3, "100" stays 100, and "-0.00" becomes "-0" and
// then 0. A value that formatNumber rejects prints as null.
std::string numberText(double v, int decimals) {
    std::string s;
    if (!formatNumber(v, 40, decimals, s)) return "null";
    s.erase(0, s.find_first_not_of(' '));
    // JSON numbers: drop a trailing ".000" the same way the reference dumps do
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// Renders field i of the current record as a JSON value. Only C fields lose trailing spaces; other
// character-valued fields keep them. Text is converted from the table's code page to UTF-8 before
// quoting. B and Y fields print with four decimals and the others with their declared decimals.
// Empty dates and unhandled value types print as null.
std::string fieldJson(Table& t, int i) {
    const FieldDef& f = t.fields()[i];
    Value v = t.get(i);
    switch (v.type()) {
        case ValueType::Character: {
            std::string s = v.str();
            if (f.type == 'C') s.erase(s.find_last_not_of(' ') + 1);
            return jsonQuote(toUtf8(s, t.codePage()));
        }
        case ValueType::Numeric:
            return numberText(v.num(), f.type == 'B' || f.type == 'Y' ? 4 : f.decimals);
        case ValueType::Date:
            return v.date().empty() ? "null" : jsonQuote(v.date().iso());
        case ValueType::Logical:
            return v.logical() ? "true" : "false";
        default:
            return "null";
    }
}

// Uses the table's own text form, with tab, newline and carriage return turned into spaces so each
// record stays on one line with its columns in place.
std::string fieldTsv(Table& t, int i) {
    std::string s = t.getText(i);
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

// Converts one JSON value to a Value for field f, throwing with where and the field name on a kind
// mismatch. JSON null gives an empty Value for any field type. T fields take the same YYYY-MM-DD
// dates as D fields. The lambda is typed to return Value only so it fits in return statements; it
// always throws.
Value toValue(const FieldDef& f, const JsonValue& j, CodePage cp, const std::string& where) {
    auto wrong = [&](const char* want) -> Value {
        throw std::runtime_error(where + ": field " + f.name + " needs " + want);
    };
    if (j.kind == JsonValue::Null) return Value();
    switch (f.type) {
        case 'C':
        case 'M':
        case 'G':
            if (j.kind != JsonValue::String) return wrong("text");
            return Value(fromUtf8(j.s, cp));
        case 'N':
        case 'F':
        case 'I':
        case 'Y':
        case 'B':
            if (j.kind != JsonValue::Number) return wrong("a number");
            return Value(j.n);
        case 'D':
        case 'T': {
            Date d;
            if (j.kind != JsonValue::String || !Date::fromIso(j.s, d)) return wrong("a date YYYY-MM-DD");
            return Value(d);
        }
        case 'L':
            if (j.kind != JsonValue::Bool) return wrong("true or false");
            return Value(j.b);
        default:
            return wrong("a supported type");
    }
}

}  // namespace

// Opens the table read-only with the given bags and applies --deleted, --filter and --order only
// when they are set. It then walks from goTop with skip(1), printing one line per record. In JSON
// each line has _recno and _deleted before the fields in table order. In TSV the same columns sit
// under a header row, with deleted shown as 1 or 0.
int cmdDump(const Args& args) {
    Options o = parseOptions(args, {"order", "index", "filter", "format"}, {"deleted"});
    if (o.positional.empty()) throw std::runtime_error("missing table");
    OpenOptions oo;
    oo.mode = OpenMode::ReadOnly;
    oo.indexes = o.all("index");
    auto t = Table::open(o.positional[0], oo);
    std::string format = o.get("format", "jsonl");
    if (format != "jsonl" && format != "tsv") throw std::runtime_error("--format must be jsonl or tsv");
    t->setShowDeleted(o.has("deleted"));
    if (!o.get("filter").empty()) t->setFilter(o.get("filter"));
    if (!o.get("order").empty()) t->setOrder(o.get("order"));
    const auto& fields = t->fields();
    std::string out;
    if (format == "tsv") {
        out = "_recno\t_deleted";
        for (const FieldDef& f : fields) out += "\t" + f.name;
        std::cout << out << "\n";
    }
    for (bool ok = t->goTop(); ok; ok = t->skip(1)) {
        if (format == "jsonl") {
            out = "{\"_recno\": " + std::to_string(t->recno()) +
                  ", \"_deleted\": " + (t->deleted() ? "true" : "false");
            for (size_t i = 0; i < fields.size(); ++i)
                out += ", " + jsonQuote(fields[i].name) + ": " + fieldJson(*t, static_cast<int>(i));
            out += "}";
        } else {
            out = std::to_string(t->recno()) + "\t" + (t->deleted() ? "1" : "0");
            for (size_t i = 0; i < fields.size(); ++i) out += "\t" + fieldTsv(*t, static_cast<int>(i));
        }
        std::cout << out << "\n";
    }
    return 0;
}

// Appends records from a JSON-lines file in three passes, on a table opened exclusively or, with
// --shared, in shared mode.
int cmdAppend(const Args& args) {
    Options o = parseOptions(args, {"index"}, {"shared", "durable"});
    if (o.positional.size() < 2) throw std::runtime_error("usage: xbase append T.dbf FILE.jsonl");
    std::string input = o.positional[1];
    std::ifstream in(input);
    if (!in) throw std::runtime_error(input + ": cannot open");

    OpenOptions oo;
    oo.mode = o.has("shared") ? OpenMode::Shared : OpenMode::Exclusive;
    oo.indexes = o.all("index");
    oo.durable = o.has("durable");
    auto t = Table::open(o.positional[0], oo);

    // Every line is parsed and checked before the first record is written.
    std::vector<std::vector<std::pair<int, Value>>> rows;
    std::string line;
    // Blank lines are skipped but still counted, so where names the real line. A field named twice
    // in one object is put twice, in order.
    for (size_t lineNo = 1; std::getline(in, line); ++lineNo) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string where = input + ":" + std::to_string(lineNo);
        JsonObject obj;
        std::string error;
        if (!parseJsonObject(line, obj, error)) throw std::runtime_error(where + ": " + error);
        std::vector<std::pair<int, Value>> row;
        for (auto& [name, jv] : obj) {
            int i = t->layout().find(name);
            if (i < 0) throw std::runtime_error(where + ": unknown field " + name);
            row.emplace_back(i, toValue(t->fields()[i], jv, t->codePage(), where));
        }
        rows.push_back(std::move(row));
    }
    // Values too wide for their fields are found before anything is written.
    size_t lineNo = 0;
    // In this trial pass each row is appended, filled and cancelled, so a value the table rejects
    // stops the run before any record is posted. Numbers here count records, not lines, so they
    // differ from line numbers when blank lines were skipped.
    for (auto& row : rows) {
        ++lineNo;
        try {
            t->append();
            for (auto& [i, v] : row) t->put(i, v);
            t->cancel();
        } catch (const Error& e) {
            t->cancel();
            throw std::runtime_error(input + ": record " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    lineNo = 0;
    for (auto& row : rows) {
        ++lineNo;
        try {
            t->append();
            for (auto& [i, v] : row) t->put(i, v);
            t->post();
            // In shared mode, locks are released after each posted record.
            if (oo.mode == OpenMode::Shared) t->unlockAll();
        } catch (const Error& e) {
            t->cancel();
            throw std::runtime_error(input + ": record " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    // Commits once, after every record has been posted.
    t->commit();
    return 0;
}

}  // namespace xbtool
