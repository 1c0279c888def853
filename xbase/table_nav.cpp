// Navigation, seeks, scopes and counts.
#include <algorithm>
#include <cstring>

#include "error.hpp"
#include "table.hpp"

namespace xbase {

namespace {

// Compares only the first min(lengths) bytes, so a key matches any shorter bound it starts with.
// For example, key "SMITHJ" against bound "SMITH" gives 0, which lets scope and seek bounds act as
// prefixes.
int prefixCompare(std::string_view key, std::string_view bound) {
    size_t n = std::min(key.size(), bound.size());
    return std::memcmp(key.data(), bound.data(), n);
}

}  // namespace

// Read-locks only the bag of the active order; in natural order nothing is locked. Callers pair it
// with unlockReadAll on every exit path, including their catch blocks.
void Table::lockReadAll() {
    if (m_order >= 0) m_orders[m_order].bag->lockRead();
}

void Table::unlockReadAll() {
    if (m_order >= 0) m_orders[m_order].bag->unlockRead();
}

// For an ascending tag, a key is out of scope when its prefix sorts before the top bound or after
// the bottom bound. A descending tag swaps both tests, since its top bound is the greater key. A
// bound that is not set leaves that side open.
bool Table::inScope(std::string_view key) const {
    bool desc = m_orders[m_order].tag->info().descending;
    if (m_scopeTop && (desc ? prefixCompare(key, *m_scopeTop) > 0 : prefixCompare(key, *m_scopeTop) < 0))
        return false;
    if (m_scopeBottom &&
        (desc ? prefixCompare(key, *m_scopeBottom) < 0 : prefixCompare(key, *m_scopeBottom) > 0))
        return false;
    return true;
}

// forward != desc picks next() for a forward step on an ascending tag or a backward step on a
// descending one. Otherwise it picks prev(), so a descending tag walks its ascending pages in
// reverse.
bool Table::cursorStep(bool forward) {
    bool desc = m_orders[m_order].tag->info().descending;
    return (forward != desc) ? m_cursor->next() : m_cursor->prev();
}

// From the cursor's entry, walks in one direction to the first entry that is
// in scope and whose record is visible. Leaves the table on it, or at eof/bof.
bool Table::settle(bool forward) {
    for (;;) {
        // Running off the index or out of scope ends the walk. Forward sets eof, while backward
        // only sets bof and leaves the last record read in the buffer.
        if (!m_cursor->valid() || !inScope(m_cursor->key())) {
            if (forward) {
                setEof();
            } else {
                m_bof = true;
            }
            return false;
        }
        uint32_t r = m_cursor->recno();
        // m_knownCount is tested first, so recordCount() is asked only when the cached count is
        // too small. A number past both means the tag refers beyond the table.
        if (r < 1 || (r > m_knownCount && r > recordCount()))
            fail(ErrorCode::Corrupt, m_orders[m_order].bag->path() + ": tag " +
                                         m_orders[m_order].tag->info().name + " points at record " +
                                         std::to_string(r) + " past the end of the table");
        readRecord(r);
        // Records hidden by filter, condition or deletion are passed over with one cursor step
        // each, and scope is tested again on the next entry.
        if (visible()) return true;
        cursorStep(forward);
    }
}

// In natural order this scans from record 1 for the first visible record. An empty or fully hidden
// table ends with both eof and bof set.
bool Table::goTop() {
    if (m_state != State::Browse) post();
    m_bof = m_eof = false;
    if (m_order < 0) {
        uint32_t count = recordCount();
        for (uint32_t r = 1; r <= count; ++r) {
            readRecord(r);
            if (visible()) return true;
        }
        setEof();
        m_bof = true;
        return false;
    }
    bool desc = m_orders[m_order].tag->info().descending;
    lockReadAll();
    try {
        // With a top bound, an ascending tag seeks the first key at or after it. A descending tag
        // seeks physically last within it, which is its logical first.
        if (m_scopeTop)
            desc ? m_cursor->seekLast(*m_scopeTop) : m_cursor->seek(*m_scopeTop);
        else
            desc ? m_cursor->last() : m_cursor->first();
        bool ok = settle(true);
        // settle(true) has already set eof on failure, so an empty result here has both flags set.
        if (!ok) m_bof = true;
        unlockReadAll();
        return ok;
    } catch (...) {
        unlockReadAll();
        throw;
    }
}

bool Table::goBottom() {
    if (m_state != State::Browse) post();
    m_bof = m_eof = false;
    if (m_order < 0) {
        // When recordCount() is 0, the loop body never runs.
        for (uint32_t r = recordCount(); r >= 1; --r) {
            readRecord(r);
            if (visible()) return true;
        }
        setEof();
        m_bof = true;
        return false;
    }
    bool desc = m_orders[m_order].tag->info().descending;
    lockReadAll();
    try {
        if (m_scopeBottom)
            desc ? m_cursor->seek(*m_scopeBottom) : m_cursor->seekLast(*m_scopeBottom);
        else
            desc ? m_cursor->first() : m_cursor->last();
        // settle(false) sets only bof on failure, so eof is set as well to mark the empty result.
        bool ok = settle(false);
        if (!ok) {
            setEof();
            m_bof = true;
        }
        unlockReadAll();
        return ok;
    } catch (...) {
        unlockReadAll();
        throw;
    }
}

// Walks record numbers one at a time, counting only visible records toward n. A backward skip from
// eof first lands on the last visible record, and that landing uses up one step.
bool Table::naturalSkip(int64_t n) {
    uint32_t count = recordCount();
    bool forward = n > 0;
    int64_t steps = forward ? n : -n;
    uint32_t r = m_recno;
    if (!forward && m_eof) {
        if (!goBottom()) return false;
        --steps;
        r = m_recno;
    }
    // lastGood keeps the latest visible record, so running past record 1 rereads it and leaves the
    // table on the first visible record with bof set. For example, on record 5 with records 1 to 4
    // hidden, skip(-1) reads 4 down to 1, then rereads 5.
    uint32_t lastGood = m_eof ? 0 : m_recno;
    while (steps > 0) {
        if (forward) {
            if (r >= count) {
                setEof();
                return false;
            }
            ++r;
        } else {
            if (r <= 1) {
                m_bof = true;
                if (lastGood) readRecord(lastGood);
                return false;
            }
            --r;
        }
        readRecord(r);
        if (visible()) {
            lastGood = r;
            --steps;
        }
    }
    return true;
}

// Each step moves the cursor once, then settle passes hidden or out-of-scope entries. The read
// lock is held across the whole walk.
bool Table::orderSkip(int64_t n) {
    bool forward = n > 0;
    int64_t steps = forward ? n : -n;
    if (!forward && m_eof) {
        if (!goBottom()) return false;
        --steps;
    }
    if (m_eof) return false;
    lockReadAll();
    try {
        uint32_t lastGood = m_recno;
        while (steps-- > 0) {
            cursorStep(forward);
            if (!settle(forward)) {
                unlockReadAll();
                if (!forward) {
                    // The lock is released first. Going backward past the first entry returns to
                    // the last record reached and marks bof, so the table stays on the first
                    // visible record in scope.
                    goTo(lastGood);  // before the first record: stay on it
                    m_bof = true;
                }
                return false;
            }
            lastGood = m_recno;
        }
        unlockReadAll();
        return true;
    } catch (...) {
        unlockReadAll();
        throw;
    }
}

// skip(0) rereads the current record from the file and reports whether one is current. Any other n
// clears bof, and a forward skip from eof fails at once.
bool Table::skip(int64_t n) {
    if (m_state != State::Browse) post();
    if (n == 0) {
        if (!m_eof && m_recno >= 1) readRecord(m_recno);
        return !m_eof;
    }
    m_bof = false;
    if (n > 0 && m_eof) return false;
    m_eof = false;
    return m_order < 0 ? naturalSkip(n) : orderSkip(n);
}

std::vector<std::string> Table::orderNames() {
    std::vector<std::string> names;
    for (const Order& o : m_orders) names.push_back(o.tag->info().name);
    return names;
}

// Any order change drops the cursor and both scope bounds. An empty name selects natural order,
// and tag names match regardless of letter case.
void Table::setOrder(const std::string& tagName) {
    if (m_state != State::Browse) post();
    m_cursor.reset();
    m_scopeTop.reset();
    m_scopeBottom.reset();
    if (tagName.empty()) {
        m_order = -1;
        return;
    }
    for (size_t i = 0; i < m_orders.size(); ++i) {
        const std::string& n = m_orders[i].tag->info().name;
        if (n.size() == tagName.size() && std::equal(n.begin(), n.end(), tagName.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            })) {
            m_order = static_cast<int>(i);
            m_cursor = m_orders[i].tag->cursor();
            // Puts the new cursor on the current record, so switching order keeps the table on the
            // same record.
            if (!m_eof && m_recno >= 1) goTo(m_recno);
            return;
        }
    }
    // An unknown name leaves the table in natural order before the failure is raised.
    m_order = -1;
    fail(ErrorCode::NotFound, path() + ": no index tag " + tagName);
}

