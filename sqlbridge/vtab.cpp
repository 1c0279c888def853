// The "xbase" virtual-table module. No C++ exception leaves a callback: each
// one catches and turns the message into the statement's error text.
//
// idxNum bits (xBestIndex → xFilter):
//   0..7   plan number + 1 (0: scan the records in file order)
//   8      argv holds an equality value for the plan's leading column
//   9      argv holds a lower bound
//   10     argv holds an upper bound
//   11     argv holds an equality value for column idxNum >> 16, answered
//          by an index of that column built in memory (no tag covers it)
#include "vtab.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "keyplan.hpp"
#include "readers.hpp"
#include "rows.hpp"
#include "xbase/error.hpp"
#include "xbase/table.hpp"

namespace sqlbridge {

namespace {

constexpr int kEqual = 1 << 8, kLower = 1 << 9, kUpper = 1 << 10, kBuilt = 1 << 11;
// Tables up to this size may be indexed in memory for a statement.
constexpr double kBuiltIndexBytes = 4 << 20;

struct ModuleContext {
    std::string dir;
    Options options;
    ReadHolds holds;
};

struct VTable : sqlite3_vtab {
    ModuleContext* ctx = nullptr;
    std::string path;
    std::string name;
    xbase::RecordLayout layout;
    std::vector<TagPlan> plans;
    std::vector<std::string> indexFiles;
    std::string broken;  // why the table cannot be read; empty when fine
    std::unique_ptr<xbase::Table> writer;
    std::unique_ptr<ReaderPool> readers;
};

// One statement's reading of a table. SQLite calls xFilter on the same
// cursor once per row of the outer table of a join: the table, its order
// and the records already read stay with the cursor until the statement
// ends.
struct Cursor : sqlite3_vtab_cursor {
    std::unique_ptr<xbase::Table> table;
    RecordCache records;
    int order = -2;                       // plan whose tag is the table's order; -1 none; -2 unknown
    xbase::IndexBag* orderBag = nullptr;  // the bag holding that tag
    ReadHolds::Hold hold;
    bool natural = true;
    bool eof = true;
    const uint8_t* rec = nullptr;  // the current record's bytes
    uint32_t recno = 0;
    uint32_t pos = 0;    // natural scans: the last record looked at
    uint32_t limit = 0;  // natural scans: records when the statement began
    // Index scans take record numbers from the tag in batches, each under one
    // read lock, so other stations' index writes wait at most one batch.
    std::vector<uint32_t> batch;
    size_t next = 0;
    bool tagDone = false;
    ColumnIndex built;
};

VTable* vtabOf(sqlite3_vtab* v) { return static_cast<VTable*>(v); }
Cursor* cursorOf(sqlite3_vtab_cursor* c) { return static_cast<Cursor*>(c); }

int setError(sqlite3_vtab* v, const std::string& message, int code = SQLITE_ERROR) {
    sqlite3_free(v->zErrMsg);
    v->zErrMsg = sqlite3_mprintf("%s", message.c_str());
    return code;
}

int errorCode(const xbase::Error& e) {
    switch (e.code()) {
        case xbase::ErrorCode::Lock:
        case xbase::ErrorCode::AppendLock:
        case xbase::ErrorCode::Access:
            return SQLITE_BUSY;
        case xbase::ErrorCode::Corrupt:
            return SQLITE_CORRUPT;
        case xbase::ErrorCode::DataWidth:
        case xbase::ErrorCode::Type:
            return SQLITE_CONSTRAINT;
        default:
            return SQLITE_ERROR;
    }
}

// Runs body; any exception becomes the virtual table's error message.
template <typename F>
int guarded(sqlite3_vtab* v, F&& body) {
    try {
        return body();
    } catch (const xbase::Error& e) {
        return setError(v, e.what(), errorCode(e));
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        return setError(v, e.what());
    } catch (...) {
        return setError(v, "unexpected failure");
    }
}

std::string dequote(const char* arg) {
    std::string s = arg ? arg : "";
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) {
        char q = s.front();
        std::string out;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            out += s[i];
            if (s[i] == q && i + 2 < s.size() && s[i + 1] == q) ++i;
        }
        return out;
    }
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::unique_ptr<xbase::Table> openTable(VTable* vt, xbase::OpenMode mode) {
    xbase::OpenOptions o;
    o.mode = mode;
    o.indexes = vt->indexFiles;
    o.codePage = vt->ctx->options.codePage;
    auto t = xbase::Table::open(vt->path, o);
    t->setShowDeleted(false);
    return t;
}

const char* columnType(const xbase::FieldDef& f) {
    switch (f.type) {
        case 'C':
            return "TEXT COLLATE XBASE";
        case 'N':
        case 'F':
            return f.decimals == 0 ? "INTEGER" : "REAL";
        case 'I':
        case 'L':
            return "INTEGER";
        case 'Y':
        case 'B':
            return "REAL";
        default:
            return "TEXT";
    }
}

std::string quoteIdent(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void describe(VTable* vt) {
    std::unique_ptr<xbase::Table> t;
    try {
        t = openTable(vt, xbase::OpenMode::ReadOnly);
    } catch (const xbase::Error& e) {
        // The records may still be readable when only an index is damaged;
        // statements then report the damage when they run.
        vt->broken = e.what();
        xbase::OpenOptions o;
        o.mode = xbase::OpenMode::ReadOnly;
        o.openStructural = false;
        t = xbase::Table::open(vt->path, o);
    }
    vt->layout = t->layout();
    if (!vt->broken.empty()) return;
    vt->readers = std::make_unique<ReaderPool>([vt] { return openTable(vt, xbase::OpenMode::ReadOnly); });
    for (xbase::IndexBag* bag : t->bags())
        for (xbase::Tag* tag : bag->tags())
            if (auto plan = planForTag(tag->info(), vt->layout)) {
                plan->bag = bag->path();
                vt->plans.push_back(*plan);
            }
    vt->readers->give(std::move(t));
}

int xConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* ctx = static_cast<ModuleContext*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("xbase: the table file is missing");
        return SQLITE_ERROR;
    }
    auto vt = std::make_unique<VTable>();
    vt->ctx = ctx;
    vt->path = dequote(argv[3]);
    vt->name = upper(argv[2]);
    // Only the data directory's own tables.
    if (vt->path.rfind(ctx->dir + "/", 0) != 0 ||
        vt->path.find('/', ctx->dir.size() + 1) != std::string::npos) {
        *err = sqlite3_mprintf("xbase: %s is not a table of the data directory", vt->path.c_str());
        return SQLITE_ERROR;
    }
    auto extra = ctx->options.extraIndexes.find(vt->name);
    if (extra != ctx->options.extraIndexes.end())
        for (const std::string& f : extra->second) {
            auto found = xbase::findFileNoCase(ctx->dir + "/" + f);
            if (found) vt->indexFiles.push_back(*found);
        }
    std::string schema;
    try {
        describe(vt.get());
        schema = "CREATE TABLE x(";
        for (size_t i = 0; i < vt->layout.fields.size(); ++i) {
            if (i) schema += ", ";
            schema += columnDeclaration(vt->layout.fields[i]);
        }
        schema += ")";
    } catch (const std::exception& e) {
        vt->broken = e.what();
        schema = "CREATE TABLE x(unreadable TEXT)";
    }
    int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("xbase: %s: %s", vt->path.c_str(), sqlite3_errmsg(db));
        return rc;
    }
    sqlite3_vtab_config(db, SQLITE_VTAB_CONSTRAINT_SUPPORT, 1);
    *out = vt.release();
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* v) {
    delete vtabOf(v);
    return SQLITE_OK;
}

