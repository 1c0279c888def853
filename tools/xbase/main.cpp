// xbase: the table tool for installers and for checking data directories.
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>

#include "commands.hpp"
#include "xbase/error.hpp"

namespace {

// Printed on stdout for --help or -h. It goes to stderr, with exit code 2, when no command is
// given or the command is unknown.
const char* kUsage =
    "usage:\n"
    "  xbase info T.dbf [--index BAG]...\n"
    "  xbase create T.dbf --fields \"NAME TYPE WIDTH DEC, ...\" [--memo fpt|dbt] [--codepage 850|1252] "
    "[--vfp]\n"
    "  xbase append T.dbf FILE.jsonl [--shared] [--durable] [--index BAG]...\n"
    "  xbase index T.dbf --tag NAME --key EXPR [--for EXPR] [--unique] [--descending] [--bag "
    "FILE.cdx|FILE.nsx]\n"
    "  xbase dump T.dbf [--order TAG] [--index BAG]... [--filter EXPR] [--deleted] [--format jsonl|tsv]\n"
    "  xbase check T.dbf [--index BAG]... [--repair [--bag BAG] [--tag NAME --key EXPR [--for EXPR] "
    "[--unique] [--descending]]...]\n"
    "  xbase reindex T.dbf [--index BAG]... [--bag BAG] [--tag NAME --key EXPR [--for EXPR] [--unique] "
    "[--descending]]...\n"
    "  xbase bench [--records N] [--nsx] [--shared N] [--commit N] [--dir DIR]\n"
    "  xbase check-dir DATADIR [--repair]\n"
    "  xbase audit-check DATADIR\n"
    "  xbase sql DATADIR \"STATEMENT\" [--param NAME=VALUE]... [--no-index]\n";

}  // namespace

namespace xbtool {

bool Options::has(const std::string& flag) const {
    for (const auto& f : flags)
        if (f == flag) return true;
    return false;
}

// Linear scans. With a repeated option, get returns the first value and all returns every value in
// command-line order.
std::string Options::get(const std::string& name, const std::string& fallback) const {
    for (const auto& [k, v] : values)
        if (k == name) return v;
    return fallback;
}

std::vector<std::string> Options::all(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : values)
        if (k == name) out.push_back(v);
    return out;
}

// Sorts args into positional words, flags and name/value pairs. Anything not starting with "--",
// and a bare "--", is positional. A name listed as both a flag and a value option counts as a
// flag. A value option takes the next argument whatever it looks like, so --filter --deleted
// stores "--deleted" as the filter. Unknown options, and a value option given last, throw
// std::runtime_error.
Options parseOptions(const Args& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flagOptions) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            o.positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        bool isValue = false, isFlag = false;
        for (const auto& v : valueOptions) isValue |= v == name;
        for (const auto& f : flagOptions) isFlag |= f == name;
        if (isFlag) {
            o.flags.push_back(name);
        } else if (isValue) {
            if (i + 1 >= args.size()) throw std::runtime_error("option --" + name + " needs a value");
            o.values.emplace_back(name, args[++i]);
        } else {
            throw std::runtime_error("unknown option " + a);
        }
    }
    return o;
}

}  // namespace xbtool

// Dispatches the first argument to its command, passing the remaining arguments. Exit codes are 0
// for help or the command's own result, 2 for usage errors and std::exception, and 1 for
// xbase::Error. xbase::Error is caught first, so it keeps 1 even if it derives from
// std::exception.
int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::map<std::string, int (*)(const xbtool::Args&)> commands = {
        {"info", xbtool::cmdInfo},
        {"create", xbtool::cmdCreate},
        {"append", xbtool::cmdAppend},
        {"index", xbtool::cmdIndex},
        {"dump", xbtool::cmdDump},
        {"check", xbtool::cmdCheck},
        {"reindex", xbtool::cmdReindex},
        {"bench", xbtool::cmdBench},
        {"sql", xbtool::cmdSql},
        {"check-dir", xbtool::cmdCheckDir},
        {"audit-check", xbtool::cmdAuditCheck},
    };
    // Command names match exactly, case included.
    auto it = commands.find(argv[1]);
    if (it == commands.end()) {
        std::fprintf(stderr, "xbase: unknown command '%s'\n%s", argv[1], kUsage);
        return 2;
    }
    xbtool::Args args(argv + 2, argv + argc);
    try {
        return it->second(args);
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "xbase %s: %s\n", argv[1], e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xbase %s: %s\n", argv[1], e.what());
        return 2;
    }
}
