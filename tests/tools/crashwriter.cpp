// A table writer for the kill and power-cut tests. Every record it writes is
// a function of its sequence number, so that a later run can tell which
// records are there, whether they are whole, and which are missing. After
// each call of the engine returns, the writer puts the last committed
// sequence number into a progress file; whatever that file names must survive
// a killed process (and, with --durable, a power cut).
//
//   crashwriter create DIR --base N [--nsx]
//   crashwriter append DIR --from S [--count C] [--exclusive [--batch B]] [--durable] [--progress FILE]
//   crashwriter replace DIR --base N --from S [--count C] [--durable] [--progress FILE]
//   crashwriter verify DIR --writer append|exclusive|replace|reindex --base N --committed K
//     (for appends K is the last committed sequence number, the base records being 1..N)
//   crashwriter model-write DIR | model-check DIR
//   crashwriter open DIR [--exclusive] [--hold]
//     (exit 0 when the table opened, 4 when it is in use; with --hold it prints "held" and keeps the table
//     open until its standard input ends)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "xbase/error.hpp"
#include "xbase/table.hpp"

namespace {

using xbase::Table;
using xbase::Value;

constexpr int64_t kReplaceBase = 10000000;  // PESO of a replaced record: kReplaceBase + replace number

struct Args {
    std::string cmd, dir;
    std::map<std::string, std::string> opt;
    int64_t num(const std::string& k, int64_t def) const {
        auto it = opt.find(k);
        return it == opt.end() ? def : std::stoll(it->second);
    }
    bool has(const std::string& k) const { return opt.count(k) != 0; }
};

Args parse(int argc, char** argv) {
    if (argc < 3) throw std::runtime_error("usage: crashwriter COMMAND DIR [--option value]...");
    Args a{argv[1], argv[2], {}};
    for (int i = 3; i < argc; ++i) {
        std::string k = argv[i];
        if (k.rfind("--", 0) != 0) throw std::runtime_error("unexpected argument " + k);
        bool flag = i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0;
        a.opt[k.substr(2)] = flag ? "1" : argv[++i];
    }
    return a;
}

std::string tablePath(const Args& a) { return a.dir + "/t.dbf"; }

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string plate(int64_t n) {
    uint64_t h = mix(static_cast<uint64_t>(n));
    char s[16];
    std::snprintf(s, sizeof s, "%c%c%c%04u", 'A' + int(h % 26), 'A' + int(h / 26 % 26),
                  'A' + int(h / 676 % 26), unsigned(h / 17576 % 10000));
    return s;
}

xbase::Date dateOf(int64_t n) {
    return xbase::Date{xbase::Date::fromYmd(2024, 1, 1).jdn + int32_t(mix(n) % 730)};
}

std::string code(int64_t n) {
    char s[16];
    std::snprintf(s, sizeof s, "%07lld", static_cast<long long>(n));
    return s;
}

// The record a sequence number stands for; a replace changes the plate, the
// date and the weight (two of the three keys move).
struct Content {
    std::string codigo, nome, placa;
    xbase::Date data;
    int64_t peso;
};

Content appended(int64_t seq) {
    return {code(seq), "REGISTRO " + std::to_string(seq), plate(seq), dateOf(seq), seq};
}

int64_t replacedRecord(int64_t replace, int64_t base) {
    return 1 + int64_t(mix(replace * 7 + 3) % uint64_t(base));
}

Content replaced(int64_t recno, int64_t replace) {
    Content c = appended(recno);
    c.placa = plate(-replace);
    c.data = dateOf(-replace);
    c.peso = kReplaceBase + replace;
    return c;
}

void put(Table& t, const Content& c) {
    t.put("CODIGO", Value(c.codigo));
    t.put("NOME", Value(c.nome));
    t.put("PLACA", Value(c.placa));
    t.put("DATA", Value(c.data));
    t.put("PESO", Value(static_cast<double>(c.peso)));
}

bool matches(Table& t, const Content& c) {
    auto text = [&](const char* f) { return t.getText(f); };
    return !t.deleted() && text("CODIGO") == c.codigo && text("NOME") == c.nome && text("PLACA") == c.placa &&
           t.get("DATA").date() == c.data && int64_t(t.get("PESO").num()) == c.peso;
}

class Progress {
public:
    explicit Progress(const std::string& path) {
        if (!path.empty() && (m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) < 0)
            throw std::runtime_error(path + ": cannot create");
    }
    ~Progress() {
        if (m_fd >= 0) ::close(m_fd);
    }
    void committed(int64_t seq) {
        if (m_fd < 0) return;
        char s[32];
        int n = std::snprintf(s, sizeof s, "%20lld\n", static_cast<long long>(seq));
        if (::pwrite(m_fd, s, size_t(n), 0) != n) throw std::runtime_error("progress file: write failed");
    }

private:
    int m_fd = -1;
};

std::unique_ptr<Table> openTable(const Args& a, xbase::OpenMode mode) {
    xbase::OpenOptions oo;
    oo.mode = mode;
    oo.durable = a.has("durable");
    return Table::open(tablePath(a), oo);
}

void report(const char* what, int64_t count, std::chrono::steady_clock::time_point start) {
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s %lld in %.2f s: %.0f/s\n", what, static_cast<long long>(count), s, count / s);
}

int cmdCreate(const Args& a) {
    std::vector<xbase::FieldSpec> fields = {{"CODIGO", 'C', 7, 0},
                                            {"NOME", 'C', 30, 0},
                                            {"PLACA", 'C', 8, 0},
                                            {"DATA", 'D', 8, 0},
                                            {"PESO", 'N', 12, 0}};
    auto t = Table::create(tablePath(a), fields);
    std::string bag = a.has("nsx") ? a.dir + "/t.nsx" : std::string();
    t->createTag({"CODIGO", "CODIGO", "", false, false, bag});
    t->createTag({"DATACOD", "DTOS(DATA)+CODIGO", "", false, false, bag});
    t->createTag({"PLACA", "PLACA+CODIGO", "", false, false, bag});
    for (int64_t seq = 1; seq <= a.num("base", 1000); ++seq) {
        t->append();
        put(*t, appended(seq));
        t->post();
    }
    t->commit();
    return 0;
}

int cmdAppend(const Args& a) {
    bool exclusive = a.has("exclusive");
    auto t = openTable(a, exclusive ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared);
    Progress progress(a.opt.count("progress") ? a.opt.at("progress") : "");
    int64_t from = a.num("from", 1), count = a.num("count", 1000000000), batch = a.num("batch", 20);
    auto start = std::chrono::steady_clock::now();
    for (int64_t seq = from; seq < from + count; ++seq) {
        t->append();
        put(*t, appended(seq));
        t->post();
        if (exclusive && (seq - from + 1) % batch != 0) continue;
        if (exclusive) t->flush();
        if (!exclusive) t->unlockAll();
        progress.committed(seq);
    }
    t->commit();
    progress.committed(from + count - 1);
    report("appended", count, start);
    return 0;
}

int cmdReplace(const Args& a) {
    auto t = openTable(a, xbase::OpenMode::Shared);
    Progress progress(a.opt.count("progress") ? a.opt.at("progress") : "");
    int64_t base = a.num("base", 1000), from = a.num("from", 1), count = a.num("count", 1000000000);
    auto start = std::chrono::steady_clock::now();
    for (int64_t i = from; i < from + count; ++i) {
        int64_t recno = replacedRecord(i, base);
        if (!t->lockRecord(uint32_t(recno), true)) throw std::runtime_error("cannot lock a record");
        t->goTo(uint32_t(recno));
        t->edit();
        put(*t, replaced(recno, i));
        t->post();
        t->unlockAll();
        progress.committed(i);
    }
    report("replaced", count, start);
    return 0;
}

// Opens the table as the next writer would (exclusively: any repair happens
// here), then compares every record with what the writers reported.
int cmdVerify(const Args& a) {
    std::string writer = a.opt.count("writer") ? a.opt.at("writer") : "append";
    int64_t base = a.num("base", 1000), committed = a.num("committed", 0);
    std::unique_ptr<Table> t;
    try {
        xbase::OpenOptions oo;
        oo.mode = xbase::OpenMode::Exclusive;
        t = Table::open(tablePath(a), oo);
    } catch (const std::exception& e) {
        std::printf("open failed: %s\n", e.what());
        return 2;
    }
    int64_t records = t->recordCount(), wrong = 0, next = 0;
    bool appends = writer == "append" || writer == "exclusive";
    int64_t want = appends ? std::max(base, committed) : base;
    int64_t lost = want > records ? want - records : 0;
    // The last committed replace of each record, and the one that may have been under way.
    std::map<int64_t, int64_t> last;
    if (writer == "replace")
        for (int64_t i = 1; i <= committed; ++i) last[replacedRecord(i, base)] = i;
    int64_t pending = writer == "replace" ? replacedRecord(committed + 1, base) : 0;
    for (int64_t r = 1; r <= records; ++r) {
        t->goTo(uint32_t(r));
        bool ok = false;
        if (writer == "replace" && last.count(r))
            ok = matches(*t, replaced(r, last[r]));
        else
            ok = matches(*t, appended(r));
        if (!ok && r == pending) ok = matches(*t, replaced(r, committed + 1));
        if (!ok && wrong++ < 5)
            std::printf("record %lld differs from what was written\n", static_cast<long long>(r));
    }
    if (!appends && records != base) ++wrong;
    next = writer == "replace" ? committed + 1 : records + 1;
    t.reset();
    // The count in the header, after the open that repairs it.
    uint32_t header = 0;
    if (FILE* f = std::fopen(tablePath(a).c_str(), "rb")) {
        uint8_t h[8] = {};
        if (std::fread(h, 1, 8, f) == 8) header = h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24;
        std::fclose(f);
    }
    std::printf("records=%lld committed=%lld lost=%lld wrong=%lld header=%u next=%lld\n",
                static_cast<long long>(records), static_cast<long long>(committed),
                static_cast<long long>(lost), static_cast<long long>(wrong), header,
                static_cast<long long>(next));
    return lost == 0 && wrong == 0 && int64_t(header) == records ? 0 : 1;
}

// The model of a power cut: a file synced before the cut survives it, a file
// written without a sync does not.
int cmdModelWrite(const Args& a) {
    std::string payload(1 << 20, 'S');
    for (const char* name : {"synced.bin", "unsynced.bin"}) {
        int fd = ::open((a.dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, payload.data(), payload.size()) != ssize_t(payload.size()))
            throw std::runtime_error(std::string(name) + ": write failed");
        if (name == std::string("synced.bin")) {
            if (::fsync(fd) != 0) throw std::runtime_error("fsync failed");
            int dfd = ::open(a.dir.c_str(), O_RDONLY | O_DIRECTORY);
            if (dfd < 0 || ::fsync(dfd) != 0) throw std::runtime_error("directory fsync failed");
            ::close(dfd);
        }
        ::close(fd);
    }
    std::printf("written\n");
    return 0;
}

int64_t fileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    int64_t n = std::ftell(f);
    std::fclose(f);
    return n;
}