uint64_t estimateRows(VTable* vt) {
    struct stat st {};
    if (stat(vt->path.c_str(), &st) != 0 || vt->layout.recordLength == 0) return 1000;
    return std::max<uint64_t>(1, static_cast<uint64_t>(st.st_size) / vt->layout.recordLength);
}

bool orderMatches(const sqlite3_index_info* info, const TagPlan& plan) {
    if (info->nOrderBy < 1 || info->nOrderBy > static_cast<int>(plan.segments.size())) return false;
    for (int i = 0; i < info->nOrderBy; ++i)
        if (info->aOrderBy[i].desc || info->aOrderBy[i].iColumn != plan.segments[i].column) return false;
    return true;
}

// A way to answer the statement's conditions on one table: the plan number
// (-1 for a scan in file order), the constraints it takes and its estimates.
struct Choice {
    int plan = -1, eq = -1, lo = -1, hi = -1;
    bool order = false;
    double cost = 0, rows = 0;
};

// Estimates in SQLite's units, where reading one row in file order costs
// 1. Without statistics the row counts follow SQLite's own guesses for a
// plain index: a whole-key equality finds a row, a leading-column equality
// the square root of the table, both range bounds 1/64 of it, one bound 1/4.
// Rows fetched through a tag cost a little more than rows in file order.
void estimate(Choice& c, double n, bool wholeKey) {
    constexpr double kPerIndexedRow = 1.5, kSeek = 1.0;
    if (c.eq >= 0)
        c.rows = wholeKey ? 1 : std::max(1.0, std::sqrt(n));
    else if (c.lo >= 0 && c.hi >= 0)
        c.rows = std::max(1.0, n / 64);
    else if (c.lo >= 0 || c.hi >= 0)
        c.rows = std::max(1.0, n / 4);
    else
        c.rows = n;
    c.cost = kSeek * std::log2(n + 2) + c.rows * kPerIndexedRow;
}

