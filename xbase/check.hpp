#pragma once
// Consistency check of a table against its open index tags.

#include <string>
#include <vector>

#include "table.hpp"

namespace xbase {

// Checks every tag of every open bag: the bag's page structure, and that the
// tag holds exactly the keys its expression gives for the records that pass
// its FOR clause (UNIQUE: each key value once), in ascending order.
// Returns one line per problem; empty when clean.
std::vector<std::string> checkTable(Table& table);

}  // namespace xbase
