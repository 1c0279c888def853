/*
 * Implements the info, create, index and check sub-commands of the table tool, plus
 * shareSummary(), which reports the network share a table sits on. Each command parses its
 * arguments with parseOptions(), takes the table path from the first positional argument through
 * onePath(), works through Table and prints to standard output. info opens the table read-only
 * together with any --index bags. index opens it exclusively so it can add and commit a tag. check
 * runs its verification a second time after rebuilding the indexes when --repair is given and
 * problems were found.
 */
#include "commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "json.hpp"
#include "repair.hpp"
#include "xbase/check.hpp"
#include "xbase/error.hpp"
#include "xbase/mount.hpp"
#include "xbase/table.hpp"

namespace xbtool {

using namespace xbase;

namespace {

// Uses only the first positional argument and ignores any others; what names the missing item in
// the error message.
std::string onePath(const Options& o, const char* what) {
    if (o.positional.empty()) throw std::runtime_error(std::string("missing ") + what);
    return o.positional[0];
}

// Passes every --index value on as an extra index to open with the table.
std::unique_ptr<Table> openWith(const std::string& path, OpenMode mode, const Options& o) {
    OpenOptions oo;
    oo.mode = mode;
    oo.indexes = o.all("index");
    return Table::open(path, oo);
}

// Any key type other than the three listed prints as "L".
const char* keyTypeName(KeyType t) {
    switch (t) {
        case KeyType::Character:
            return "C";
        case KeyType::Numeric:
            return "N";
        case KeyType::Date:
            return "D";
        default:
            return "L";
    }
}

// Strips spaces and tabs at both ends. An all-blank string is emptied by the first erase
// (find_first_not_of returns npos); the second then erases from 0, so "  " becomes "".
std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

}  // namespace

// The network share a table lives on, with the mount options that matter
// ("cifs vers=3.1.1 cache=strict actimeo=1"); empty on a local disk. Asked of
// the folder: a second descriptor of the table, once closed, would drop this
// process's locks on it.
std::string shareSummary(const std::string& table) {
    // The folder keeps its trailing slash; a bare file name with no slash uses the current
    // directory ".".
    size_t slash = table.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : table.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened yields an empty summary instead of an error.
    if (fd < 0) return {};
    std::string summary = fileSystemOf(fd, table).summary;
    ::close(fd);
    return summary;
}

int cmdInfo(const Args& args) {
    Options o = parseOptions(args, {"index"}, {});
    auto t = openWith(onePath(o, "table"), OpenMode::ReadOnly, o);
    char version[8];
    // Prints the version byte as two hex digits, e.g. 48 prints "0x30"; the buffer fits "0xFF"
    // plus its terminator.
    std::snprintf(version, sizeof version, "0x%02X", t->versionByte());
    std::cout << "table      " << t->path() << "\n"
              << "version    " << version << "\n"
              << "code page  " << static_cast<int>(t->codePage()) << "\n"
              << "records    " << t->recordCount() << "\n"
              << "header     " << t->headerLength() << " bytes, record " << t->layout().recordLength
              << " bytes\n";
    if (std::string share = shareSummary(t->path()); !share.empty())
        std::cout << "share      " << share << "\n";
    // This line is printed only for tables that have a memo file; the block size comes from that
    // memo file.
    if (MemoFile* m = t->memo())
        std::cout << "memo       " << m->path() << " (" << (m->kind() == MemoKind::Fpt ? "FPT" : "DBT")
                  << ", block " << m->blockSize() << ")\n";
    std::cout << "fields\n";
    for (const FieldDef& f : t->fields())
        std::printf("  %-10s %c %4u %2u\n", f.name.c_str(), f.type, unsigned(f.length), unsigned(f.decimals));
    for (IndexBag* bag : t->bags()) {
        std::cout << "index      " << bag->path() << " ("
                  << (bag->format() == IndexFormat::Cdx ? "CDX" : "NSX") << ")\n";
        for (Tag* tag : bag->tags()) {
            const TagInfo& i = tag->info();
            std::cout << "  " << i.name << "  key " << i.keyExpr << "  (" << keyTypeName(i.keyType) << " "
                      << i.keyLength << ")";
            if (!i.forExpr.empty()) std::cout << "  for " << i.forExpr;
            if (i.unique) std::cout << "  unique";
            if (i.descending) std::cout << "  descending";
            std::cout << "\n";
        }
    }
    return 0;
}

int cmdCreate(const Args& args) {
    Options o = parseOptions(args, {"fields", "memo", "codepage"}, {"vfp"});
    std::string path = onePath(o, "table");
    std::vector<FieldSpec> fields;
    std::stringstream list(o.get("fields"));
    std::string item;
    // --fields is a comma-separated list of "NAME TYPE WIDTH DEC" items; blank items are skipped.
    while (std::getline(list, item, ',')) {
        item = trim(item);
        if (item.empty()) continue;
        std::istringstream parts(item);
        FieldSpec f;
        std::string type;
        int width = 0, dec = 0;
        // A name and a one-character type are required. Width and decimals are optional and stay 0
        // when absent, so "NOME C 40" gives width 40 and 0 decimals.
        if (!(parts >> f.name >> type) || type.size() != 1)
            throw std::runtime_error("bad field \"" + item + "\" (want NAME TYPE WIDTH DEC)");
        parts >> width >> dec;
        // These bounds match the uint16_t and uint8_t types the values are stored in.
        if (width < 0 || width > 65535 || dec < 0 || dec > 255)
            throw std::runtime_error("bad width or decimals in \"" + item + "\"");
        f.type = type[0];
        f.length = static_cast<uint16_t>(width);
        f.decimals = static_cast<uint8_t>(dec);
        fields.push_back(f);
    }
    if (fields.empty()) throw std::runtime_error("--fields is required");
    CreateOptions co;
    std::string memo = o.get("memo", "fpt");
    if (memo != "fpt" && memo != "dbt") throw std::runtime_error("--memo must be fpt or dbt");
    co.memoKind = memo == "dbt" ? MemoKind::Dbt : MemoKind::Fpt;
    // A DBT memo selects the dBase III flavour; --vfp is applied afterwards and overrides it.
    if (memo == "dbt") co.flavor = TableFlavor::Dbase3;
    std::string cp = o.get("codepage", "850");
    if (cp != "850" && cp != "1252") throw std::runtime_error("--codepage must be 850 or 1252");
    co.codePage = cp == "1252" ? CodePage::Cp1252 : CodePage::Cp850;
    if (o.has("vfp")) co.flavor = TableFlavor::Vfp;
    Table::create(path, fields, co);
    return 0;
}

int cmdIndex(const Args& args) {
    Options o = parseOptions(args, {"tag", "key", "for", "bag"}, {"unique", "descending"});
    std::string path = onePath(o, "table");
    TagSpec def;
    def.name = o.get("tag");
    def.keyExpr = o.get("key");
    def.forExpr = o.get("for");
    def.bagPath = o.get("bag");
    def.unique = o.has("unique");
    def.descending = o.has("descending");
    if (def.name.empty() || def.keyExpr.empty()) throw std::runtime_error("--tag and --key are required");
    OpenOptions oo;
    oo.mode = OpenMode::Exclusive;
    auto t = Table::open(path, oo);
    // commit() is called explicitly after the tag is created, before the table is closed at the
    // end of scope.
    t->createTag(def);
    t->commit();
    return 0;
}

int cmdCheck(const Args& args) {
    TagArgs split = splitTagArgs(args);
    Options o = parseOptions(split.rest, {"index", "bag"}, {"repair"});
    std::string path = onePath(o, "table");
    // splitTagArgs() removes the --tag names from the arguments first; they are accepted only
    // together with a repair.
    if (!split.tags.empty() && !o.has("repair")) throw std::runtime_error("--tag goes with --repair");
    uint32_t records = 0;
    size_t tags = 0;
    // The check can be run again: the counts are reset each time, so the final ok line reflects
    // the last run. With --repair, an error while opening becomes a reported problem instead of
    // ending the command, so the rebuild still runs.
    auto check = [&] {
        try {
            auto t = openWith(path, OpenMode::ReadOnly, o);
            std::vector<std::string> problems = checkTable(*t);
            records = t->recordCount();
            tags = 0;
            for (IndexBag* b : t->bags()) tags += b->tags().size();
            return problems;
        } catch (const Error& e) {
            if (!o.has("repair")) throw;
            return std::vector<std::string>{e.what()};  // a bag that does not even open: repair it
        }
    };
    std::vector<std::string> problems = check();
    if (!problems.empty() && o.has("repair")) {
        for (const std::string& p : problems) std::cout << p << "\n";
        std::cout << "repair: rebuilding the indexes\n";
        // The rebuild plan uses the --index bags, the --tag names and --bag; the table is then
        // checked again.
        runRebuild(planRebuild(path, o.all("index"), split.tags, o.get("bag")));
        problems = check();
    }
    for (const std::string& p : problems) std::cout << p << "\n";
    if (problems.empty()) std::cout << "ok: " << records << " records, " << tags << " tags\n";
    // Returns 1 when problems remain, including after a repair.
    return problems.empty() ? 0 : 1;
}

}  // namespace xbtool
