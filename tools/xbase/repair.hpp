#pragma once
// Rebuild plans of the table tool: which bags of a table to rebuild and from
// which tag definitions.

#include <string>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "xbase/table.hpp"

namespace xbtool {

// --tag NAME --key EXPR [--for EXPR] [--unique] [--descending] groups taken
// out of the arguments; rest holds everything else.
struct TagArgs {
    std::vector<xbase::TagSpec> tags;
    Args rest;
};
TagArgs splitTagArgs(const Args& args);

struct RebuildPlan {
    std::string table;
    std::vector<std::pair<std::string, std::vector<xbase::TagSpec>>> bags;
};
// The structural bag and the further bags, each with its definitions from
// its tag directory; the given definitions replace those of givenBag (the
// structural bag when empty, created when there is none). Throws naming the
// bag, and how to give its tags, when a directory cannot be read.
RebuildPlan planRebuild(const std::string& table, const std::vector<std::string>& indexes,
                        const std::vector<xbase::TagSpec>& given, const std::string& givenBag);
// Opens the table exclusively (without its bags) and rebuilds every bag of
// the plan atomically, with progress on standard error.
void runRebuild(const RebuildPlan& plan);

}  // namespace xbtool