// The constraints of info that plan p's leading column can take.
Choice candidate(VTable* vt, const sqlite3_index_info* info, int p) {
    const TagPlan& plan = vt->plans[p];
    const Segment& lead = plan.segments[0];
    // Conditions must compare the way the key orders: codes with the
    // column's XBASE collation, ISO dates byte by byte.
    const char* wanted = lead.kind == SegmentKind::Character ? "XBASE"
                         : lead.kind == SegmentKind::Dtos    ? "BINARY"
                                                             : nullptr;
    Choice c;
    c.plan = p;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& k = info->aConstraint[i];
        if (!k.usable || k.iColumn != lead.column) continue;
        if (wanted &&
            sqlite3_stricmp(sqlite3_vtab_collation(const_cast<sqlite3_index_info*>(info), i), wanted) != 0)
            continue;
        if (k.op == SQLITE_INDEX_CONSTRAINT_EQ) c.eq = i;
        if (k.op == SQLITE_INDEX_CONSTRAINT_GT || k.op == SQLITE_INDEX_CONSTRAINT_GE) c.lo = i;
        if (k.op == SQLITE_INDEX_CONSTRAINT_LT || k.op == SQLITE_INDEX_CONSTRAINT_LE) c.hi = i;
    }
    if (c.eq >= 0) c.lo = c.hi = -1;
    c.order = orderMatches(info, plan);
    return c;
}

// An equality on a character (XBASE collation) or numeric column that an
// index built in memory can answer; -1 when none.
int builtCandidate(VTable* vt, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& k = info->aConstraint[i];
        if (!k.usable || k.op != SQLITE_INDEX_CONSTRAINT_EQ || k.iColumn < 0) continue;
        const xbase::FieldDef& f = vt->layout.fields[static_cast<size_t>(k.iColumn)];
        bool text = f.type == 'C' && sqlite3_stricmp(sqlite3_vtab_collation(info, i), "XBASE") == 0;
        if (text || f.type == 'N' || f.type == 'F') return i;
    }
    return -1;
}

int xBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    return guarded(v, [&] {
        VTable* vt = vtabOf(v);
        double n = static_cast<double>(estimateRows(vt));
        Choice best;
        best.rows = n;
        best.cost = n + 10;
        if (vt->ctx->options.useIndexes && vt->broken.empty()) {
            for (size_t p = 0; p < vt->plans.size(); ++p) {
                Choice c = candidate(vt, info, static_cast<int>(p));
                if (c.eq < 0 && c.lo < 0 && c.hi < 0 && !c.order) continue;
                estimate(c, n, vt->plans[p].wholeKey && vt->plans[p].segments.size() == 1);
                // Rows already in the asked order spare SQLite a sort.
                double cost = c.order ? c.cost * 0.9 : c.cost;
                if (cost < best.cost) {
                    best = c;
                    best.cost = cost;
                }
            }
        }
        if (best.plan < 0 && vt->ctx->options.useIndexes && vt->broken.empty() &&
            n * vt->layout.recordLength <= kBuiltIndexBytes)
            if (int eq = builtCandidate(vt, info); eq >= 0) {
                // Building costs one pass over the table, once per statement.
                double rows = 1 + n / 100, cost = std::log2(n + 2) + rows * 1.5;
                if (cost < best.cost) {
                    info->aConstraintUsage[eq].argvIndex = 1;
                    info->idxNum = kBuilt | (info->aConstraint[eq].iColumn << 16);
                    info->estimatedCost = cost;
                    info->estimatedRows = static_cast<sqlite3_int64>(rows);
                    return SQLITE_OK;
                }
            }
        int idxNum = best.plan + 1;
        int arg = 0;
        auto use = [&](int constraint, int bit) {
            if (constraint < 0) return;
            idxNum |= bit;
            info->aConstraintUsage[constraint].argvIndex = ++arg;
        };
        use(best.eq, kEqual);
        use(best.lo, kLower);
        use(best.hi, kUpper);
        info->idxNum = idxNum;
        info->orderByConsumed = best.order ? 1 : 0;
        info->estimatedCost = best.cost;
        info->estimatedRows = static_cast<sqlite3_int64>(std::ceil(best.rows));
        return SQLITE_OK;
    });
}

