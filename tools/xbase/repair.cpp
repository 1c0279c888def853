// reindex and check --repair: every bag of a table rebuilt from its tag
// definitions, which come from the bag's tag directory or, when that cannot
// be read, from --tag groups on the command line.
#include "repair.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "commands.hpp"
#include "xbase/error.hpp"
#include "xbase/rebuild.hpp"
#include "xbase/table.hpp"

namespace xbtool {

using namespace xbase;

namespace {

const char* kTagUsage = "--tag NAME --key EXPR [--for EXPR] [--unique] [--descending]";

// Returns a progress callback that holds lastTag by reference, so lastTag must outlive it. On a
// terminal it redraws one line with \r and starts a new line when the tag changes; otherwise it
// prints one line per tag once done reaches total. Percent uses 64-bit arithmetic so done*100
// cannot overflow; done 50 of 200 gives 25, and a total of 0 shows 100.
Table::Progress progressPrinter(std::string& lastTag) {
    bool tty = isatty(STDERR_FILENO);
    return [&lastTag, tty](const std::string& tag, uint32_t done, uint32_t total) {
        if (tag != lastTag && !lastTag.empty() && tty) std::fputc('\n', stderr);
        lastTag = tag;
        unsigned pct = total ? unsigned(uint64_t(done) * 100 / total) : 100;
        if (tty)
            std::fprintf(stderr, "\r%-10s %3u%% (%u/%u)", tag.c_str(), pct, done, total);
        else if (done == total)
            std::fprintf(stderr, "%s %u/%u\n", tag.c_str(), done, total);
    };
}

}  // namespace

// Takes --tag groups out of args. --key, --for, --unique and --descending attach to the latest
// --tag, with a later --key or --for replacing an earlier one. Every other argument goes to rest,
// in order. cur is taken again after each push_back because growth can move the elements. Each tag
// must end up with a key expression.
TagArgs splitTagArgs(const Args& args) {
    TagArgs out;
    TagSpec* cur = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool takesValue = a == "--tag" || a == "--key" || a == "--for";
        if (takesValue && i + 1 >= args.size()) throw std::runtime_error("option " + a + " needs a value");
        if (a == "--tag") {
            out.tags.push_back({});
            cur = &out.tags.back();
            cur->name = args[++i];
        } else if (a == "--key" || a == "--for" || a == "--unique" || a == "--descending") {
            if (!cur) throw std::runtime_error(a + " belongs to a --tag given before it");
            if (a == "--key") cur->keyExpr = args[++i];
            if (a == "--for") cur->forExpr = args[++i];
            if (a == "--unique") cur->unique = true;
            if (a == "--descending") cur->descending = true;
        } else {
            out.rest.push_back(a);
        }
    }
    for (const TagSpec& t : out.tags)
        if (t.keyExpr.empty()) throw std::runtime_error("--tag " + t.name + " needs --key EXPR");
    return out;
}

// Bags are ordered as the structural bag, then the --index bags, then the target if it is not
// listed yet. Paths are resolved case-insensitively when found and kept as given otherwise. With
// tags but no --bag, the target is the structural bag, or a new .cdx beside the table when there
// is none. The target takes the given definitions, and every other bag must have a readable tag
// directory. The error adds the --bag hint only for non-structural bags, since the structural one
// is the default target.
RebuildPlan planRebuild(const std::string& table, const std::vector<std::string>& indexes,
                        const std::vector<TagSpec>& given, const std::string& givenBag) {
    auto real = findFileNoCase(table);
    if (!real) throw Error(ErrorCode::NotFound, table + ": file not found");
    RebuildPlan plan;
    plan.table = *real;
    std::vector<std::string> bags;
    std::string structural = structuralBagPath(*real);
    if (!structural.empty()) bags.push_back(structural);
    for (const std::string& b : indexes) bags.push_back(findFileNoCase(b).value_or(b));
    std::string target = givenBag;
    if (!given.empty() && target.empty())
        target = structural.empty() ? siblingPath(*real, ".cdx") : structural;
    if (!target.empty()) {
        target = findFileNoCase(target).value_or(target);
        bool listed = false;
        for (const std::string& b : bags) listed |= b == target;
        if (!listed) bags.push_back(target);
    }
    for (const std::string& bag : bags) {
        if (bag == target) {
            plan.bags.emplace_back(bag, given);
            continue;
        }
        try {
            plan.bags.emplace_back(bag, readTagDefinitions(bag));
        } catch (const Error& e) {
            throw Error(ErrorCode::Corrupt,
                        std::string(e.what()) + "\n" + bag + ": give its tags on the command line: " +
                            kTagUsage + " (repeatable)" + (bag == structural ? "" : ", with --bag " + bag));
        }
    }
    return plan;
}

void runRebuild(const RebuildPlan& plan) {
    OpenOptions oo;
    oo.mode = OpenMode::Exclusive;
    oo.openStructural = false;  // a damaged bag must not keep the table from opening
    auto t = Table::open(plan.table, oo);
    std::string lastTag;
    Table::Progress progress = progressPrinter(lastTag);
    // lastTag is cleared after each bag, once the terminal line is ended, so the next bag's first
    // tag does not print an extra newline. All bags share one commit at the end.
    for (const auto& [bag, tags] : plan.bags) {
        t->rebuildBag(bag, tags, progress);
        if (isatty(STDERR_FILENO) && !lastTag.empty()) std::fputc('\n', stderr);
        lastTag.clear();
    }
    t->commit();
}

int cmdReindex(const Args& args) {
    // Tag groups are split off first, because parseOptions would reject --tag and --key as unknown
    // options.
    TagArgs split = splitTagArgs(args);
    Options o = parseOptions(split.rest, {"index", "bag"}, {});
    if (o.positional.empty()) throw std::runtime_error("missing table");
    if (!o.get("bag").empty() && split.tags.empty())
        throw std::runtime_error("--bag goes with --tag definitions");
    runRebuild(planRebuild(o.positional[0], o.all("index"), split.tags, o.get("bag")));
    return 0;
}

}  // namespace xbtool
