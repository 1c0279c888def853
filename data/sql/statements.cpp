/*
 * Joins the registry, ticket and print statement families into one list built on first use, and
 * finds a statement by exact name with a linear scan.
 */
#include "data/sql/statements.hpp"

#include <vector>

#include "data/sql/fragments.hpp"

namespace qx::sql {

std::span<const NamedStatement> allStatements() {
    // A function-local static is initialised once, even with concurrent callers, so the returned
    // span stays valid for the rest of the program.
    static const std::vector<NamedStatement> all = [] {
        std::vector<NamedStatement> v;
        for (auto family : {detail::registryStatements(), detail::ticketStatements(), detail::printStatements()})
            v.insert(v.end(), family.begin(), family.end());
        return v;
    }();
    return all;
}

const NamedStatement* findStatement(std::string_view name) {
    // The match is exact and case-sensitive; if two statements share a name, the first in family
    // order wins.
    for (const NamedStatement& s : allStatements())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace qx::sql
