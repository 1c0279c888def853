#pragma once
// SQL over the company tables: every .dbf of a data directory becomes a
// SQLite virtual table of the same name, read and written live through the
// table engine (never a copy).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "guard.hpp"
#include "xbase/codepage.hpp"
#include "xbase/record.hpp"

struct sqlite3;

namespace sqlbridge {

struct Options {
    // Equality, range and prefix conditions on a column that leads an index
    // tag are answered through the tag. Off: every statement scans (tests).
    bool useIndexes = true;
    // Code page of tables whose header does not record one.
    xbase::CodePage codePage = xbase::CodePage::Cp850;
    // Index files that belong to a table besides its structural index, by
    // table name (upper case) → file names in the data directory.
    std::map<std::string, std::vector<std::string>> extraIndexes;
    // How long a writing statement waits for other stations' locks.
    int lockTimeoutMs = 10000;
};

class Bridge {
public:
    // Registers the module and the XBASE collation on db (not owned),
    // declares a table for every .dbf of dataDir and fences the connection
    // in: statements reach only those tables (see guard.hpp). Returns null
    // and sets error when the directory cannot be read.
    static std::unique_ptr<Bridge> attach(sqlite3* db, const std::string& dataDir, const Options& options,
                                          std::string* error = nullptr);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    sqlite3* db() const { return m_db; }
    const std::string& dataDir() const { return m_dir; }
    // Declares tables for .dbf files that appeared since the last call; cheap
    // when the directory has not changed. Call before preparing a statement.
    bool refresh(std::string* error = nullptr);
    std::vector<std::string> tableNames() const;

private:
    Bridge() = default;
    sqlite3* m_db = nullptr;
    std::string m_dir;
    std::map<std::string, std::string> m_tables;  // upper-case name → file
    long long m_dirStamp = -1;
    Guard m_guard;
};

// While it lives, a statement running on db asks goOn every `steps` virtual-machine steps (SQLite's
// progress handler) and stops with SQLITE_INTERRUPT when the answer is false: a long read (a sort or a
// grouping before the first row) can be cancelled. goOn must not use db. A null db watches nothing.
class ProgressWatch {
public:
    ProgressWatch(sqlite3* db, std::function<bool()> goOn, int steps = 20000);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // goOn answered false (or threw) at least once.
    bool stopped() const { return m_stopped; }

private:
    static int call(void* self);
    sqlite3* m_db;
    std::function<bool()> m_goOn;
    bool m_stopped = false;
};

// Registers only the XBASE collation: text compared as the tables do, with
// trailing blanks ignored and leading blanks kept.
int registerCollation(sqlite3* db);

// How the bridge declares a field as a SQL column: quoted name, type, and the
// XBASE collation for character fields.
std::string columnDeclaration(const xbase::FieldDef& field);

}  // namespace sqlbridge
