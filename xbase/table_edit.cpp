// Editing, locks, index upkeep and maintenance (pack, zap, reindex).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "error.hpp"
#include "table.hpp"

namespace xbase {

namespace {

// Little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Writes the buffered exclusive-mode appends in one call, starting at the first buffered record's
// slot and ending with a 0x1A end marker, then rewrites the header if appends changed the known
// count. The buffer is cleared only after a successful write.
void Table::flushAppends() {
    if (!m_appendBuf.empty()) {
        m_appendBuf.push_back(0x1A);
        try {
            m_file->writeAt(recordOffset(m_appendFirst), m_appendBuf.data(), m_appendBuf.size());
        } catch (...) {
            // Drops the marker again so the buffer holds only records, and a retry does not leave
            // a stray 0x1A between records.
            m_appendBuf.pop_back();
            throw;
        }
        m_appendBuf.clear();
    }
    // A throw from the record write skips this, so the header count is never raised before the
    // records it counts are on disk.
    if (m_headerDirty) {
        writeHeader(m_knownCount);
        m_headerDirty = false;
    }
}

void Table::requireWritable(const char* what) const {
    if (!m_file->writable()) fail(ErrorCode::Access, path() + ": opened read-only, cannot " + what);
}

// Stamps the header with today's local date and the record count: seven bytes from offset 1, three
// date bytes then the count in little-endian. tm_year counts years since 1900, so versions
// 0x30–0x32 keep only its last two digits while the others store the full count.
void Table::writeHeader(uint32_t count) {
    uint8_t h[7];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    bool vfp = m_version == 0x30 || m_version == 0x31 || m_version == 0x32;
    h[0] = static_cast<uint8_t>(vfp ? tm.tm_year % 100 : tm.tm_year);
    h[1] = static_cast<uint8_t>(tm.tm_mon + 1);
    h[2] = static_cast<uint8_t>(tm.tm_mday);
    putLe32(h + 3, count);
    m_file->writeAt(1, h, sizeof h);
}

// ---- locks ------------------------------------------------------------------

bool Table::isLocked(uint32_t recno) const {
    // Holding the file lock counts as holding every record lock; otherwise the held record numbers
    // are searched linearly.
    return m_fileLocked ||
           std::find(m_lockedRecords.begin(), m_lockedRecords.end(), recno) != m_lockedRecords.end();
}

// Outside Shared mode no byte locks are needed, so this reports success. A record already held is
// not locked a second time. The record is added to the list only after the OS lock succeeds, and
// with wait false a busy record returns false at once.
bool Table::lockRecord(uint32_t recno, bool wait) {
    if (mode() != OpenMode::Shared || isLocked(recno)) return true;
    if (!m_file->lock(recordLockOffset(recno), 1, true, wait)) return false;
    m_lockedRecords.push_back(recno);
    return true;
}

// Records this table does not hold are ignored, so calling it twice or for a foreign lock is
// harmless.
void Table::unlockRecord(uint32_t recno) {
    auto it = std::find(m_lockedRecords.begin(), m_lockedRecords.end(), recno);
    if (it == m_lockedRecords.end()) return;
    m_file->unlock(recordLockOffset(recno), 1);
    m_lockedRecords.erase(it);
}

// Picks the byte range that stands for a whole-file lock. Clipper uses one range whatever the
// index state; otherwise the range depends on whether a structural CDX is open. lockFile and
// unlockAll both call this with the same inputs so that they cover the same bytes.
static void fileLockRange(LockScheme scheme, bool structural, uint64_t& start, uint64_t& length) {
    if (scheme == LockScheme::Clipper) {
        start = 1000000001ULL;
        length = 1000000000ULL;
    } else if (structural) {
        start = 0x77FFFFFFULL;
        length = 0x07FFFFFFULL;
    } else {
        start = 0x40000001ULL;
        length = 0x3FFFFFFDULL;
    }
}

bool Table::lockFile(bool wait) {
    if (mode() != OpenMode::Shared || m_fileLocked) return true;
    uint64_t start, length;
    fileLockRange(m_scheme, m_structuralCdxOpen, start, length);
    if (!m_file->lock(start, length, true, wait)) return false;
    m_fileLocked = true;
    return true;
}

// Takes one byte at the header lock offset. Nothing is recorded here, so each successful call must
// be paired with unlockAppend.
bool Table::lockAppend(bool wait) {
    if (mode() != OpenMode::Shared) return true;
    return m_file->lock(headerLockOffset(), 1, true, wait);
}

void Table::unlockAppend() {
    if (mode() == OpenMode::Shared) m_file->unlock(headerLockOffset(), 1);
}

// unlockRecord erases the last element each pass, so the loop ends once every held record is
// released.
void Table::unlockAll() {
    while (!m_lockedRecords.empty()) unlockRecord(m_lockedRecords.back());
    if (m_fileLocked) {
        uint64_t start, length;
        fileLockRange(m_scheme, m_structuralCdxOpen, start, length);
        m_file->unlock(start, length);
        m_fileLocked = false;
    }
}

// ---- editing ----------------------------------------------------------------

void Table::computeKeys(const uint8_t* rec, uint32_t recno, std::vector<std::optional<std::string>>& out) {
    // Gives one slot per order. A slot stays nullopt when that order's FOR clause excludes the
    // record.
    out.assign(m_orders.size(), std::nullopt);
    for (size_t i = 0; i < m_orders.size(); ++i) out[i] = computeKey(i, rec, recno);
}

std::optional<std::string> Table::computeKey(size_t i, const uint8_t* rec, uint32_t recno) {
    RecordRef ref{&m_layout, rec, recno, m_memo.get()};
    Order& o = m_orders[i];
    // A record that fails the FOR clause has no entry in this tag, which the caller sees as
    // nullopt.
    if (o.forExpr && !o.forExpr->evalBool(ref)) return std::nullopt;
    const TagInfo& info = o.tag->info();
    std::string k;
    o.key->evalKey(ref, info.keyType, info.keyLength, k);
    return k;
}

// Moves the active order's cursor onto the record just written, keyed by its new key and record
// number. The read lock is released on both the normal and the throwing path.
void Table::syncCursor() {
    auto key = computeKey(static_cast<size_t>(m_order), m_buf.data(), m_recno);
    if (!key) return;  // not in this tag (FOR clause)
    lockReadAll();
    try {
        m_cursor->seek(*key, m_recno);
    } catch (...) {
        unlockReadAll();
        throw;
    }
    unlockReadAll();
}

// Per bag, only bags where at least one order's key changed are held and write-locked. Each
// changed order removes the old key and then inserts the new one. A nullopt side is skipped, so a
// record that stops matching a FOR clause is only removed, and a new record is only inserted.
void Table::updateIndexes(const std::vector<std::optional<std::string>>& before,
                          const std::vector<std::optional<std::string>>& after, uint32_t recno) {
    for (auto& bag : m_bags) {
        bool changed = false;
        for (size_t i = 0; i < m_orders.size(); ++i)
            if (m_orders[i].bag == bag.get() && before[i] != after[i]) changed = true;
        if (!changed) continue;
        holdBag(bag.get());
        bag->lockWrite();
        try {
            for (size_t i = 0; i < m_orders.size(); ++i) {
                if (m_orders[i].bag != bag.get() || before[i] == after[i]) continue;
                if (before[i]) m_orders[i].tag->remove(*before[i], recno);
                if (after[i]) m_orders[i].tag->insert(*after[i], recno);
            }
        } catch (...) {
            bag->unlockWrite();
            throw;
        }
        bag->unlockWrite();
    }
}

// Any pending edit is posted first. The current buffer is kept in m_original so that cancel can
// return to the record we came from.
void Table::append() {
    requireWritable("append");
    if (m_state != State::Browse) post();
    m_original = m_buf;
    m_original.push_back(0);  // remembers where we came from via m_recno below
    blankBuffer();
    m_pendingMemo.clear();
    m_state = State::Append;
}

// Calling it again while editing or appending does nothing. In Shared mode it tries the record
// lock without waiting and fails with a Lock error if another user holds it. m_autoLocked marks a
// lock that post or cancel must release, so a lock the caller took beforehand survives the edit.
void Table::edit() {
    requireWritable("edit");
    if (m_state != State::Browse) return;
    if (m_eof || m_recno < 1) fail(ErrorCode::Argument, path() + ": no current record to edit");
    m_autoLocked = false;
    if (mode() == OpenMode::Shared && !isLocked(m_recno)) {
        if (!lockRecord(m_recno, false))
            fail(ErrorCode::Lock,
                 path() + ": record " + std::to_string(m_recno) + " is locked by another user");
        m_autoLocked = true;
    }
    readRecord(m_recno);  // what is on disk now, under the lock
    // This snapshot gives writeChange the old index keys and the old memo block numbers.
    m_original = m_buf;
    m_pendingMemo.clear();
    m_state = State::Edit;
}

// From Browse this starts an edit implicitly, so it can fail with a lock error. Memo and general
// fields are only queued in m_pendingMemo until post, and nil becomes empty text. Other fields are
// encoded straight into the record buffer, with encoding errors rethrown prefixed by the table
// path.
void Table::put(int field, const Value& v) {
    if (m_state == State::Browse) edit();
    const FieldDef& f = m_layout.fields.at(field);
    if (f.type == 'M' || f.type == 'G') {
        if (!m_memo) fail(ErrorCode::NotFound, path() + ": table has no memo file");
        if (!v.isNil() && v.type() != ValueType::Character)
            fail(ErrorCode::Type, path() + ": field " + f.name + " needs text");
        m_pendingMemo[field] = v.isNil() ? std::string() : v.str();
        return;
    }
    try {
        encodeField(f, v, reinterpret_cast<char*>(&m_buf[f.offset]));
    } catch (const Error& e) {
        fail(e.code(), path() + ": " + e.what());
    }
}

// Text fields are converted from UTF-8 to the table's code page. Other types are trimmed of spaces
// first, and blank input stores nil.
void Table::putText(int field, const std::string& utf8) {
    const FieldDef& f = m_layout.fields.at(field);
    if (f.type == 'C' || f.type == 'M' || f.type == 'G') {
        put(field, Value(fromUtf8(utf8, m_codePage)));
        return;
    }
    std::string t = utf8;
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    if (t.empty()) {
        put(field, Value());
        return;
    }
    auto bad = [&](const char* want) {
        fail(ErrorCode::Type, path() + ": field " + f.name + " needs " + want + ", not \"" + utf8 + "\"");
    };
    switch (f.type) {
        case 'N':
        case 'F':
        case 'I':
        case 'Y':
        case 'B': {
            // Accepts a decimal comma, so "1,5" parses as 1.5. A text with trailing junk such as
            // "12abc" leaves end off the terminator and is rejected.
            for (char& c : t)
                if (c == ',') c = '.';
            char* end = nullptr;
            double d = std::strtod(t.c_str(), &end);
            if (end == t.c_str() || *end != '\0') bad("a number");
            put(field, Value(d));
            return;
        }
        case 'D':
        case 'T': {
            DateTime dt;
            // A full ISO date-time is handed over as text for a T field. Anything else falls
            // through to date-only parsing.
            if (f.type == 'T' && DateTime::fromIso(t, dt)) {
                put(field, Value(t));
                return;
            }
            Date d;
            if (!Date::fromIso(t, d)) {
                int day = 0, month = 0, year = 0;
                char tail = 0;
                // A trailing character after day/month/year makes sscanf return 4, so only an
                // exact three-number match is taken.
                if (std::sscanf(t.c_str(), "%2d/%2d/%4d%c", &day, &month, &year, &tail) == 3)
                    d = Date::fromYmd(year, month, day);
            }
            if (d.empty()) bad("a date");
            put(field, Value(d));
            return;
        }
        case 'L': {
            // t is non-empty here. T, S and Y mean true; F and N mean false, in either case.
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
            if (t.size() != 1 || std::string("TFSNY").find(c) == std::string::npos) bad("T or F");
            put(field, Value(c == 'T' || c == 'S' || c == 'Y'));
            return;
        }
        default:
            put(field, Value(utf8));
    }
}

// Queued memo text wins over the buffer, so a read during an edit sees the unposted value.
Value Table::get(int field) {
    const FieldDef& f = m_layout.fields.at(field);
    if (f.type == 'M' || f.type == 'G') {
        auto it = m_pendingMemo.find(field);
        if (it != m_pendingMemo.end()) return it->second;
    }
    return decodeField(f, {reinterpret_cast<const char*>(&m_buf[f.offset]), f.length}, m_memo.get());
}

// C fields lose trailing padding before conversion to UTF-8. Numbers are formatted in a 30-wide
// field and then left-trimmed. Types not listed yield an empty string.
std::string Table::getText(int field) {
    Value v = get(field);
    switch (v.type()) {
        case ValueType::Character: {
            std::string s = v.str();
            const FieldDef& f = m_layout.fields[field];
            if (f.type == 'C') s.erase(s.find_last_not_of(' ') + 1);
            return toUtf8(s, m_codePage);
        }
        case ValueType::Numeric: {
            std::string s;
            const FieldDef& f = m_layout.fields[field];
            // Currency keeps four decimals whatever its descriptor says.
            formatNumber(v.num(), 30, f.type == 'Y' ? 4 : f.decimals, s);
            s.erase(0, s.find_first_not_of(' '));
            return s;
        }
        case ValueType::Date:
            return v.date().iso();
        case ValueType::Logical:
            return v.logical() ? "T" : "F";
        default:
            return {};
    }
}

// The record write and its journal step run between beginChange and endChange as one change.
void Table::writeCurrent(bool appending) {
    beginChange();
    try {
        writeChange(appending);
        journalStep("record");
    } catch (...) {
        // A change that failed half way leaves the files as they were.
        rollbackChange();
        throw;
    }
    endChange();
}

void Table::writeChange(bool appending) {
    // When appending, before stays all-nullopt, so updateIndexes only inserts.
    std::vector<std::optional<std::string>> before(m_orders.size()), after;
    if (!appending) computeKeys(m_original.data(), m_recno, before);
    // Keys first: a key that cannot be built stops the write before anything
    // reaches the files. A shared append computes them again under the append
    // lock with its real record number, so the count known so far is enough.
    bool shared = mode() == OpenMode::Shared;
    uint32_t recnoGuess = !appending ? m_recno : shared ? m_knownCount + 1 : recordCount() + 1;
    computeKeys(m_buf.data(), recnoGuess, after);
    // Each queued memo is written with the old block number (0 for a new record), and the returned
    // block number is stored in the record buffer before the record itself is written.
    for (auto& [field, text] : m_pendingMemo) {
        const FieldDef& f = m_layout.fields[field];
        uint32_t old =
            appending ? 0 : memoBlock(f, {reinterpret_cast<const char*>(&m_original[f.offset]), f.length});
        uint32_t block = m_memo->writeMemo(text, old);
        writeMemoBlock(f, block, reinterpret_cast<char*>(&m_buf[f.offset]));
    }
    if (!appending) {
        // Buffered appends go out first, or a later flush would overwrite this direct write to a
        // record that is still in the buffer.
        if (!m_appendBuf.empty()) flushAppends();
        m_file->writeAt(recordOffset(m_recno), m_buf.data(), m_recLen);
        updateIndexes(before, after, m_recno);
        return;
    }
    // Exclusive appends collect in memory, and the header is marked dirty rather than rewritten.
    // The buffer is flushed once it reaches 256 KiB (262144 bytes).
    if (mode() == OpenMode::Exclusive) {
        uint32_t recno = recordCount() + 1;
        if (m_appendBuf.empty()) m_appendFirst = recno;
        m_appendBuf.insert(m_appendBuf.end(), m_buf.begin(), m_buf.end());
        m_knownCount = recno;
        m_headerDirty = true;
        if (m_appendBuf.size() >= (256u << 10)) flushAppends();
        m_recno = recno;
        updateIndexes(before, after, recno);
        return;
    }
    // release is true only when this call took the append lock. Under that lock the record count
    // is re-read, earlier record locks are dropped, the new record is locked with waiting, and its
    // keys are rebuilt with the real record number.
    bool release = shared && holdAppendLock();
    uint32_t recno = 0;
    try {
        recno = recordCount() + 1;
        if (shared) {
            unlockAll();  // an append releases the earlier record locks
            lockRecord(recno, true);
            computeKeys(m_buf.data(), recno, after);
        }
        std::vector<uint8_t> rec(m_buf);
        rec.push_back(0x1A);
        m_file->writeAt(recordOffset(recno), rec.data(), rec.size());
        writeHeader(recno);
    } catch (...) {
        // The append lock is freed on both the failing and the normal path.
        if (release) m_file->unlock(headerLockOffset(), 1);
        throw;
    }
    if (release) m_file->unlock(headerLockOffset(), 1);
    m_recno = recno;
    updateIndexes(before, after, recno);
}

// If writing fails, cancel discards the edit before rethrowing, so the table is back in Browse
// either way.
void Table::post() {
    if (m_state == State::Browse) return;
    bool appending = m_state == State::Append;
    try {
        writeCurrent(appending);
    } catch (...) {
        cancel();
        throw;
    }
    m_state = State::Browse;
    m_pendingMemo.clear();
    m_eof = m_bof = false;
    if (m_autoLocked) {
        unlockRecord(m_recno);
        m_autoLocked = false;
    }
    if (m_order >= 0) syncCursor();
}

// An abandoned append rereads the record we came from if it still exists, and otherwise goes to
// EOF. An abandoned edit restores the snapshot taken in edit.
void Table::cancel() {
    if (m_state == State::Browse) return;
    bool appending = m_state == State::Append;
    m_state = State::Browse;
    m_pendingMemo.clear();
    if (m_autoLocked) {
        unlockRecord(m_recno);
        m_autoLocked = false;
    }
    if (appending) {
        if (!m_eof && m_recno >= 1 && m_recno <= recordCount())
            readRecord(m_recno);
        else
            setEof();
    } else {
        m_buf = m_original;
    }
}

// The '*' in byte 0 marks the record deleted and is posted at once. It goes through edit and post,
// so locking, index upkeep and any pending field changes apply together.
void Table::deleteRecord() {
    edit();
    m_buf[0] = '*';
    post();
}

void Table::recall() {
    edit();
    m_buf[0] = ' ';
    post();
}

}  // namespace xbase
