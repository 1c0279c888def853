/*
 * Serves one cursor's record bytes and decodes fields into SQLite results. RecordCache answers
 * from the last run read for a scan (m_run) or from a direct-mapped array of aligned blocks used
 * for single look-ups. setCount can mark the whole table as small, and then every read goes
 * through the slots. ColumnIndex reads records through a RecordCache to build a hash of field key
 * to record numbers. reset must precede setCount and get on each statement.
 */
#include "rows.hpp"

#include <algorithm>
#include <cmath>

#include "xbase/codepage.hpp"

namespace sqlbridge {

namespace {

constexpr uint32_t kRunRecords = 256;
constexpr size_t kSlotBytes = 4096;
constexpr size_t kSlots = 1024;  // at most 4 MB of cached blocks per cursor

}  // namespace

void RecordCache::reset(xbase::Table* table) {
    m_table = table;
    m_len = table->layout().recordLength;
    // Records per slot block: for example, a 100-byte record gives 40 per block; a record longer
    // than 4096 bytes still gets one.
    m_slotRecords = static_cast<uint32_t>(std::max<size_t>(1, kSlotBytes / m_len));
    m_misses = 0;
    m_small = false;
    m_run.count = 0;
    m_slots.clear();
}

const uint8_t* RecordCache::read(Block& b, uint32_t first, uint32_t count, uint32_t r) {
    b.first = first;
    b.count = m_table->readRawRecords(first, count, b.data);
    return b.find(r, m_len);
}

void RecordCache::setCount(uint32_t count) {
    // For example, 1000 records of 100 bytes use 100 000 bytes, so the table is small and needs
    // ceil(1000/40) = 25 slots. If get has already sized the slots to 1024, they stay that size.
    m_small = uint64_t(count) * m_len <= kSlots * kSlotBytes && count <= kSlots * m_slotRecords;
    // A small table needs only the slots that hold it.
    if (m_small && m_slots.empty())
        m_slots.resize(std::max<size_t>(1, (count + m_slotRecords - 1) / m_slotRecords));
}

const uint8_t* RecordCache::get(uint32_t r, uint32_t run) {
    if (r < 1) return nullptr;
    if (const uint8_t* p = m_run.find(r, m_len)) return p;
    // A scan of a large table reads up to 256 consecutive records at once into the run block,
    // which replaces the previous run.
    if (run > 1 && !m_small) return read(m_run, r, std::min(run, kRunRecords), r);
    if (m_slots.empty()) m_slots.resize(kSlots);
    // Slots are direct-mapped: block blockNo goes to slot blockNo modulo the slot count and evicts
    // whatever block shared it. For example, r = 85 with 40 per block is block 2, holding records
    // 81..120.
    uint32_t blockNo = (r - 1) / m_slotRecords;
    Block& slot = m_slots[blockNo % m_slots.size()];
    if (const uint8_t* p = slot.find(r, m_len)) return p;
    // A statement's first look-up reads its record alone (a point look-up
    // needs no more); further ones read the aligned block around it.
    if (m_misses++ == 0 && !m_small) return read(m_run, r, 1, r);
    return read(slot, blockNo * m_slotRecords + 1, m_slotRecords, r);
}

namespace {

std::string numberKey(double d) {
    // -0 and 0 have different bytes, so without this they would fall under separate keys.
    if (d == 0) d = 0;  // -0 and 0 are one value
    return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

std::string trimmed(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

}  // namespace

void ColumnIndex::build(RecordCache& records, const xbase::FieldDef& f, uint32_t count, xbase::CodePage cp) {
    m_built = true;
    m_numeric = f.type != 'C';
    m_cp = cp;
    m_map.clear();
    for (uint32_t r = 1; r <= count; ++r) {
        // Asking for the rest of the table lets a large table be read in runs rather than record
        // by record.
        const uint8_t* rec = records.get(r, count - r + 1);
        if (!rec) break;
        // Records flagged '*' (deleted) are left out of the index.
        if (rec[0] == '*') continue;
        std::string_view raw(reinterpret_cast<const char*>(rec) + f.offset, f.length);
        // Numeric fields are keyed by their parsed value's bytes, so " 5" and "5.00" meet.
        // Character fields are keyed by their code-page bytes without trailing blanks.
        m_map[m_numeric ? numberKey(xbase::parseNumeric(raw)) : trimmed(raw)].push_back(r);
    }
}

std::optional<std::string> ColumnIndex::keyOf(sqlite3_value* value) const {
    int type = sqlite3_value_type(value);
    if (m_numeric) {
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return std::nullopt;
        return numberKey(sqlite3_value_double(value));
    }
    // Integers match a character column through their decimal text. The value is converted into
    // the table's code page and trimmed, as build keyed the records.
    if (type != SQLITE_TEXT && type != SQLITE_INTEGER) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                          static_cast<size_t>(sqlite3_value_bytes(value)));
    return trimmed(xbase::fromUtf8(text, m_cp));
}

const std::vector<uint32_t>* ColumnIndex::find(sqlite3_value* value) const {
    if (sqlite3_value_type(value) == SQLITE_NULL) return &m_none;
    std::optional<std::string> key = keyOf(value);
    // A value of a kind that cannot be keyed, such as a real against a character column or text
    // against a numeric one, gives null so that the caller scans instead.
    if (!key) return nullptr;
    auto it = m_map.find(*key);
    return it == m_map.end() ? &m_none : &it->second;
}

namespace {

void resultText(sqlite3_context* ctx, const char* s, size_t n) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because every caller passes a local buffer.
    sqlite3_result_text(ctx, s, static_cast<int>(n), SQLITE_TRANSIENT);
}

void resultCharacter(sqlite3_context* ctx, std::string_view raw, xbase::CodePage cp) {
    size_t n = raw.size();
    while (n > 0 && raw[n - 1] == ' ') --n;
    raw = raw.substr(0, n);
    // Bytes below 0x80 are passed on as they are, which skips the code-page conversion for plain
    // text.
    bool ascii =
        std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return resultText(ctx, raw.data(), raw.size());
    std::string utf8 = xbase::toUtf8(raw, cp);
    resultText(ctx, utf8.data(), utf8.size());
}

void resultDate(sqlite3_context* ctx, xbase::Date d) {
    if (d.empty()) return sqlite3_result_null(ctx);
    std::string iso = d.iso();
    resultText(ctx, iso.data(), iso.size());
}

void resultDateTime(sqlite3_context* ctx, std::string_view raw) {
    xbase::DateTime dt = xbase::parseDateTimeField(raw);
    if (dt.empty()) return sqlite3_result_null(ctx);
    std::string iso = dt.iso();
    resultText(ctx, iso.data(), iso.size());
}

}  // namespace

void resultField(sqlite3_context* ctx, const xbase::FieldDef& f, const uint8_t* record, xbase::Table& table) {
    std::string_view raw(reinterpret_cast<const char*>(record) + f.offset, f.length);
    switch (f.type) {
        case 'C':
            return resultCharacter(ctx, raw, table.codePage());
        case 'N':
        case 'F':
            // With no decimals the value is rounded to an int64, so "  12" gives integer 12;
            // otherwise it is a double.
            if (f.decimals == 0) return sqlite3_result_int64(ctx, std::llround(xbase::parseNumeric(raw)));
            return sqlite3_result_double(ctx, xbase::parseNumeric(raw));
        case 'D': {
            if (xbase::parseDateField(raw).empty()) return sqlite3_result_null(ctx);
            // A valid date field's digits are its ISO text without the dashes.
            const char iso[10] = {raw[0], raw[1], raw[2], raw[3], '-', raw[4], raw[5], '-', raw[6], raw[7]};
            return resultText(ctx, iso, sizeof iso);
        }
        case 'T':
            return resultDateTime(ctx, raw);
        case 'L':
            return sqlite3_result_int(ctx, xbase::parseLogical(raw) ? 1 : 0);
        default:
            break;
    }
    // The other field types, memos among them, go through the general decoder, which reads memo
    // text from the table's memo file; kinds without a case here give NULL.
    xbase::Value v = xbase::decodeField(f, raw, table.memo());
    switch (v.type()) {
        case xbase::ValueType::Character: {
            std::string s = xbase::toUtf8(v.str(), table.codePage());
            return resultText(ctx, s.data(), s.size());
        }
        case xbase::ValueType::Numeric:
            if (f.type == 'I') return sqlite3_result_int64(ctx, std::llround(v.num()));
            return sqlite3_result_double(ctx, v.num());
        case xbase::ValueType::Date:
            return resultDate(ctx, v.date());
        case xbase::ValueType::Logical:
            return sqlite3_result_int(ctx, v.logical() ? 1 : 0);
        default:
            return sqlite3_result_null(ctx);
    }
}

}  // namespace sqlbridge
