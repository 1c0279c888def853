#pragma once
// Hash-chained tables: every record carries a sequence number, the hash of the record before it and the
// SHA-256 of its own fields together with that previous hash. A record changed afterwards no longer matches
// its hash; a record removed leaves a gap in the sequence and a previous hash that names no record; a record
// marked deleted is reported as removed. Records are only ever appended, under the table's append lock, so
// stations appending at once each chain to the record that is really last.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "table.hpp"

namespace xbase {

struct ChainFields {
    std::string sequence = "SEQ";      // N: 1, 2, 3...
    std::string previous = "HASHANT";  // C 64: the previous record's hash (64 zeros for the first)
    std::string hash = "HASH";         // C 64: lower-case hex SHA-256
};

// The hash of the current record (appended, edited or read): SHA-256 over every field but the hash field,
// each as its name, a unit separator, its text (Table::getText: memo text, trimmed character data) and a
// record separator, in field order.
std::string chainHash(Table& table, const ChainFields& names = {});

// Appends one record: fill() puts the caller's fields into the blank record; the sequence, the previous
// hash and the hash are set here, all under the append lock, as one change. Returns the record number.
// Throws Error(AppendLock) when the lock cannot be taken.
uint32_t appendChained(Table& table, const std::function<void(Table&)>& fill, const ChainFields& names = {});

struct ChainBreak {
    uint32_t recno = 0;    // the first record that does not fit the chain
    int64_t sequence = 0;  // its sequence number as stored
    std::string reason;
};
struct ChainReport {
    uint32_t records = 0;  // records looked at
    std::optional<ChainBreak> broken;
};
// Walks the table in natural order from the first record (deleted ones included).
ChainReport verifyChain(Table& table, const ChainFields& names = {});

}  // namespace xbase
