// The table-engine benchmark workload (see the README): one line per step.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "commands.hpp"
#include "xbase/table.hpp"

namespace xbtool {

using namespace xbase;
namespace fs = std::filesystem;

namespace {

// Park–Miller minimal standard generator.
class Random {
public:
    // Reduces the seed modulo 2147483647 and lifts anything below 1 to 1. A seed of 0, a multiple
    // of the modulus or a negative value therefore still starts a non-zero state; a state of 0
    // would make next() return 0 forever.
    void seed(int64_t n) { m_s = std::max<int64_t>(1, n % 2147483647); }
    // Each call multiplies the state by 16807 modulo 2147483647, so a state that starts in 1 ..
    // 2147483646 stays there. The product always fits in int64_t.
    int64_t next() {
        m_s = (16807 * m_s) % 2147483647;
        return m_s;
    }
    // Maps a draw evenly onto 1 .. n. A draw of 1 gives floor(0)+1 = 1, and the largest draw,
    // 2147483646, gives floor(n*2147483645/2147483646)+1 = n. With n = 26 and a draw that lands
    // exactly halfway, floor(13.0)+1 = 14.
    int64_t range(int64_t n) { return static_cast<int64_t>(std::floor((next() - 1) / 2147483646.0 * n)) + 1; }

private:
    // Starts at 1 so that next() works even before seed() is called.
    int64_t m_s = 1;
};

// generate() picks from this array with range(16), so it must keep exactly 16 entries.
const char* kFirst[] = {"Joao",  "maria", "JOSE",  "Ana",   "pedro", "Carlos", "lucia", "Marcos",
                        "Paulo", "rita",  "Tiago", "Bruna", "Andre", "Celia",  "Diego", "Elisa"};
// generate() picks from this array with range(12), so it must keep exactly 12 entries.
const char* kLast[] = {"Silva", "SOUZA",    "oliveira", "Santos", "Pereira", "lima",
                       "Costa", "Ferreira", "ALVES",    "Rocha",  "Gomes",   "martins"};

// One generated record. The named members fill columns 0..7 of benchFields(), extra fills columns
// 8..32 (F09..F33), and memo fills column 33 (F34) only when it is non-empty.
struct Row {
    std::string codigo, placa, nome, hora;
    Date data;
    double peso1 = 0, peso2 = 0, liquido = 0;
    Value extra[25];
    std::string memo;
};

// Origin of every generated date: DATA spans kBase plus 0..1094 days, and the date extras span
// kBase plus 0..364.
const Date kBase = Date::fromYmd(2023, 1, 1);

// Builds the record key for row i as (i*7919) mod 1000003, zero-padded to ten digits. Row 1 gives
// "0000007919"; row 200 gives 1583800 mod 1000003 = 583797, i.e. "0000583797". Step C rebuilds its
// seek keys through this same function.
std::string codeOf(int64_t i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>((i * 7919) % 1000003));
    return buf;
}

// Fills r from rnd and i. The random draws always happen in the same order, so reseeding with the
// same value and replaying the same i sequence reproduces identical rows; steps G, A and E depend
// on this.
void generate(Random& rnd, int64_t i, Row& r) {
    r.codigo = codeOf(i);
    char p[16];
    // Each letter is 64 plus a draw of 1..26, i.e. 'A'..'Z'. e is 'A'..'J', d is one digit and f
    // is two digits, giving seven characters such as "KQZ3B07" for the eight-wide PLACA.
    char a = static_cast<char>(64 + rnd.range(26)), b = static_cast<char>(64 + rnd.range(26)),
         c = static_cast<char>(64 + rnd.range(26));
    int d = static_cast<int>(rnd.range(10) - 1);
    char e = static_cast<char>(64 + rnd.range(10));
    int f = static_cast<int>(rnd.range(100) - 1);
    std::snprintf(p, sizeof p, "%c%c%c%d%c%02d", a, b, c, d, e, f);
    r.placa = p;
    // Adds 0..1094 days directly to the Julian day number of kBase.
    r.data = Date{kBase.jdn + static_cast<int32_t>(rnd.range(1095) - 1)};
    r.peso1 = static_cast<double>(rnd.range(60000));
    r.peso2 = static_cast<double>(rnd.range(20000));
    // PESO1 is 1..60000 and PESO2 is 1..20000; LIQUIDO is their absolute difference, e.g. 1500 and
    // 18000 give 16500.
    r.liquido = std::fabs(r.peso1 - r.peso2);
    int64_t m = rnd.range(100);
    // Draws 1..3 out of 100 leave NOME empty. The two name draws happen only in the other case, so
    // the number of rnd calls per row varies.
    if (m <= 3) {
        r.nome.clear();
    } else {
        r.nome = kFirst[rnd.range(16) - 1];
        r.nome += " ";
        r.nome += kLast[rnd.range(12) - 1];
    }
    char h[16];
    // HORA comes from i alone and consumes no random draws.
    std::snprintf(h, sizeof h, "%02lld:%02lld:%02lld", static_cast<long long>(i % 24),
                  static_cast<long long>(i % 60), static_cast<long long>((7 * i) % 60));
    r.hora = h;
    // Columns F09..F33 cycle through six kinds by n % 6, matching the types benchFields() declares
    // for the same n. For example, n = 12 (12 % 6 = 0) is a 20-wide character field that receives
    // "TXT" plus (i+12) mod 1000.
    for (int n = 9; n <= 33; ++n) {
        Value& v = r.extra[n - 9];
        switch (n % 6) {
            case 0: {
                char t[16];
                std::snprintf(t, sizeof t, "TXT%03lld", static_cast<long long>((i + n) % 1000));
                v = Value(std::string(t));
                break;
            }
            case 1:
                v = Value(static_cast<double>((i * n) % 100000) / 100.0);
                break;
            case 2:
                v = Value(Date{kBase.jdn + static_cast<int32_t>((i + n) % 365)});
                break;
            case 3:
                v = Value((i + n) % 2 == 0);
                break;
            case 4:
                v = Value("Obs " + std::to_string(i));
                break;
            default:
                v = Value(static_cast<double>((i + n) % 100000));
                break;
        }
    }
    // Only every hundredth row carries memo text.
    r.memo = i % 100 == 0 ? "memo text for record " + std::to_string(i) : std::string();
}

// Eight named columns, then F09..F33 whose types follow n % 6 exactly as generate() fills them,
// then the memo column F34 at index 33, for 34 columns in all.
std::vector<FieldSpec> benchFields() {
    std::vector<FieldSpec> f = {{"CODIGO", 'C', 10, 0}, {"PLACA", 'C', 8, 0},   {"DATA", 'D', 8, 0},
                                {"HORA", 'C', 8, 0},    {"NOME", 'C', 40, 0},   {"PESO1", 'N', 10, 0},
                                {"PESO2", 'N', 10, 0},  {"LIQUIDO", 'N', 10, 0}};
    for (int n = 9; n <= 33; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", n);
        switch (n % 6) {
            case 0:
                f.push_back({name, 'C', 20, 0});
                break;
            case 1:
                f.push_back({name, 'N', 12, 2});
                break;
            case 2:
                f.push_back({name, 'D', 8, 0});
                break;
            case 3:
                f.push_back({name, 'L', 1, 0});
                break;
            case 4:
                f.push_back({name, 'C', 30, 0});
                break;
            default:
                f.push_back({name, 'N', 8, 0});
                break;
        }
    }
    f.push_back({"F34", 'M', 10, 0});
    return f;
}

// Appends a blank record, fills every column by position and commits it with post(). The positions
// must stay aligned with benchFields().
void putRow(Table& t, const Row& r) {
    t.append();
    t.put(0, Value(r.codigo));
    t.put(1, Value(r.placa));
    t.put(2, Value(r.data));
    t.put(3, Value(r.hora));
    t.put(4, Value(r.nome));
    t.put(5, Value(r.peso1));
    t.put(6, Value(r.peso2));
    t.put(7, Value(r.liquido));
    for (int k = 0; k < 25; ++k) t.put(8 + k, r.extra[k]);
    // An empty memo is not written at all, so F34 keeps whatever append() left in it.
    if (!r.memo.empty()) t.put(33, Value(r.memo));
    t.post();
}

// Creates three tags in bag: one on the code alone and two compound keys. Steps C and D select
// CODIGO and DATACOD by name.
void addTags(Table& t, const std::string& bag) {
    t.createTag({"CODIGO", "CODIGO", "", false, false, bag});
    t.createTag({"DATACOD", "DTOS(DATA)+CODIGO", "", false, false, bag});
    t.createTag({"PLACA", "PLACA+CODIGO+DTOS(DATA)", "", false, false, bag});
}

// Returns the peak resident size of the process so far, which getrusage reports in kilobytes on
// Linux. The value never decreases, so each print is a high-water mark.
long peakKiB() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Removes the table and each companion file the benchmark can create. fs::remove returns false
// without throwing when a file is absent, so this also works on a fresh directory.
void removeTable(const fs::path& dbf) {
    for (const char* ext : {".dbf", ".fpt", ".cdx", ".nsx"}) {
        fs::path p = dbf;
        p.replace_extension(ext);
        fs::remove(p);
    }
}

}  // namespace

