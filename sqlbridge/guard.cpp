#include "guard.hpp"

#include <sqlite3.h>

#include <cstring>
#include <initializer_list>

namespace sqlbridge {

namespace {

bool listed(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name && sqlite3_stricmp(name, n) == 0) return true;
    return false;
}

// Pragmas that only describe the connection's tables; the first ones take
// a table or index name, the others no argument.
bool harmlessPragma(const char* name, const char* argument) {
    if (listed(name, {"table_info", "table_xinfo", "table_list", "index_list", "index_info", "index_xinfo",
                      "foreign_key_list"}))
        return true;
    return !argument && listed(name, {"database_list", "collation_list", "function_list", "module_list",
                                      "pragma_list", "encoding", "compile_options", "data_version"});
}

int authorize(void* user, int action, const char* a3, const char* a4, const char*, const char*) {
    const auto* guard = static_cast<const Guard*>(user);
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            // a4 is the function's name; a3 is unused.
            return listed(a4, {"load_extension", "fts3_tokenizer"}) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_PRAGMA:  // a3: the pragma's name, a4: its argument
            return harmlessPragma(a3, a4) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_CREATE_VTABLE:
            return guard->trusted() && a4 && std::strcmp(a4, "xbase") == 0 ? SQLITE_OK : SQLITE_DENY;
        default:
            // ATTACH, DETACH, CREATE and DROP of tables, indexes, triggers and
            // views (temporary ones live in files too), ALTER, ANALYZE,
            // REINDEX, VACUUM's copy: nothing a report or a ticket needs.
            return SQLITE_DENY;
    }
}

bool onlyBlanksLeft(sqlite3* db, const char* tail) {
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &after) != SQLITE_OK) return false;
        if (next) {
            sqlite3_finalize(next);
            return false;
        }
        if (after == tail) break;
        tail = after;
    }
    return true;
}

}  // namespace

int Guard::install(sqlite3* db) {
    int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_set_authorizer(db, authorize, this);
    return rc;
}

std::string errorText(sqlite3* db) {
    std::string message = sqlite3_errmsg(db);
    if (sqlite3_errcode(db) != SQLITE_AUTH && message.find("not authorized") == std::string::npos &&
        message != "authorization denied")
        return message;
    return "refused: statements here only read and write the data directory's tables (" + message + ")";
}

int prepareOne(sqlite3* db, const std::string& sql, sqlite3_stmt** out, std::string* error) {
    *out = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, out, &tail);
    if (rc != SQLITE_OK) {
        if (error) *error = errorText(db);
        return rc;
    }
    if (!onlyBlanksLeft(db, tail)) {
        sqlite3_finalize(*out);
        *out = nullptr;
        if (error) *error = "only one statement at a time: the text goes on after the first statement";
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

}  // namespace sqlbridge
