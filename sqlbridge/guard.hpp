#pragma once
// What a statement on a bridge connection may do: read and write the data
// directory's tables, nothing else. An authorizer refuses every statement
// that would open or write another file (ATTACH, VACUUM, a virtual table the
// bridge did not declare, tables, triggers and views of SQLite's own, which
// would live in files, extensions) or change how the connection works
// (pragmas other than the ones that only describe tables).

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlbridge {

class Guard {
public:
    // Installs the authorizer on db (not owned) and turns extension loading
    // off. The Guard must outlive the connection's statements.
    int install(sqlite3* db);
    // The bridge's own declarations of its tables pass while this is set.
    void setTrusted(bool on) { m_trusted = on; }
    bool trusted() const { return m_trusted; }

private:
    bool m_trusted = false;
};

// Prepares the one statement of sql. A text that goes on with a further
// statement after the first is refused (SQLITE_ERROR, *error says so):
// nothing of it would run unseen. Trailing blanks, semicolons and comments
// are fine.
int prepareOne(sqlite3* db, const std::string& sql, sqlite3_stmt** out, std::string* error);
// The connection's last error, saying plainly when the fence refused it
// (some statements, like VACUUM, are refused only when they run).
std::string errorText(sqlite3* db);

}  // namespace sqlbridge
