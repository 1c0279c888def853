#pragma once
// The SQLite module "xbase": one virtual table per table file.

#include <string>

#include "bridge.hpp"

struct sqlite3;

namespace sqlbridge {

// Registers the module on db; the options travel with it.
int registerModule(sqlite3* db, const std::string& dataDir, const Options& options);

}  // namespace sqlbridge