int xOpen(sqlite3_vtab* v, sqlite3_vtab_cursor** out) {
    return guarded(v, [&] {
        VTable* vt = vtabOf(v);
        if (!vt->broken.empty()) return setError(v, vt->broken);
        auto c = std::make_unique<Cursor>();
        c->table = vt->readers->take();
        c->records.reset(c->table.get());
        *out = c.release();
        return SQLITE_OK;
    });
}

int xClose(sqlite3_vtab_cursor* cur) {
    std::unique_ptr<Cursor> c(cursorOf(cur));
    VTable* vt = vtabOf(cur->pVtab);
    try {
        vt->ctx->holds.release(c->hold);
        vt->readers->give(std::move(c->table));
    } catch (...) {
        // The reader is closed instead of kept.
    }
    return SQLITE_OK;
}

SqlValue toSqlValue(sqlite3_value* v) {
    SqlValue s;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            s.kind = SqlValue::Integer;
            s.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            s.kind = SqlValue::Real;
            s.r = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            s.kind = SqlValue::Text;
            s.text.assign(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                          static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        default:
            break;
    }
    return s;
}

constexpr size_t kBatch = 512;

void nextIndexed(Cursor* c) {
    for (;;) {
        if (c->next == c->batch.size()) {
            c->batch.clear();
            c->next = 0;
            if (c->tagDone) {
                c->eof = true;
                return;
            }
            vtabOf(c->pVtab)->ctx->holds.expire(c->hold);
            c->tagDone = c->table->scanBatch(c->batch, kBatch) < kBatch;
            if (c->batch.empty()) {
                c->eof = true;
                return;
            }
        }
        uint32_t r = c->batch[c->next++];
        const uint8_t* rec = c->records.inRun(r);
        if (!rec) {
            // Index order often follows file order (tickets are written by
            // date): read the consecutive stretch ahead in one go.
            uint32_t run = 1;
            while (c->next - 1 + run < c->batch.size() && c->batch[c->next - 1 + run] == r + run) ++run;
            rec = c->records.get(r, run);
        }
        if (rec && rec[0] != '*') {  // deleted records are hidden
            c->rec = rec;
            c->recno = r;
            return;
        }
    }
}

void nextNatural(Cursor* c) {
    while (++c->pos <= c->limit) {
        const uint8_t* rec = c->records.get(c->pos, c->limit - c->pos + 1);
        if (!rec) break;  // the file ends early
        if (rec[0] != '*') {
            c->rec = rec;
            c->recno = c->pos;
            return;
        }
    }
    c->eof = true;
}

// Makes plan the table's order, unless it is already; false when the table
// (reopened since the statement was planned) no longer has that tag.
bool useOrder(Cursor* c, const TagPlan& p, int plan) {
    if (c->order == plan) return true;
    xbase::Table& t = *c->table;
    try {
        if (t.order() != p.tag) t.setOrder(p.tag);
    } catch (const xbase::Error& e) {
        if (e.code() != xbase::ErrorCode::NotFound) throw;
        c->order = -1;
        return false;
    }
    c->order = plan;
    c->orderBag = nullptr;
    for (xbase::IndexBag* bag : t.bags())
        if (bag->path() == p.bag) c->orderBag = bag;
    return true;
}

// Bounds of an index scan from the argv values; false when no record can
// match.
bool scopeOf(const TagPlan& p, int idxNum, int argc, sqlite3_value** argv, xbase::CodePage cp,
             std::optional<std::string>& lo, std::optional<std::string>& hi) {
    bool impossible = false, dummy = false;
    int arg = 0;
    if ((idxNum & kEqual) && arg < argc) {
        lo = boundKey(p.segments[0], toSqlValue(argv[arg++]), BoundUse::Equal, cp, impossible);
        hi = lo;
    }
    if ((idxNum & kLower) && arg < argc) {
        lo = boundKey(p.segments[0], toSqlValue(argv[arg++]), BoundUse::Lower, cp, dummy);
        impossible |= dummy;
    }
    if ((idxNum & kUpper) && arg < argc) {
        hi = boundKey(p.segments[0], toSqlValue(argv[arg++]), BoundUse::Upper, cp, dummy);
        impossible |= dummy;
    }
    return !impossible;
}