int cmdModelCheck(const Args& a) {
    int64_t synced = fileSize(a.dir + "/synced.bin"), unsynced = fileSize(a.dir + "/unsynced.bin");
    std::printf("synced=%lld unsynced=%lld\n", static_cast<long long>(synced),
                static_cast<long long>(unsynced));
    return synced == (1 << 20) && unsynced < (1 << 20) ? 0 : 1;
}

int cmdOpen(const Args& a) {
    std::unique_ptr<Table> t;
    try {
        t = openTable(a, a.has("exclusive") ? xbase::OpenMode::Exclusive : xbase::OpenMode::Shared);
    } catch (const xbase::Error& e) {
        if (e.code() != xbase::ErrorCode::Access) throw;
        std::printf("refused: %s\n", e.what());
        return 4;
    }
    std::printf("%s %u records\n", a.has("hold") ? "held" : "opened", t->recordCount());
    std::fflush(stdout);
    char c;
    while (a.has("hold") && ::read(0, &c, 1) > 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Args a = parse(argc, argv);
        if (a.cmd == "create") return cmdCreate(a);
        if (a.cmd == "append") return cmdAppend(a);
        if (a.cmd == "replace") return cmdReplace(a);
        if (a.cmd == "verify") return cmdVerify(a);
        if (a.cmd == "model-write") return cmdModelWrite(a);
        if (a.cmd == "model-check") return cmdModelCheck(a);
        if (a.cmd == "open") return cmdOpen(a);
        throw std::runtime_error("unknown command " + a.cmd);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crashwriter: %s\n", e.what());
        return 3;
    }
}
