/*
 * Attaches a directory of .DBF files to a SQLite connection. attach registers the XBASE collation,
 * the xbase virtual-table module and the guard, then calls refresh. refresh declares each new .DBF
 * as a temp virtual table named after its upper-cased file stem. It rescans only when the
 * directory's modification time changes, and never redeclares a known table. ProgressWatch
 * installs a progress handler for its lifetime that lets a callback stop the running statement.
 */
#include "bridge.hpp"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

#include "vtab.hpp"
#include "xbase/codepage.hpp"

namespace sqlbridge {

namespace {

size_t trimmedLength(const char* s, int n) {
    size_t len = static_cast<size_t>(n);
    while (len > 0 && s[len - 1] == ' ') --len;
    return len;
}

bool ascii(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

// Text as the tables order it: by the bytes of the code page, trailing
// blanks ignored, leading blanks significant.
int collateXbase(void*, int n1, const void* p1, int n2, const void* p2) {
    auto* a = static_cast<const char*>(p1);
    auto* b = static_cast<const char*>(p2);
    size_t la = trimmedLength(a, n1), lb = trimmedLength(b, n2);
    if (ascii(a, la) && ascii(b, lb)) {
        // "AB " and "AB" both trim to length 2 and compare equal. " A" and "A" differ, because the
        // leading blank is kept.
        int c = std::memcmp(a, b, std::min(la, lb));
        return c != 0 ? c : (la < lb ? -1 : la > lb ? 1 : 0);
    }
    // Non-ASCII text is converted from UTF-8 to CP850 bytes, so accented letters sort by their
    // code-page values.
    std::string ca = xbase::fromUtf8({a, la}, xbase::CodePage::Cp850);
    std::string cb = xbase::fromUtf8({b, lb}, xbase::CodePage::Cp850);
    int c = ca.compare(cb);
    // std::string compares characters as unsigned bytes. The result is folded to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

long long directoryStamp(const std::string& dir) {
    struct stat st {};
    // The stamp is the modification time in nanoseconds, or -2 when stat fails.
    if (stat(dir.c_str(), &st) != 0) return -2;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string quoteLiteral(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string quoteIdent(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

int registerCollation(sqlite3* db) {
    return sqlite3_create_collation_v2(db, "XBASE", SQLITE_UTF8, nullptr, collateXbase, nullptr);
}

std::unique_ptr<Bridge> Bridge::attach(sqlite3* db, const std::string& dataDir, const Options& options,
                                       std::string* error) {
    std::unique_ptr<Bridge> b(new Bridge());
    b->m_db = db;
    b->m_dir = dataDir;
    while (b->m_dir.size() > 1 && b->m_dir.back() == '/') b->m_dir.pop_back();
    // The three registrations run in order, and the first failure stops the chain. Its
    // sqlite3_errmsg is reported.
    if (registerCollation(db) != SQLITE_OK || registerModule(db, b->m_dir, options) != SQLITE_OK ||
        b->m_guard.install(db) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return nullptr;
    }
    // Tables are declared before attach returns, so the caller can query them at once.
    if (!b->refresh(error)) return nullptr;
    return b;
}

Bridge::~Bridge() = default;

bool Bridge::refresh(std::string* error) {
    long long stamp = directoryStamp(m_dir);
    // Adding or removing a file changes the directory's modification time, so an unchanged stamp
    // means no new files.
    if (stamp == m_dirStamp) return true;
    DIR* d = opendir(m_dir.c_str());
    if (!d) {
        if (error) *error = m_dir + ": cannot read the data directory: " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The suffix matches in any case, and a name that is only ".dbf" is skipped.
        if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".DBF") files.push_back(name);
    }
    closedir(d);
    bool ok = true;
    for (const std::string& file : files) {
        // "clientes.dbf" becomes table CLIENTES.
        std::string table = upper(file.substr(0, file.size() - 4));
        // A declared name is skipped. Two files that differ only in case map to one table, so only
        // one of them is declared.
        if (m_tables.count(table)) continue;
        // Quotes inside the name or path are doubled. A path containing ' is written with ''
        // inside the literal.
        std::string sql = "CREATE VIRTUAL TABLE temp." + quoteIdent(table) + " USING xbase(" +
                          quoteLiteral(m_dir + "/" + file) + ")";
        char* msg = nullptr;
        // The guard is trusted only for this one statement and reset straight after it, whatever
        // its result.
        m_guard.setTrusted(true);
        int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &msg);
        m_guard.setTrusted(false);
        if (rc != SQLITE_OK) {
            // A name SQLite already uses, or a file that vanished meanwhile.
            if (error && ok) *error = msg ? msg : "cannot declare table " + table;
            sqlite3_free(msg);
            continue;
        }
        // Only declared tables are recorded, so tableNames lists only those.
        m_tables[table] = file;
    }
    // The stamp is stored after the scan, so the next call with an unchanged directory returns at
    // once.
    m_dirStamp = stamp;
    return ok;
}

std::vector<std::string> Bridge::tableNames() const {
    std::vector<std::string> out;
    for (const auto& [name, file] : m_tables) out.push_back(name);
    return out;
}

ProgressWatch::ProgressWatch(sqlite3* db, std::function<bool()> goOn, int steps)
    : m_db(db), m_goOn(std::move(goOn)) {
    // A step count of zero or less becomes 1. `this` is the handler's user data, so the watch must
    // stay in place while statements run.
    if (m_db) sqlite3_progress_handler(m_db, steps > 0 ? steps : 1, &ProgressWatch::call, this);
}

ProgressWatch::~ProgressWatch() {
    // SQLite keeps one progress handler per connection. Clearing it here also removes any handler
    // that replaced this one.
    if (m_db) sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

// A SQLite callback: nothing may be thrown through it; a throwing goOn stops the statement.
int ProgressWatch::call(void* self) {
    auto* w = static_cast<ProgressWatch*>(self);
    // Once stopped, goOn is not called again. The nonzero return keeps interrupting the statement.
    if (!w->m_stopped) {
        try {
            w->m_stopped = !w->m_goOn();
        } catch (...) {
            w->m_stopped = true;
        }
    }
    return w->m_stopped ? 1 : 0;
}

}  // namespace sqlbridge