std::string Table::order() const { return m_order < 0 ? std::string() : m_orders[m_order].tag->info().name; }

Tag* Table::orderTag() const { return m_order < 0 ? nullptr : m_orders[m_order].tag; }

KeyType Table::orderKeyType() const {
    if (m_order < 0) fail(ErrorCode::Argument, path() + ": no index order is active");
    return m_orders[m_order].tag->info().keyType;
}

// Character keys are cut to the tag's key length but not padded, so a short string acts as a
// prefix in seekKeyRaw. Other types go through encodeKey.
std::string Table::seekKey(const Value& v) const {
    const TagInfo& info = m_orders.at(m_order < 0 ? 0 : m_order).tag->info();
    if (m_order < 0) fail(ErrorCode::Argument, path() + ": seek needs an index order");
    if (info.keyType == KeyType::Character) {
        if (v.type() != ValueType::Character)
            fail(ErrorCode::InvalidKey, path() + ": tag " + info.name + " needs a character key");
        return v.str().substr(0, info.keyLength);
    }
    return encodeKey(v, info.keyType, info.keyLength);
}

bool Table::seek(const Value& key, bool soft, bool last) { return seekKeyRaw(seekKey(key), soft, last); }

bool Table::seekKeyRaw(const std::string& key, bool soft, bool last) {
    if (m_state != State::Browse) post();
    if (m_order < 0) fail(ErrorCode::Argument, path() + ": seek needs an index order");
    bool desc = m_orders[m_order].tag->info().descending;
    m_bof = m_eof = false;
    m_found = false;
    lockReadAll();
    try {
        // Descending tags keep ascending pages: their first logical match is
        // the last physical one.
        bool physicalLast = desc != last;
        // last=false on an ascending tag seeks the first match. Either last=true or a descending
        // tag, but not both, seeks the physically last one.
        physicalLast ? m_cursor->seekLast(key) : m_cursor->seek(key);
        // A seek for the last match passes hidden records backward, while a normal seek passes
        // them forward.
        bool positioned = settle(!last);
        // A match requires the entry to start with the whole key. A shorter entry key is not a
        // match even when its bytes agree.
        m_found =
            positioned && prefixCompare(m_cursor->key(), key) == 0 && m_cursor->key().size() >= key.size();
        // A hard seek that misses ends at eof. A soft miss stays on the entry settle reached, and
        // goes to eof only when no entry was left.
        if (!m_found && !soft) setEof();
        if (!m_found && soft && !positioned) setEof();
        unlockReadAll();
    } catch (...) {
        unlockReadAll();
        throw;
    }
    return m_found;
}

