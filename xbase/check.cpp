/*
 * Checks a table file and its open index bags for damage, and gives one readable line per problem
 * found. checkTable compares the header's record count with the whole records, the header's record
 * length with the field widths, and every memo reference. It then checks each bag's page structure
 * and each tag. For a tag, checkTag reads the stored entries under the bag's read lock, rebuilds
 * the expected entries from the raw records through the tag's expression, and compares the two.
 * The table's records are read in large blocks through forEachRawRecord. An Error thrown by one
 * check becomes a problem line, and the next check still runs.
 */
#include "check.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "error.hpp"

namespace xbase {

namespace {

struct Entry {
    std::string key;
    uint32_t recno;
    // Orders by key, then by record number, which is the order an index must keep for equal keys.
    bool operator<(const Entry& o) const {
        int c = key.compare(o.key);
        return c != 0 ? c < 0 : recno < o.recno;
    }
    bool operator==(const Entry& o) const { return key == o.key && recno == o.recno; }
};

// Calls fn(record number, record bytes) for every record the file holds,
// read in blocks of about a megabyte: on a network share every read is a
// round trip to the server.
template <class Fn>
void forEachRawRecord(Table& table, Fn fn) {
    const size_t recLen = table.layout().recordLength;
    const uint32_t count = table.recordCount();
    // Example: a 100-byte record gives 1048576 / 100 = 10485 records per read; the max keeps at
    // least one record per read when a record is longer than the block.
    const uint32_t perBlock = std::max<uint32_t>(1, uint32_t((1u << 20) / recLen));
    std::vector<uint8_t> block;
    for (uint32_t first = 1; first <= count; first += perBlock) {
        // The last block asks only for the records that are left, count - first + 1.
        const uint32_t got = table.readRawRecords(first, std::min(perBlock, count - first + 1), block);
        for (uint32_t i = 0; i < got; ++i) fn(first + i, &block[size_t(i) * recLen]);
        // A read that returns no records ends the walk, even when the header count promises more.
        if (got == 0) break;
    }
}

void checkTag(Table& table, IndexBag& bag, Tag& tag, std::vector<std::string>& problems) {
    const TagInfo& info = tag.info();
    std::string where = bag.path() + ": tag " + info.name + ": ";
    std::vector<Entry> stored;
    auto cur = tag.cursor();
    bag.lockRead();
    try {
        // The stored entries are copied out while the read lock is held and compared after it is
        // released. A read error keeps the entries gathered so far and reports the error.
        for (bool ok = cur->first(); ok; ok = cur->next()) {
            stored.push_back({std::string(cur->key()), cur->recno()});
            if (stored.size() > 4000000000u) break;
        }
    } catch (const Error& e) {
        problems.push_back(where + e.what());
    }
    bag.unlockRead();
    for (size_t i = 1; i < stored.size(); ++i)
        if (!(stored[i - 1] < stored[i])) {
            problems.push_back(where + "entries out of order at record " + std::to_string(stored[i].recno));
            break;
        }

    std::vector<Entry> expected;
    std::vector<std::string> keyOfRecord;  // unique tags: each record's key, by record number
    std::set<std::string> seenKeys;
    const uint32_t count = table.recordCount();
    if (info.unique) keyOfRecord.resize(count);
    forEachRawRecord(table, [&](uint32_t r, const uint8_t* rec) {
        // Makes the raw bytes the current record, so that keyOf evaluates the tag's expression on
        // them without a separate read per record.
        table.setCurrentRaw(r, rec);
        std::string k = table.keyOf(info.name);
        if (k.empty()) return;  // excluded by FOR
        if (info.unique) {
            keyOfRecord[r - 1] = k;
            // In a unique tag only the first record in record order with a given key is expected;
            // keyOfRecord still holds the key of every record.
            if (!seenKeys.insert(k).second) return;
        }
        expected.push_back({std::move(k), r});
    });
    // Both lists are sorted with Entry's ordering, because set_difference below needs sorted
    // input.
    std::sort(expected.begin(), expected.end());
    std::vector<Entry> sorted = stored;
    std::sort(sorted.begin(), sorted.end());

    if (info.unique) {
        // Which record holds a key value may differ after updates; each value
        // must appear once and belong to a record that has it.
        std::map<std::string, uint32_t> byKey;
        // The first stored entry for a key is kept; each further stored entry for the same key is
        // reported as a duplicate.
        for (const Entry& e : sorted)
            if (!byKey.emplace(e.key, e.recno).second)
                problems.push_back(where + "key of record " + std::to_string(e.recno) + " appears twice");
        for (const Entry& e : expected)
            if (!byKey.count(e.key))
                problems.push_back(where + "key of record " + std::to_string(e.recno) + " is missing");
        for (const Entry& e : sorted) {
            if (e.recno < 1 || e.recno > count) {
                problems.push_back(where + "entry points at record " + std::to_string(e.recno) +
                                   " past the end");
                continue;
            }
            // A record whose key is empty (excluded by FOR) has an empty keyOfRecord slot, so an
            // entry pointing at it is reported as differing.
            if (keyOfRecord[e.recno - 1] != e.key)
                problems.push_back(where + "key of record " + std::to_string(e.recno) +
                                   " differs from its expression");
        }
        return;
    }
    if (sorted.size() != expected.size())
        problems.push_back(where + std::to_string(sorted.size()) + " keys for " +
                           std::to_string(expected.size()) + " records");
    std::vector<Entry> missing, extra;
    std::set_difference(expected.begin(), expected.end(), sorted.begin(), sorted.end(),
                        std::back_inserter(missing));
    std::set_difference(sorted.begin(), sorted.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    // Only the first 20 missing and the first 20 stray entries are listed; the count line above
    // already gives the size of the gap.
    for (size_t i = 0; i < missing.size() && i < 20; ++i)
        problems.push_back(where + "key of record " + std::to_string(missing[i].recno) +
                           " is missing or wrong");
    for (size_t i = 0; i < extra.size() && i < 20; ++i)
        problems.push_back(where + "stray entry for record " + std::to_string(extra[i].recno));
}

// Header fields a table cannot have: a record length its fields do not add
// up to (an engine trusting it reads every record at the wrong place).
void checkTableHeader(Table& table, std::vector<std::string>& problems) {
    // Starts at 1 for the deletion-flag byte that leads every dBase record. Example: fields 10 and
    // 8 wide must give a record length of 19.
    uint32_t sum = 1;
    for (const FieldDef& f : table.fields()) sum += f.length;
    if (sum != table.layout().recordLength)
        problems.push_back(table.path() + ": record length " + std::to_string(table.layout().recordLength) +
                           " in the header is impossible: the fields add up to " + std::to_string(sum));
}

bool isMemoField(const FieldDef& f) {
    return f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'W';
}

// Every memo reference of every record: a pointer that is not a number, lies
// past the end of the memo file or names a block with an impossible length.
void checkMemos(Table& table, std::vector<std::string>& problems) {
    std::vector<const FieldDef*> memoFields;
    for (const FieldDef& f : table.fields())
        if (isMemoField(f)) memoFields.push_back(&f);
    if (memoFields.empty()) return;
    MemoFile* memo = table.memo();
    size_t reported = 0;
    // Only the first 50 damaged references become their own lines; the rest are counted, so 53
    // give 50 lines plus "3 more damaged memo references".
    auto report = [&](uint32_t recno, const FieldDef& f, const std::string& what) {
        if (++reported <= 50)
            problems.push_back(table.path() + ": record " + std::to_string(recno) + " field " + f.name +
                               ": " + what);
    };
    forEachRawRecord(table, [&](uint32_t recno, const uint8_t* rec) {
        for (const FieldDef* f : memoFields) {
            std::string_view raw(reinterpret_cast<const char*>(rec) + f->offset, f->length);
            uint32_t b = memoBlock(*f, raw);
            if (b == 0) {
                // A zero block number means no memo. That holds only if the pointer text is blank
                // or zeros; any other character is reported, except in 4-byte pointers.
                if (f->length != 4 && raw.find_first_not_of(" 0") != std::string_view::npos)
                    report(recno, *f, "memo pointer '" + std::string(raw) + "' is not a block number");
                continue;
            }
            if (!memo) {
                report(recno, *f,
                       "points at memo block " + std::to_string(b) + " but the table has no memo file");
                continue;
            }
            try {
                // The block is read only to see whether readMemo throws; the text itself is
                // dropped.
                memo->readMemo(b);
            } catch (const Error& e) {
                report(recno, *f, e.what());
            }
        }
    });
    if (reported > 50)
        problems.push_back(table.path() + ": " + std::to_string(reported - 50) +
                           " more damaged memo references");
}

}  // namespace

std::vector<std::string> checkTable(Table& table) {
    std::vector<std::string> problems;
    // Other engines trust the header's count; ours counts the whole records.
    uint32_t header = table.headerCount(), records = table.recordCount();
    if (header != records)
        problems.push_back(table.path() + ": the header counts " + std::to_string(header) + " records, " +
                           std::to_string(header > records ? header - records : records - header) +
                           (header > records ? " more" : " fewer") + " than the " + std::to_string(records) +
                           " whole records in the file");
    checkTableHeader(table, problems);
    try {
        checkMemos(table, problems);
    } catch (const Error& e) {
        problems.push_back(e.what());
    }
    for (IndexBag* bag : table.bags()) {
        std::vector<std::string> pageProblems;
        // Page problems are gathered into their own list under the bag's read lock and then
        // appended, so the lock is released before the tags are checked.
        bag->lockRead();
        try {
            bag->verify(pageProblems);
        } catch (const Error& e) {
            pageProblems.push_back(e.what());
        }
        bag->unlockRead();
        problems.insert(problems.end(), pageProblems.begin(), pageProblems.end());
        for (Tag* tag : bag->tags()) {
            // An Error from one tag is caught here, so the other tags of the bag are still
            // checked.
            try {
                checkTag(table, *bag, *tag, problems);
            } catch (const Error& e) {
                problems.push_back(bag->path() + ": tag " + tag->info().name + ": " + e.what());
            }
        }
    }
    return problems;
}

}  // namespace xbase
