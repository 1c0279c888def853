#pragma once
// The same company as plain SQLite tables, for measuring the bridge against
// SQLite's own storage: same rows, one index per tag, ANALYZE run.

#include <filesystem>
#include <string>

struct sqlite3;

namespace sqlbench {

// Copies every table the bridge connection db declares into a new SQLite
// file at path (written beside it and renamed into place when complete).
// Throws std::runtime_error on failure.
void exportNative(sqlite3* db, const std::filesystem::path& dataDir, const std::filesystem::path& path);

}  // namespace sqlbench
