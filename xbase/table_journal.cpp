// The table's side of the rollback journal: which files a change touches,
// which locks it keeps until it is whole, and what a rollback resets.
#include <algorithm>

#include "error.hpp"
#include "table.hpp"

namespace xbase {

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

void Table::beginChange() {
    if (!m_journal || m_journal->active()) return;
    m_journal->detachAll();
    m_journal->attach(*m_file);
    if (m_memo) m_journal->attach(m_memo->file());
    for (auto& b : m_bags) m_journal->attach(b->journalFile());
    if (m_journal->begin(mode() == OpenMode::Shared)) {
        // A dead writer's change was undone under our feet.
        for (auto& b : m_bags) b->reload();
        m_knownCount = 0;
    }
}

// A change ends at its post() in shared mode and whenever it is durable; an
// exclusive writer without durability keeps one change open until flush(),
// so that bulk appends keep their batched writes.
void Table::endChange() {
    if (m_groupDepth > 0) return;
    if (mode() == OpenMode::Shared || m_durable) commitChange();
}

void Table::commitPending() {
    if (m_groupDepth == 0) commitChange();
}

void Table::commitChange() {
    if (!m_journal || !m_journal->active()) return;
    try {
        if (mode() == OpenMode::Exclusive) {
            flushAppends();
            for (auto& b : m_bags) b->flushWrite();
        } else {
            for (IndexBag* b : m_heldBags) b->flushWrite();
        }
        if (mode() == OpenMode::Exclusive && !m_durable) journalStep("pages");
        m_journal->commit();
    } catch (...) {
        rollbackChange();
        throw;
    }
    releaseChangeLocks();
}

void Table::rollbackChange() {
    if (!m_journal || !m_journal->active()) return;
    m_appendBuf.clear();
    m_headerDirty = false;
    m_knownCount = 0;
    try {
        m_journal->rollback();
        for (auto& b : m_bags) b->reload();
    } catch (...) {
        releaseChangeLocks();
        throw;
    }
    releaseChangeLocks();
}

void Table::releaseChangeLocks() {
    std::vector<IndexBag*> held;
    held.swap(m_heldBags);
    for (IndexBag* b : held) b->unlockWrite();
    if (m_appendLocked) {
        m_appendLocked = false;
        m_file->unlock(headerLockOffset(), 1);
    }
}

// Shared mode: an index a change wrote stays write-locked until the change is
// whole, so no other writer reads pages a rollback would put back.
void Table::holdBag(IndexBag* bag) {
    if (mode() != OpenMode::Shared || !m_journal || !m_journal->active()) return;
    if (std::find(m_heldBags.begin(), m_heldBags.end(), bag) != m_heldBags.end()) return;
    bag->lockWrite();
    m_heldBags.push_back(bag);
}

// Takes the append lock for a shared append; true when the caller must
// release it (no change is open to keep it).
bool Table::holdAppendLock() {
    if (m_appendLocked) return false;
    if (!m_file->lock(headerLockOffset(), 1, true, true))
        fail(ErrorCode::AppendLock, path() + ": the append lock was not granted within " +
                                        std::to_string(lockWaitLimit().count() / 1000) +
                                        " s: another program or computer keeps it");
    if (m_journal && m_journal->active()) {
        m_appendLocked = true;
        return false;
    }
    return true;
}

void Table::beginChanges() {
    requireWritable("change");
    if (m_groupDepth++ == 0) beginChange();
}

void Table::commitChanges() {
    if (m_groupDepth == 0) return;
    if (m_state != State::Browse && m_groupDepth == 1) post();
    if (--m_groupDepth == 0) commitChange();
}

void Table::rollbackChanges() {
    if (m_groupDepth == 0) return;
    if (m_state != State::Browse) cancel();
    m_groupDepth = 0;
    rollbackChange();
    if (m_recno > recordCount()) setEof();
}

uint32_t Table::headerCount() {
    uint8_t h[4];
    m_file->readExact(4, h, 4, "the table header");
    return le32(h);
}

// An exclusive open owns the count: the header gets the records the file
// holds (whole records past a header count are counted, see recordCount()).
void Table::repairHeaderCount() {
    if (mode() != OpenMode::Exclusive) return;
    uint32_t n = recordCount();
    if (headerCount() == n) return;
    writeHeader(n);
    uint8_t eofMark = 0x1A;
    if (m_file->size() == recordOffset(n + 1)) m_file->writeAt(recordOffset(n + 1), &eofMark, 1);
}

}  // namespace xbase
