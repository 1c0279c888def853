#pragma once
// The benchmark's generated company: tickets with their three tag files,
// clients, items, suppliers and the silo tables, written with the engine in
// the layouts of the table list (data/sql/layouts.hpp).

#include <cstdint>
#include <filesystem>

namespace sqlbench {

// Writes every table of the company into dir (which must hold none yet).
void makeCompany(const std::filesystem::path& dir, int64_t tickets);

}  // namespace sqlbench
