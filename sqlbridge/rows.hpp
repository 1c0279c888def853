#pragma once
// Records and columns of one statement's cursor: runs of records read in one
// block, single look-ups (the inner side of a join) answered from a small
// cache of aligned blocks, and columns decoded straight from the record
// bytes, only those the statement asks for.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "xbase/table.hpp"

namespace sqlbridge {

class RecordCache {
public:
    // Starts a statement on table (the cache never outlives it).
    void reset(xbase::Table* table);
    // Record r's bytes, or null when the file does not hold it; run is how
    // many consecutive records from r on the caller is about to want.
    const uint8_t* get(uint32_t r, uint32_t run);
    // Record r's bytes when the last run read holds them, else null.
    const uint8_t* inRun(uint32_t r) const { return m_run.find(r, m_len); }
    // The table holds count records: when they fit the cache, scans read
    // them into it too, so a table scanned once per row of another (a join
    // without an index) is read from the file once per statement.
    void setCount(uint32_t count);

private:
    struct Block {
        uint32_t first = 0, count = 0;
        std::vector<uint8_t> data;
        const uint8_t* find(uint32_t r, size_t len) const {
            return r >= first && r < first + count ? &data[size_t(r - first) * len] : nullptr;
        }
    };
    const uint8_t* read(Block& b, uint32_t first, uint32_t count, uint32_t r);

    xbase::Table* m_table = nullptr;
    size_t m_len = 1;
    uint32_t m_slotRecords = 1;
    int m_misses = 0;
    bool m_small = false;
    Block m_run;
    std::vector<Block> m_slots;
};

// An index of one column built in memory for one statement: the inner side
// of a join on a column that no tag covers, as SQLite builds for its own
// tables. Character fields compare without trailing blanks (the XBASE
// collation), numeric fields by value.
class ColumnIndex {
public:
    bool built() const { return m_built; }
    // Indexes the visible records 1..count of field f.
    void build(RecordCache& records, const xbase::FieldDef& f, uint32_t count, xbase::CodePage cp);
    // The records whose field equals value (none for NULL), or null when the
    // value's kind cannot be matched exactly here (scan the table then).
    const std::vector<uint32_t>* find(sqlite3_value* value) const;

private:
    std::optional<std::string> keyOf(sqlite3_value* value) const;
    bool m_built = false;
    bool m_numeric = false;
    xbase::CodePage m_cp = xbase::CodePage::Cp850;
    std::unordered_map<std::string, std::vector<uint32_t>> m_map;
    std::vector<uint32_t> m_none;
};

// Sets the SQL value of field f of a record: text in UTF-8 (character
// fields without trailing blanks), integers or reals by the decimals, ISO
// dates (empty: NULL), date-times "YYYY-MM-DD HH:MM:SS", logicals 0/1, memos.
void resultField(sqlite3_context* ctx, const xbase::FieldDef& f, const uint8_t* record, xbase::Table& table);

}  // namespace sqlbridge
