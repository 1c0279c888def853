// check-dir and audit-check: a company data directory as a whole. check-dir looks at every table with its
// structural index and the tag files the catalogue names for it (CDX and NSX), prints one line per table and
// a summary, and with --repair rebuilds the indexes of a damaged table through new files (repair.hpp).
// audit-check verifies the hash chain of the audit trail (QXAUDIT.DBF).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "commands.hpp"
#include "data/sql/indexfiles.hpp"
#include "repair.hpp"
#include "xbase/chain.hpp"
#include "xbase/check.hpp"
#include "xbase/error.hpp"
#include "xbase/expr.hpp"
#include "xbase/file.hpp"
#include "xbase/rebuild.hpp"
#include "xbase/table.hpp"

namespace xbtool {

using namespace xbase;
namespace fs = std::filesystem;

namespace {

// This name is compared against the upper-cased file name, so the audit trail is recognised in any
// letter case.
const char* kAuditTable = "QXAUDIT.DBF";

// Compares the extension, including its dot, without regard to case; ext must be given in lower
// case, e.g. "BENCH.DBF" matches ".dbf".
bool hasExtension(const fs::path& p, const char* ext) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e == ext;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// The header's flag that says the table has a structural .cdx.
bool flagsStructuralCdx(const std::string& table) {
    // Reads the 32-byte header and tests bit 0 of byte 28; a file shorter than 32 bytes counts as
    // not flagged.
    std::ifstream in(table, std::ios::binary);
    char header[32] = {};
    if (!in.read(header, sizeof header)) return false;
    return (static_cast<unsigned char>(header[28]) & 0x01) != 0;
}

// Returns an empty string when the chain verifies; otherwise one line naming the first breaking
// record, its sequence and the reason.
std::string chainLine(Table& t) {
    ChainReport r = verifyChain(t);
    if (!r.broken) return {};
    return "audit chain broken at record " + std::to_string(r.broken->recno) + " (sequence " +
           std::to_string(r.broken->sequence) + "): " + r.broken->reason;
}

// missing holds ready-made problem lines; missingTags holds what repair() can recreate for them.
struct TableFiles {
    std::string table;
    std::vector<std::string> bags;  // catalogue tag files that exist
    std::vector<std::string> missing;
    std::vector<TagSpec> missingTags;  // definitions of missing required files, when the catalogue has them
};

// For each catalogue tag of the table, looks up both NAME.cdx and NAME.nsx next to the table
// without regard to case, and keeps each file found once in bags. A required tag with neither file
// is reported and scheduled for rebuild as NAME.cdx, using the catalogue key and no FOR condition.
TableFiles filesOf(const std::string& table) {
    TableFiles f{table, {}, {}, {}};
    const std::string name = fs::path(table).filename().string();
    for (const qx::sql::CatalogTag& tag : qx::sql::catalogTags(name)) {
        bool found = false;
        for (const char* ext : {".cdx", ".nsx"}) {
            auto real = findFileNoCase((fs::path(table).parent_path() / (tag.name + ext)).string());
            if (!real) continue;
            found = true;
            if (std::find(f.bags.begin(), f.bags.end(), *real) == f.bags.end()) f.bags.push_back(*real);
        }
        if (!found && tag.required) {
            const std::string path = (fs::path(table).parent_path() / (tag.name + ".cdx")).string();
            f.missing.push_back("index file " + fs::path(path).filename().string() + " missing");
            TagSpec def;
            def.name = tag.name;
            def.keyExpr = tag.key;
            def.bagPath = path;
            f.missingTags.push_back(def);
        }
    }
    // Looks for a structural index only when the header flag is set.
    if (flagsStructuralCdx(table) && !fileExists(siblingPath(table, ".cdx")))
        f.missing.push_back("structural index " + fs::path(siblingPath(table, ".CDX")).filename().string() +
                            " missing (the header says there is one)");
    return f;
}

// Starts from the file-level problems, then opens the table read-only with the bags found and adds
// checkTable()'s findings. Any Error while opening or checking becomes one problem line; records
// and tags then keep the values the caller set.
std::vector<std::string> problemsOf(const TableFiles& f, uint32_t& records, size_t& tags) {
    std::vector<std::string> problems = f.missing;
    try {
        OpenOptions oo;
        oo.mode = OpenMode::ReadOnly;
        oo.indexes = f.bags;
        auto t = Table::open(f.table, oo);
        for (std::string& p : checkTable(*t)) problems.push_back(std::move(p));
        records = t->recordCount();
        tags = 0;
        for (IndexBag* b : t->bags()) tags += b->tags().size();
        // Only the audit trail table gets its hash chain verified.
        if (upper(fs::path(f.table).filename().string()) == kAuditTable)
            if (std::string c = chainLine(*t); !c.empty()) problems.push_back(c);
    } catch (const Error& e) {
        problems.push_back(e.what());
    }
    return problems;
}

// The catalogue's definition of a tag of this table, by name; none when the catalogue has no key for it.
std::optional<TagSpec> catalogueTag(const std::string& table, const std::string& tagName,
                                    const std::string& bag) {
    // Matches tag names without regard to case and skips catalogue entries with an empty key. The
    // result has no FOR condition, is neither unique nor descending, and lives in bag.
    for (const qx::sql::CatalogTag& tag : qx::sql::catalogTags(fs::path(table).filename().string()))
        if (!tag.key.empty() && upper(tag.name) == upper(tagName))
            return TagSpec{tag.name, tag.key, "", false, false, bag};
    return std::nullopt;
}

// Returns true only when the key and any FOR expression compile against the table's layout; a
// compile Error yields false.
bool compiles(const TagSpec& def, const RecordLayout& layout) {
    try {
        Expression::compile(def.keyExpr, layout);
        if (!def.forExpr.empty()) Expression::compile(def.forExpr, layout);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// The definitions a bag is rebuilt from: its own tag directory, each tag whose expression no longer compiles
// (a damaged tag header) replaced by the catalogue's; the catalogue's alone when the directory is unreadable.
std::vector<TagSpec> definitionsOf(const std::string& table, const std::string& bag,
                                   const RecordLayout& layout) {
    std::vector<TagSpec> defs;
    try {
        // If the tag directory cannot be read, falls back to the single catalogue tag named like
        // the bag's file stem; for example, "ORDERS.cdx" looks up tag ORDERS.
        defs = readTagDefinitions(bag);
    } catch (const Error&) {
        if (auto c = catalogueTag(table, fs::path(bag).stem().string(), bag)) defs.push_back(*c);
    }
    // Replaces each tag that fails to compile with the catalogue's definition. If the catalogue
    // has none, the repair of this table stops with a Corrupt error.
    for (TagSpec& def : defs) {
        if (compiles(def, layout)) continue;
        auto c = catalogueTag(table, def.name, bag);
        if (!c)
            throw Error(ErrorCode::Corrupt,
                        bag + ": tag " + def.name + " is damaged and the catalogue has no key for it");
        def = *c;
    }
    // Reached when neither the tag directory nor the catalogue yields a single tag; the message
    // points to reindex with explicit tags.
    if (defs.empty())
        throw Error(ErrorCode::Corrupt,
                    bag +
                        ": its tags cannot be read and the catalogue has none; give them to "
                        "xbase reindex --bag " +
                        bag + " --tag ...");
    return defs;
}

// Every bag of the table rebuilt through a new file (repair.hpp).
void repair(const TableFiles& f) {
    RebuildPlan plan;
    plan.table = f.table;
    std::vector<std::string> bags;
    // The structural bag, when structuralBagPath() returns a path, comes first, followed by the
    // catalogue bags that exist.
    if (std::string s = structuralBagPath(f.table); !s.empty()) bags.push_back(s);
    bags.insert(bags.end(), f.bags.begin(), f.bags.end());
    OpenOptions oo;
    oo.mode = OpenMode::ReadOnly;
    // The layout is read with the structural index left closed, so a damaged index file cannot
    // stop the rebuild from learning the record layout.
    oo.openStructural = false;
    const RecordLayout layout = Table::open(f.table, oo)->layout();
    for (const std::string& bag : bags) plan.bags.emplace_back(bag, definitionsOf(f.table, bag, layout));
    for (const TagSpec& t : f.missingTags) {
        // Missing files whose catalogue tag has no key cannot be rebuilt and are skipped; each
        // other missing file becomes its own single-tag bag.
        if (t.keyExpr.empty()) continue;
        plan.bags.emplace_back(t.bagPath, std::vector<TagSpec>{t});
    }
    runRebuild(plan);
}

}  // namespace

int cmdCheckDir(const Args& args) {
    Options o = parseOptions(args, {}, {"repair"});
    if (o.positional.empty()) throw std::runtime_error("missing data directory");
    const fs::path dir = o.positional[0];
    if (!fs::is_directory(dir)) throw std::runtime_error(dir.string() + ": not a directory");
    std::vector<std::string> tables;
    // Collects only regular files ending in .dbf in any letter case, then sorts them by
    // upper-cased file name so the output order does not depend on directory order.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && hasExtension(e.path(), ".dbf")) tables.push_back(e.path().string());
    std::sort(tables.begin(), tables.end(), [](const std::string& a, const std::string& b) {
        return upper(fs::path(a).filename().string()) < upper(fs::path(b).filename().string());
    });
    int sound = 0, damaged = 0, repaired = 0;
    for (const std::string& table : tables) {
        const std::string name = fs::path(table).filename().string();
        TableFiles files = filesOf(table);
        uint32_t records = 0;
        size_t tags = 0;
        std::vector<std::string> problems = problemsOf(files, records, tags);
        // A repair failure is caught and kept so the table is still examined again. filesOf() is
        // called again because the repair may have created index files.
        if (!problems.empty() && o.has("repair")) {
            std::string failure;
            try {
                repair(files);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            files = filesOf(table);
            std::vector<std::string> after = problemsOf(files, records, tags);
            // A table fixed by the repair counts as both repaired and sound, and its line quotes
            // the first problem found before the repair.
            if (after.empty()) {
                std::printf("%-14s repaired: %u records, %zu tags (was: %s)\n", name.c_str(), records, tags,
                            problems.front().c_str());
                ++repaired;
                ++sound;
                continue;
            }
            // When problems remain, a repair exception message is placed first among them.
            if (!failure.empty()) after.insert(after.begin(), "repair failed: " + failure);
            problems = after;
        }
        if (problems.empty()) {
            std::printf("%-14s ok: %u records, %zu tags\n", name.c_str(), records, tags);
            ++sound;
            continue;
        }
        ++damaged;
        std::printf("%-14s DAMAGED: %s\n", name.c_str(), problems.front().c_str());
        // Prints at most four problems per table; seven problems give the first line, three
        // indented lines and "(3 more)".
        const size_t shown = std::min<size_t>(problems.size(), 4);
        for (size_t i = 1; i < shown; ++i) std::printf("%-14s   %s\n", "", problems[i].c_str());
        if (problems.size() > shown) std::printf("%-14s   (%zu more)\n", "", problems.size() - shown);
    }
    std::printf("%zu tables: %d sound, %d damaged", tables.size(), sound, damaged);
    if (o.has("repair")) std::printf(", %d repaired", repaired);
    std::printf("\n");
    // Returns 1 when any table stayed damaged, even if others were repaired.
    return damaged ? 1 : 0;
}

int cmdAuditCheck(const Args& args) {
    Options o = parseOptions(args, {}, {});
    if (o.positional.empty()) throw std::runtime_error("missing data directory");
    // Looks up the audit table in the given directory without regard to case.
    auto path = findFileNoCase((fs::path(o.positional[0]) / kAuditTable).string());
    if (!path) throw Error(ErrorCode::NotFound, o.positional[0] + ": no audit trail (" + kAuditTable + ")");
    OpenOptions oo;
    oo.mode = OpenMode::ReadOnly;
    // The structural index is not opened for the chain check.
    oo.openStructural = false;
    auto t = Table::open(*path, oo);
    ChainReport r = verifyChain(*t);
    if (r.broken) {
        std::printf("%s: record %u (sequence %lld) breaks the chain: %s\n", path->c_str(), r.broken->recno,
                    static_cast<long long>(r.broken->sequence), r.broken->reason.c_str());
        return 1;
    }
    std::printf("ok: %u records, chain intact\n", r.records);
    return 0;
}

}  // namespace xbtool