// Bounds are encoded against the current tag, so they become stale after setOrder, which clears
// them. Old bounds are cleared even when this then fails.
void Table::setScope(const std::optional<Value>& top, const std::optional<Value>& bottom) {
    m_scopeTop.reset();
    m_scopeBottom.reset();
    if (m_order < 0) {
        if (top || bottom) fail(ErrorCode::Argument, path() + ": a scope needs an index order");
        return;
    }
    if (top) m_scopeTop = seekKey(*top);
    if (bottom) m_scopeBottom = seekKey(*bottom);
}

// Takes already encoded key bytes as given, with no length or type check.
void Table::setScopeRaw(const std::optional<std::string>& top, const std::optional<std::string>& bottom) {
    if (m_order < 0 && (top || bottom)) fail(ErrorCode::Argument, path() + ": a scope needs an index order");
    m_scopeTop = top;
    m_scopeBottom = bottom;
}

void Table::scanStart() {
    if (m_state != State::Browse) post();
    if (m_order < 0) fail(ErrorCode::Argument, path() + ": an ordered scan needs an index order");
    // Positioning waits for the first scanBatch so it happens under the same read lock as the
    // reading.
    m_scanFresh = true;  // positioned by the first batch, under its lock
}

// Appends up to max record numbers in logical order within scope, without reading records, so
// filter and deleted flags are not applied. The cursor carries over between batches, and 0 means
// the scan is done.
size_t Table::scanBatch(std::vector<uint32_t>& out, size_t max) {
    size_t added = 0;
    lockReadAll();
    try {
        if (m_scanFresh) {
            bool desc = m_orders[m_order].tag->info().descending;
            if (m_scopeTop)
                desc ? m_cursor->seekLast(*m_scopeTop) : m_cursor->seek(*m_scopeTop);
            else
                desc ? m_cursor->last() : m_cursor->first();
            m_scanFresh = false;
        }
        while (added < max && m_cursor->valid() && inScope(m_cursor->key())) {
            out.push_back(m_cursor->recno());
            ++added;
            cursorStep(true);
        }
    } catch (...) {
        unlockReadAll();
        throw;
    }
    unlockReadAll();
    return added;
}