// The records whose column equals value, from the index built in memory
// (built at the statement's first look-up); false when value cannot be
// matched there, and the table is scanned instead.
bool lookUpBuilt(Cursor* c, int column, sqlite3_value* value) {
    xbase::Table& t = *c->table;
    if (column >= static_cast<int>(t.fields().size())) return false;
    if (!c->built.built()) {
        c->limit = t.recordCount();
        c->records.setCount(c->limit);
        c->built.build(c->records, t.fields()[static_cast<size_t>(column)], c->limit, t.codePage());
    }
    const std::vector<uint32_t>* found = c->built.find(value);
    if (!found) return false;
    c->natural = false;
    c->batch = *found;
    c->next = 0;
    c->tagDone = true;
    nextIndexed(c);
    return true;
}

int xFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
    Cursor* c = cursorOf(cur);
    return guarded(cur->pVtab, [&] {
        VTable* vt = vtabOf(cur->pVtab);
        xbase::Table& t = *c->table;
        int plan = (idxNum & 0xFF) - 1;
        c->eof = false;
        if ((idxNum & kBuilt) && argc >= 1 && lookUpBuilt(c, idxNum >> 16, argv[0])) return SQLITE_OK;
        if (plan >= 0 && plan < static_cast<int>(vt->plans.size()) && useOrder(c, vt->plans[plan], plan)) {
            std::optional<std::string> lo, hi;
            if (!scopeOf(vt->plans[plan], idxNum, argc, argv, t.codePage(), lo, hi)) {
                c->eof = true;
                return SQLITE_OK;
            }
            c->natural = false;
            if (c->orderBag) vt->ctx->holds.hold(c->hold, c->orderBag);
            t.setScopeRaw(lo, hi);
            t.scanStart();
            c->batch.clear();
            c->next = 0;
            c->tagDone = false;
            nextIndexed(c);
            return SQLITE_OK;
        }
        // File order: the records that exist when the statement first scans.
        if (c->natural == false || c->limit == 0) {
            c->limit = t.recordCount();
            c->records.setCount(c->limit);
        }
        c->natural = true;
        c->pos = 0;
        nextNatural(c);
        return SQLITE_OK;
    });
}

int xNext(sqlite3_vtab_cursor* cur) {
    Cursor* c = cursorOf(cur);
    return guarded(cur->pVtab, [&] {
        if (c->natural)
            nextNatural(c);
        else
            nextIndexed(c);
        return SQLITE_OK;
    });
}

int xEof(sqlite3_vtab_cursor* cur) { return cursorOf(cur)->eof ? 1 : 0; }

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
    *rowid = cursorOf(cur)->recno;
    return SQLITE_OK;
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
    Cursor* c = cursorOf(cur);
    return guarded(cur->pVtab, [&] {
        if (sqlite3_vtab_nochange(ctx)) return SQLITE_OK;
        const auto& fields = c->table->fields();
        if (i < 0 || static_cast<size_t>(i) >= fields.size() || !c->rec) {
            sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        resultField(ctx, fields[static_cast<size_t>(i)], c->rec, *c->table);
        return SQLITE_OK;
    });
}

xbase::Value fromSql(const xbase::FieldDef& f, sqlite3_value* v, xbase::CodePage cp) {
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return xbase::Value();
    auto text = [&] {
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           static_cast<size_t>(sqlite3_value_bytes(v)));
    };
    switch (f.type) {
        case 'C':
        case 'M':
        case 'G':
            return xbase::Value(xbase::fromUtf8(text(), cp));
        case 'N':
        case 'F':
        case 'I':
        case 'Y':
        case 'B':
            if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(v);
            if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
                xbase::fail(xbase::ErrorCode::Type, "field " + f.name + " needs a number");
            return xbase::Value(sqlite3_value_double(v));
        case 'D': {
            xbase::Date d;
            if (type != SQLITE_TEXT || !xbase::Date::fromIso(text(), d))
                xbase::fail(xbase::ErrorCode::Type, "field " + f.name + " needs a date YYYY-MM-DD");
            return xbase::Value(d);
        }
        case 'T': {
            xbase::DateTime dt;
            if (type != SQLITE_TEXT || !xbase::DateTime::fromIso(text(), dt))
                xbase::fail(xbase::ErrorCode::Type,
                            "field " + f.name + " needs a date and time YYYY-MM-DD HH:MM:SS");
            return xbase::Value(text());
        }
        case 'L':
            if (type == SQLITE_TEXT) {
                std::string s = upper(text());
                return xbase::Value(s == "T" || s == "TRUE" || s == "S" || s == "Y" || s == "1");
            }
            return xbase::Value(sqlite3_value_double(v) != 0);
        default:
            xbase::fail(xbase::ErrorCode::Type, "field " + f.name + " cannot be written through SQL");
    }
}

