#pragma once
// Helpers shared by the table-engine tests: a temporary folder removed at
// the end of the test, and index entries fed from a vector.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "xbase/index.hpp"

namespace xbasetest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qx_xbase_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        m_dir = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (m_dir / name).string(); }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

using Entry = std::pair<std::string, uint32_t>;

// Entries of a new tag, already in ascending (key, recno) order.
class VectorSource : public xbase::EntrySource {
public:
    explicit VectorSource(const std::vector<Entry>& v) : m_v(v) {}
    bool next(const char*& key, uint32_t& recno) override {
        if (m_i >= m_v.size()) return false;
        key = m_v[m_i].first.data();
        recno = m_v[m_i].second;
        ++m_i;
        return true;
    }

private:
    const std::vector<Entry>& m_v;
    size_t m_i = 0;
};

}  // namespace xbasetest

#include "xbase/table.hpp"