// Buffered appends are written first so they can be read back. A read ending at end of file
// returns fewer whole records than count, while out stays sized for count.
uint32_t Table::readRawRecords(uint32_t first, uint32_t count, std::vector<uint8_t>& out) {
    if (!m_appendBuf.empty()) flushAppends();
    if (first < 1) return 0;
    out.resize(size_t(count) * m_recLen);
    size_t got = m_file->readAt(recordOffset(first), out.data(), out.size());
    return static_cast<uint32_t>(got / m_recLen);
}

// Copies the caller's bytes in as record recno without reading the file or checking visibility.
void Table::setCurrentRaw(uint32_t recno, const uint8_t* data) {
    if (m_state != State::Browse) post();
    std::memcpy(m_buf.data(), data, m_recLen);
    m_recno = recno;
    m_eof = m_bof = false;
}

bool Table::loadRecord(uint32_t recno) {
    if (m_state != State::Browse) post();
    // Record 0 or a number past the table returns false without moving the table.
    if (recno < 1 || (recno > m_knownCount && recno > recordCount())) return false;
    readRecord(recno);
    m_eof = m_bof = false;
    return true;
}

uint64_t Table::keyCount() {
    if (m_order < 0) {
        // Natural order with nothing hidden returns recordCount() directly. Otherwise each record
        // is read and tested, then the kept record is reread.
        if (!m_filter && !m_condition && m_showDeleted) return recordCount();
        uint32_t keep = m_recno;
        bool eof = m_eof;
        uint64_t n = 0;
        uint32_t count = recordCount();
        for (uint32_t r = 1; r <= count; ++r) {
            readRecord(r);
            if (visible()) ++n;
        }
        if (!eof && keep >= 1 && keep <= count) readRecord(keep);
        return n;
    }
    // With no filter, condition or scope, the tag's own count is used under the read lock.
    // Otherwise the visible entries are walked, and the current record is restored afterwards.
    if (!m_filter && !m_condition && m_showDeleted && !m_scopeTop && !m_scopeBottom) {
        lockReadAll();
        uint64_t n = m_orders[m_order].tag->count();
        unlockReadAll();
        return n;
    }
    uint32_t keep = m_recno;
    bool eof = m_eof;
    uint64_t n = 0;
    for (bool ok = goTop(); ok; ok = skip(1)) ++n;
    if (!eof) goTo(keep);
    return n;
}

// Gives the 1-based position in the current order: the record number in natural order, or a count
// from the top until the current record is reached. It returns 0 at eof, or when the record is
// never reached because it is hidden or out of scope.
uint64_t Table::keyNo() {
    if (m_eof) return 0;
    if (m_order < 0) return m_recno;
    uint32_t target = m_recno;
    uint64_t n = 0;
    bool ok = goTop();
    while (ok) {
        ++n;
        if (m_recno == target) return n;
        ok = skip(1);
    }
    goTo(target);
    return 0;
}

}  // namespace xbase