xbase::Table& writerOf(VTable* vt) {
    if (!vt->writer) vt->writer = openTable(vt, xbase::OpenMode::Shared);
    return *vt->writer;
}

int xUpdate(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    return guarded(v, [&] {
        VTable* vt = vtabOf(v);
        vt->ctx->holds.releaseAll();  // this process's writer must not wait on its own readers
        if (!vt->broken.empty()) return setError(v, vt->broken);
        xbase::Table& w = writerOf(vt);
        w.setShowDeleted(true);
        if (argc == 1) {
            auto r = static_cast<uint32_t>(sqlite3_value_int64(argv[0]));
            if (w.goTo(r) && !w.deleted()) w.deleteRecord();
            return SQLITE_OK;
        }
        bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        if (insert) {
            if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
                return setError(v, vt->name + ": the record number cannot be chosen", SQLITE_CONSTRAINT);
            w.append();
        } else {
            auto r = static_cast<uint32_t>(sqlite3_value_int64(argv[0]));
            if (sqlite3_value_int64(argv[1]) != r)
                return setError(v, vt->name + ": the record number cannot be changed", SQLITE_CONSTRAINT);
            if (!w.goTo(r)) return setError(v, vt->name + ": record " + std::to_string(r) + " is gone");
            w.edit();
        }
        try {
            for (int i = 0; i + 2 < argc && i < static_cast<int>(w.fields().size()); ++i) {
                if (!insert && sqlite3_value_nochange(argv[i + 2])) continue;
                w.put(i, fromSql(w.fields()[i], argv[i + 2], w.codePage()));
            }
            w.post();
        } catch (const xbase::Error& e) {
            w.cancel();
            throw xbase::Error(e.code(), vt->name + ": " + e.what());
        }
        if (insert) *rowid = w.recno();
        return SQLITE_OK;
    });
}

// A writing statement holds the table's file lock from its first read to its
// end, so a relative update reads and writes a value no other station can
// change in between.
int xBegin(sqlite3_vtab* v) {
    return guarded(v, [&] {
        VTable* vt = vtabOf(v);
        vt->ctx->holds.releaseAll();
        if (!vt->broken.empty()) return setError(v, vt->broken);
        xbase::Table& w = writerOf(vt);
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(vt->ctx->options.lockTimeoutMs);
        while (!w.lockFile(false)) {
            if (std::chrono::steady_clock::now() > deadline)
                return setError(v, vt->name + ": the table is locked by another station", SQLITE_BUSY);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return SQLITE_OK;
    });
}

int endWrite(sqlite3_vtab* v) {
    return guarded(v, [&] {
        VTable* vt = vtabOf(v);
        if (vt->writer) {
            vt->writer->flush();
            vt->writer->unlockAll();
            vt->writer.reset();
        }
        return SQLITE_OK;
    });
}

int xSync(sqlite3_vtab*) { return SQLITE_OK; }

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = xConnect;
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    m.xUpdate = xUpdate;
    m.xBegin = xBegin;
    m.xSync = xSync;
    m.xCommit = endWrite;
    m.xRollback = endWrite;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

std::string columnDeclaration(const xbase::FieldDef& field) {
    return quoteIdent(field.name) + " " + columnType(field);
}

// Called before each row goes to the program: no read lock stays held while
// the program works between steps.
int onRow(unsigned, void* ctx, void*, void*) {
    static_cast<ModuleContext*>(ctx)->holds.releaseAll();
    return 0;
}

int registerModule(sqlite3* db, const std::string& dataDir, const Options& options) {
    auto* ctx = new ModuleContext{dataDir, options, {}};
    int rc = sqlite3_create_module_v2(db, "xbase", &kModule, ctx,
                                      [](void* p) { delete static_cast<ModuleContext*>(p); });
    if (rc == SQLITE_OK) rc = sqlite3_trace_v2(db, SQLITE_TRACE_ROW, onRow, ctx);
    return rc;
}

}  // namespace sqlbridge
