// xbase sql DATADIR "STATEMENT" [--param NAME=VALUE]...: rows as TSV.
#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "commands.hpp"
#include "sqlbridge/bridge.hpp"

namespace xbtool {

namespace {

// True for an optional minus followed by digits, at most 18 characters in all and with no leading
// zero, so the value fits stoll. "42" and "-7" bind as integers; "007", "-0" and "1.5" stay text.
bool looksInteger(const std::string& s) {
    size_t i = (s.size() > 1 && s[0] == '-') ? 1 : 0;
    if (i == s.size() || s.size() > 18) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return s.size() == 1 || s[s.size() > 1 && s[0] == '-' ? 1 : 0] != '0';
}

// SQL NULL prints as an empty cell, the same as empty text. The text is fetched before its byte
// count so that the count matches the returned text.
std::string cell(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return "";
    std::string s(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                  static_cast<size_t>(sqlite3_column_bytes(st, i)));
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

int cmdSql(const Args& args) {
    Options o = parseOptions(args, {"param"}, {"no-index"});
    if (o.positional.size() != 2)
        throw std::runtime_error("usage: xbase sql DATADIR \"STATEMENT\" [--param NAME=VALUE]...");
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
    // These guards close the database and finalize the statement on every exit, including throws.
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close(db); }
    } closer{db};
    sqlbridge::Options bo;
    bo.useIndexes = !o.has("no-index");
    std::string error;
    auto bridge = sqlbridge::Bridge::attach(db, o.positional[0], bo, &error);
    if (!bridge) throw std::runtime_error(error);

    sqlite3_stmt* st = nullptr;
    if (sqlbridge::prepareOne(db, o.positional[1], &st, &error) != SQLITE_OK) throw std::runtime_error(error);
    struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalizer{st};
    for (const std::string& p : o.all("param")) {
        size_t eq = p.find('=');
        if (eq == std::string::npos || eq == 0) throw std::runtime_error("--param needs NAME=VALUE");
        std::string name = p.substr(0, eq), value = p.substr(eq + 1);
        // Names without a :, @ or $ prefix get ':' added, so NAME=1 binds :NAME. Parameters never
        // bound stay NULL. SQLITE_TRANSIENT makes SQLite copy value, which is destroyed at the end
        // of each iteration.
        if (name[0] != ':' && name[0] != '@' && name[0] != '$') name = ":" + name;
        int idx = sqlite3_bind_parameter_index(st, name.c_str());
        if (idx == 0) throw std::runtime_error("the statement has no parameter " + name);
        if (looksInteger(value))
            sqlite3_bind_int64(st, idx, std::stoll(value));
        else
            sqlite3_bind_text(st, idx, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    int n = sqlite3_column_count(st);
    std::string line;
    for (int i = 0; i < n; ++i) line += (i ? "\t" : "") + std::string(sqlite3_column_name(st, i));
    if (n > 0) std::cout << line << "\n";
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        line.clear();
        for (int i = 0; i < n; ++i) line += (i ? "\t" : "") + cell(st, i);
        std::cout << line << "\n";
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlbridge::errorText(db));
    // Statements without result columns, such as UPDATE, print no header and report the number of
    // rows changed instead.
    if (n == 0) std::cout << sqlite3_changes(db) << " rows changed\n";
    return 0;
}

}  // namespace xbtool