int cmdBench(const Args& args) {
    // All option values arrive as strings; stoll and stoi throw on non-numeric input.
    Options o = parseOptions(args, {"records", "shared", "commit", "dir", "run"}, {"nsx", "verbose"});
    bool verbose = o.has("verbose");
    int64_t n = std::stoll(o.get("records", "1000000"));
    int64_t sharedN = std::stoll(o.get("shared", "100000"));
    int64_t commitN = std::stoll(o.get("commit", "2000"));
    int run = std::stoi(o.get("run", "0"));
    bool nsx = o.has("nsx");
    // The upper bound is one below the modulus that codeOf() uses.
    if (n < 1 || n > 1000002) throw std::runtime_error("--records must be 1 .. 1000002");
    // Without --dir, a per-process folder under the system temp directory is used and deleted at
    // the end; a folder given with --dir is kept.
    fs::path dir = o.get("dir").empty()
                       ? fs::temp_directory_path() / ("xbase-bench-" + std::to_string(getpid()))
                       : fs::path(o.get("dir"));
    fs::create_directories(dir);
    fs::path dbf = dir / "bench.dbf";
    fs::path dbf2 = dir / "bench2.dbf";
    // Removes files left by an earlier run so that create() starts from nothing.
    removeTable(dbf);
    removeTable(dbf2);
    std::string bag = nsx ? (dir / "bench.nsx").string() : std::string();
    std::string bag2 = nsx ? (dir / "bench2.nsx").string() : std::string();
    CreateOptions co;
    co.memoBlockSize = 64;
    Random rnd;
    Row row;

    // G: generation alone
    auto t0 = Clock::now();
    // Step G times row generation without any writes; its result is used only as the amount
    // subtracted from A.
    rnd.seed(4711);
    for (int64_t i = 1; i <= n; ++i) generate(rnd, i, row);
    double g = msSince(t0);

    // A: create, tags, append in exclusive mode
    t0 = Clock::now();
    {
        // The tags exist before the appends, so A includes index maintenance for every row. The
        // inner scope closes the table before the timer is read.
        auto t = Table::create(dbf.string(), benchFields(), co);
        addTags(*t, bag);
        rnd.seed(4711);
        for (int64_t i = 1; i <= n; ++i) {
            generate(rnd, i, row);
            putRow(*t, row);
        }
        t->flush();
    }
    // A is the total time minus generation time, clamped at zero when timing noise makes the
    // difference negative.
    std::printf("A %.0f\n", std::max(0.0, msSince(t0) - g));
    // The closed table's cache went back to the C library; let it return the
    // pages to the system so later steps are measured on their own.
    malloc_trim(0);
    std::fflush(stdout);
    if (verbose) std::fprintf(stderr, "peak after A: %ld KiB\n", peakKiB());

    // B: delete the index, reopen exclusively, build the three tags
    fs::path idx = dbf;
    // Deletes only the index file of the chosen format, so addTags() in the reopened table builds
    // the three tags over the rows written in A.
    idx.replace_extension(nsx ? ".nsx" : ".cdx");
    fs::remove(idx);
    t0 = Clock::now();
    {
        OpenOptions oo;
        oo.mode = OpenMode::Exclusive;
        auto t = Table::open(dbf.string(), oo);
        addTags(*t, bag);
    }
    std::printf("B %.0f\n", msSince(t0));
    std::fflush(stdout);
    if (verbose) std::fprintf(stderr, "peak after B: %ld KiB\n", peakKiB());

    OpenOptions oo;
    oo.mode = OpenMode::Exclusive;
    // Only the NSX bag is listed explicitly in the open options.
    if (nsx) oo.indexes = {bag};
    auto t = Table::open(dbf.string(), oo);

    // C: random seeks
    t->setOrder("CODIGO");
    // --run shifts the seek seed so that repeated runs probe different records.
    rnd.seed(99 + run);
    int misses = 0;
    t0 = Clock::now();
    for (int k = 0; k < 10000; ++k) {
        // range(n) yields 1..n, exactly the row numbers written in A, so every key should exist.
        // Each miss is counted, and any miss makes the command exit 1.
        int64_t rec = rnd.range(n);
        if (!t->seek(Value(codeOf(rec)))) ++misses;
        // Reading PLACA and LIQUIDO makes each seek also fetch its record.
        Value a = t->get(1), b = t->get(7);
        (void)a;
        (void)b;
    }
    double c = msSince(t0);
    std::printf("C %.1f%s\n", c, misses ? (" misses " + std::to_string(misses)).c_str() : "");
    std::fflush(stdout);

    // D: a 30-day range on DATACOD
    t->setOrder("DATACOD");
    t0 = Clock::now();
    // The scope bounds are character strings because DATACOD keys begin with DTOS(DATA), an
    // eight-digit date string.
    t->setScope(Value(std::string("20240205")), Value(std::string("20240305")));
    int64_t count = 0;
    double sum = 0;
    int liquido = t->fieldIndex("LIQUIDO");
    // The printed count and sum depend only on the data and the scope, so they stay the same
    // across runs with the same --records.
    for (bool ok = t->goTop(); ok; ok = t->skip(1)) {
        ++count;
        sum += t->get(liquido).num();
    }
    double d = msSince(t0);
    std::printf("D %.1f %lld %.0f\n", d, static_cast<long long>(count), sum);
    std::fflush(stdout);
    // Closes the exclusive table before step E works on the second table.
    t.reset();

    // E: shared appends to a fresh table
    {
        // Creating the table in its own scope closes the file before it is reopened in shared
        // mode.
        auto created = Table::create(dbf2.string(), benchFields(), co);
        addTags(*created, bag2);
    }
    OpenOptions so;
    so.mode = OpenMode::Shared;
    if (nsx) so.indexes = {bag2};
    auto s = Table::open(dbf2.string(), so);
    // The same seed, with row numbers starting at 1, reproduces the rows of A in the second table.
    rnd.seed(4711);
    int64_t i = 1;
    // Appends count rows (synced by commit() after each when asked) and
    // prints the milliseconds under the step's name.
    auto appendRows = [&](const char* step, int64_t count, bool commitEach) {
        auto start = Clock::now();
        // i is captured by reference and advanced here, so each step continues the row numbering
        // where the previous step stopped.
        for (int64_t k = 0; k < count; ++k, ++i) {
            generate(rnd, i, row);
            putRow(*s, row);
            if (commitEach) s->commit();
            // Releases each row's locks before the next append.
            s->unlockAll();
        }
        std::printf("%s %.0f\n", step, msSince(start));
        std::fflush(stdout);
    };
    appendRows("E", sharedN, false);
    // E2: shared appends, each synced to disk before its unlock
    appendRows("E2", commitN, true);
    s.reset();

    // ED, E2D: the same with durability on (each append on disk when post()
    // returns); SYNC and SYNCR: fdatasync() calls per durable append and
    // per durable replace.
    so.durable = true;
    // Reopens the table so that the durable option applies to ED, E2D and the replace below.
    s = Table::open(dbf2.string(), so);
    uint64_t syncs = syncCount();
    appendRows("ED", commitN, false);
    // Computes sync calls per append over ED alone. max(…,1) prevents division by zero when
    // --commit is 0; for example, 2000 appends with 4000 syncs give 2.00.
    double perAppend = double(syncCount() - syncs) / double(std::max<int64_t>(commitN, 1));
    appendRows("E2D", commitN, true);
    syncs = syncCount();
    // Replaces the code of record 1 and counts the syncs caused by this single durable replace.
    s->goTo(1);
    s->put(0, Value(std::string("R000000001")));
    s->post();
    s->unlockAll();
    std::printf("SYNC %.2f\nSYNCR %llu\n", perAppend, static_cast<unsigned long long>(syncCount() - syncs));
    s.reset();

    std::printf("RSS %ld\n", peakKiB());
    if (o.get("dir").empty()) fs::remove_all(dir);
    // The exit status reflects only the misses from step C.
    return misses == 0 ? 0 : 1;
}

}  // namespace xbtool
