/*
 * Builds, appends and verifies hash-chained records in a table. chainHash turns the current
 * record's fields, all but the hash field, into one text and hashes it with SHA-256 as lower-case
 * hex. appendChained takes the table's append lock, reads the last record's hash and sequence, and
 * then writes a new record whose sequence, previous hash and own hash continue the chain.
 * verifyChain walks the records in record-number order, redoes the same hash and stops at the
 * first record that does not fit.
 */
#include "chain.hpp"

#include <openssl/evp.h>

#include <cmath>
#include <memory>

#include "error.hpp"

namespace xbase {

namespace {

const std::string kZeros(64, '0');

// SHA-256 gives 32 digest bytes, so the result is 64 hex characters, the same width as kZeros and
// the 64-character hash fields.
std::string hexSha256(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        fail(ErrorCode::Io, "SHA-256 not available");
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

int64_t sequenceOf(Table& t, int field) {
    Value v = t.get(field);
    // A sequence field that is not numeric counts as 0; verifyChain always expects 1 or more, so
    // such a record is reported as out of sequence.
    return v.type() == ValueType::Numeric ? int64_t(std::llround(v.num())) : 0;
}

// Ends the append lock on every way out.
struct AppendLock {
    Table& t;
    ~AppendLock() { t.unlockAppend(); }
};

}  // namespace

// Example: fields A and B plus the hash field give the text "A", 0x1F, A's text, 0x1E, "B", 0x1F,
// B's text, 0x1E. The previous-hash field is included, so each hash also covers the record before
// it.
std::string chainHash(Table& table, const ChainFields& names) {
    const int hashField = table.fieldIndex(names.hash);
    std::string text;
    const auto& fields = table.fields();
    for (int i = 0; i < int(fields.size()); ++i) {
        if (i == hashField) continue;
        text += fields[i].name;
        text += '\x1f';
        text += table.getText(i);
        text += '\x1e';
    }
    return hexSha256(text);
}

uint32_t appendChained(Table& table, const std::function<void(Table&)>& fill, const ChainFields& names) {
    const int seq = table.fieldIndex(names.sequence);
    const int previous = table.fieldIndex(names.previous);
    const int hash = table.fieldIndex(names.hash);
    if (!table.lockAppend(true)) fail(ErrorCode::AppendLock, table.path() + ": append lock not taken");
    // The guard is made only after the lock was taken, so unlockAppend runs only for a lock this
    // call holds, on return and on throw alike.
    AppendLock guard{table};
    std::string before = kZeros;
    int64_t next = 1;
    if (const uint32_t last = table.recordCount(); last > 0) {
        // The last record is read only after the lock is held, so a record that another station
        // appended a moment ago is the one chained to.
        table.goTo(last);  // read under the lock: the record another station may have just added
        before = table.getText(hash);
        next = sequenceOf(table, seq) + 1;
    }
    table.beginChanges();
    try {
        table.append();
        fill(table);
        table.put(seq, Value(double(next)));
        table.putText(previous, before);
        // The hash must be set last: it covers the sequence and the previous hash that were put
        // just before it.
        table.putText(hash, chainHash(table, names));
        table.post();
        table.commitChanges();
    } catch (...) {
        if (table.editing()) table.cancel();
        table.rollbackChanges();
        throw;
    }
    return table.recno();
}

ChainReport verifyChain(Table& table, const ChainFields& names) {
    const int seq = table.fieldIndex(names.sequence);
    const int previous = table.fieldIndex(names.previous);
    const int hash = table.fieldIndex(names.hash);
    ChainReport report;
    std::string before = kZeros;
    int64_t expected = 1;
    const uint32_t count = table.recordCount();
    for (uint32_t r = 1; r <= count; ++r) {
        if (!table.goTo(r)) break;
        ++report.records;
        const int64_t s = sequenceOf(table, seq);
        // Records the current record number and its stored sequence in the report and returns the
        // report, which ends the walk at the first break.
        auto broken = [&](std::string reason) {
            report.broken = ChainBreak{r, s, std::move(reason)};
            return report;
        };
        if (table.deleted()) return broken("marked deleted (a removed record)");
        if (s != expected)
            return broken("sequence " + std::to_string(s) + " where " + std::to_string(expected) +
                          " was due (a record removed or moved)");
        if (table.getText(previous) != before)
            return broken("its previous hash is not the hash of the record before it (a record removed)");
        const std::string stored = table.getText(hash);
        if (chainHash(table, names) != stored) return broken("its fields do not match its hash (edited)");
        // The stored hash is carried forward; at this point it equals the recomputed one.
        before = stored;
        ++expected;
    }
    return report;
}

}  // namespace xbase
