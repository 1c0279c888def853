#pragma once
// Sub-commands of the table tool. Each returns the process exit status.

#include <string>
#include <vector>

namespace xbtool {

using Args = std::vector<std::string>;

int cmdInfo(const Args& args);
int cmdCreate(const Args& args);
int cmdAppend(const Args& args);
int cmdIndex(const Args& args);
int cmdDump(const Args& args);
int cmdCheck(const Args& args);
int cmdReindex(const Args& args);
int cmdBench(const Args& args);
int cmdSql(const Args& args);
int cmdCheckDir(const Args& args);
int cmdAuditCheck(const Args& args);

// Option parsing shared by the commands: "--name value" pairs, flags and
// positional arguments.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> flags;
    bool has(const std::string& flag) const;
    std::string get(const std::string& name, const std::string& fallback = {}) const;
    std::vector<std::string> all(const std::string& name) const;
};
// valueOptions: names that take a value; flagOptions: names that don't.
// Throws std::runtime_error for an unknown option or a missing value.
Options parseOptions(const Args& args, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flagOptions);

}  // namespace xbtool
