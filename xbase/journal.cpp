#include "journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "error.hpp"

namespace xbase {

namespace testing {
void (*stepHook)(const char* step) = nullptr;
}

namespace {

// Layout: a 32-byte header (magic, salt, the boot the journal was started in,
// CRC of the three), then records: type, flags, file id, reserved, length
// (LE32), offset (LE64), CRC of the block's new bytes (LE32), the data, and a
// CRC (LE32) over the salt, the record's fields and its data. A record whose
// CRC fails ends the journal, so records of an older journal (another salt)
// are never taken. A held change is its start records (one per file, with the
// path), its after records and an end-of-change record; a durable change adds
// an applied record once its writes are in the files, and the next durable
// change goes after it (the journal is a log of changes until a checkpoint).
constexpr char kMagic[8] = {'Q', 'X', 'J', 'R', 'N', 'L', '2', 0};
constexpr size_t kHeader = 32;
constexpr size_t kRecHead = 20;
constexpr uint64_t kBlock = 512;
constexpr uint8_t kStart = 1, kBefore = 2, kEnd = 3, kAfter = 4, kCommit = 5, kApplied = 6;
constexpr uint64_t kLockByte = 0x7FFFFFF0;
// A log of durable changes longer than this is checkpointed.
constexpr uint64_t kLogLimit = 1u << 20;

// A 32-bit check over 8-byte words (torn or stale records, not attacks).
uint32_t crc32(const uint8_t* p, size_t n, uint32_t seed = 0) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) << 32) ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return uint32_t(h ^ (h >> 32));
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t get64(const uint8_t* p) { return uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32; }

void addRecord(std::vector<uint8_t>& out, uint32_t salt, uint8_t type, uint8_t flags, uint8_t id,
               uint64_t offset, uint32_t afterCrc, const void* data, size_t len) {
    size_t at = out.size();
    out.resize(at + kRecHead + len + 4);
    uint8_t* r = &out[at];
    r[0] = type;
    r[1] = flags;
    r[2] = id;
    r[3] = 0;
    put32(r + 4, uint32_t(len));
    put64(r + 8, offset);
    put32(r + 16, afterCrc);
    if (len) std::memcpy(r + kRecHead, data, len);
    uint8_t s[4];
    put32(s, salt);
    put32(r + kRecHead + len, crc32(r, kRecHead + len, crc32(s, 4)));
}

struct Record {
    uint8_t type, flags, id;
    uint64_t offset;
    uint32_t afterCrc;
    std::vector<uint8_t> data;
};

using Boot = std::array<uint8_t, 16>;

// A boot id in its text form ("8f2c…-…", 32 hex digits) as 16 bytes; all zero when it is not one.
Boot parseBoot(const std::string& text) {
    Boot b{};
    size_t n = 0;
    for (char c : text) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v < 0) continue;
        if (n / 2 >= b.size()) break;
        b[n / 2] = uint8_t(b[n / 2] << 4 | v);
        ++n;
    }
    return n == 32 ? b : Boot{};
}

// This boot of the machine (all zero when unknown): a journal started in
// another boot may have lost writes the kernel had not yet written. The id
// cannot change while this process lives, so the system's is read once.
Boot currentBoot() {
    if (!testing::bootId.empty()) return parseBoot(testing::bootId);
    static const Boot system = [] {
        std::string id;
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::getline(in, id);
        return parseBoot(id);
    }();
    return system;
}

struct Header {
    uint32_t salt = 0;
    Boot boot{};
};

bool readHeader(const File& j, Header& out) {
    uint8_t h[kHeader];
    if (j.rawReadAt(0, h, kHeader) != kHeader) return false;
    if (std::memcmp(h, kMagic, 8) != 0 || crc32(h, kHeader - 4) != get32(h + kHeader - 4)) return false;
    out.salt = get32(h + 8);
    std::memcpy(out.boot.data(), h + 12, out.boot.size());
    return true;
}

// The valid records of a journal from an offset on; end is where they stop.
// Read in growing pieces: behind the last record lie the stale bytes of
// earlier journals, up to the longest log's size.
std::vector<Record> readRecords(const File& j, uint32_t salt, uint64_t from, uint64_t& end) {
    std::vector<Record> out;
    end = from;
    uint64_t size = j.rawSize();
    if (size <= from) return out;
    std::vector<uint8_t> all;
    // Makes [from, from + n) present; false past the end of the file.
    auto have = [&](uint64_t n) {
        if (n > size - from) return false;
        if (n <= all.size()) return true;
        size_t old = all.size();
        all.resize(size_t(std::min<uint64_t>(size - from, std::max<uint64_t>(n, old * 2 + 4096))));
        all.resize(old + j.rawReadAt(from + old, all.data() + old, all.size() - old));
        return n <= all.size();
    };
    uint8_t s[4];
    put32(s, salt);
    uint32_t seed = crc32(s, 4);
    size_t at = 0;
    while (have(at + kRecHead + 4)) {
        uint32_t len = get32(&all[at + 4]);
        if (len > (1u << 20) || !have(at + kRecHead + len + 4)) break;
        const uint8_t* r = &all[at];
        if (crc32(r, kRecHead + len, seed) != get32(r + kRecHead + len)) break;
        out.push_back({r[0], r[1], r[2], get64(r + 8), get32(r + 16),
                       std::vector<uint8_t>(r + kRecHead, r + kRecHead + len)});
        at += kRecHead + len + 4;
    }
    end = from + at;
    return out;
}

// The held changes among a journal's records: [first, last] ends with the
// end-of-change record; a torn last change (no such record) never wrote to
// the files and is left out.
struct Change {
    size_t first, last;
    bool applied = false;
};

std::vector<Change> changesOf(const std::vector<Record>& recs) {
    std::vector<Change> out;
    size_t start = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].type == kCommit) {
            out.push_back({start, i});
            start = i + 1;
        } else if (recs[i].type == kApplied && !out.empty() && start == i) {
            out.back().applied = true;
            start = i + 1;
        }
    }
    return out;
}

// The files a recovery or a checkpoint reaches, by path: the caller's open
// handles first (the table is always the first), others opened here.
class FileSet {
public:
    FileSet(const std::vector<File*>& known, OpenMode mode) : m_known(known), m_mode(mode) {}
    File* get(const Record& start) {
        std::string path(start.data.begin(), start.data.end());
        File* f = start.id == 0 ? m_known[0] : nullptr;
        for (size_t i = 1; !f && i < m_known.size(); ++i)
            if (m_known[i]->path() == path) f = m_known[i];
        for (size_t i = 0; !f && i < m_opened.size(); ++i)
            if (m_opened[i]->path() == path) f = m_opened[i].get();
        if (!f && fileExists(path)) {
            m_opened.push_back(
                File::open(path, m_mode == OpenMode::Exclusive ? OpenMode::Exclusive : OpenMode::Shared));
            f = m_opened.back().get();
        }
        if (f && std::find(m_used.begin(), m_used.end(), f) == m_used.end()) m_used.push_back(f);
        return f;
    }
    // The files of records [first, last], by the ids their start records give.
    std::vector<File*> byId(const std::vector<Record>& recs, size_t first, size_t last) {
        std::vector<File*> files;
        for (size_t i = first; i <= last && i < recs.size(); ++i) {
            if (recs[i].type != kStart) continue;
            if (files.size() <= recs[i].id) files.resize(recs[i].id + 1, nullptr);
            files[recs[i].id] = get(recs[i]);
        }
        return files;
    }
    void syncAll() {
        for (File* f : m_used) f->sync();
    }

private:
    std::vector<File*> m_known;
    OpenMode m_mode;
    std::vector<std::unique_ptr<File>> m_opened;
    std::vector<File*> m_used;
};

// Writes a held change again (the same bytes). When checkFirst, only if its
// first write is in place: else nothing of it reached the files (a writer
// killed before) and another program may have appended since.
bool redo(const std::vector<Record>& recs, const Change& c, const std::vector<File*>& files,
          bool checkFirst) {
    auto begin = recs.begin() + long(c.first), end = recs.begin() + long(c.last) + 1;
    auto first = std::find_if(begin, end, [](auto& r) { return r.type == kAfter; });
    if (first == end) return false;
    File* f = first->id < files.size() ? files[first->id] : nullptr;
    if (!f) return false;
    if (checkFirst) {
        std::vector<uint8_t> now(first->data.size());
        if (f->rawReadAt(first->offset, now.data(), now.size()) != now.size() || now != first->data)
            return false;
    }
    for (auto r = begin; r != end; ++r)
        if (r->type == kAfter && r->id < files.size() && files[r->id])
            files[r->id]->rawWriteAt(r->offset, r->data.data(), r->data.size());
    return true;
}

// An exclusive writer's written-through change: the saved blocks go back and
// grown files are cut back to their old size.
void rollBack(const std::vector<Record>& recs, FileSet& set) {
    std::vector<File*> files = set.byId(recs, 0, recs.size() - 1);
    std::vector<uint64_t> origSize(files.size(), 0), maxEnd(files.size(), 0);
    for (const Record& r : recs)
        if (r.type == kStart && r.id < files.size()) origSize[r.id] = maxEnd[r.id] = r.offset;
    for (const Record& r : recs)
        if (r.type == kEnd && r.id < maxEnd.size()) maxEnd[r.id] = std::max(maxEnd[r.id], r.offset);
    std::vector<bool> grownByOthers(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i]) grownByOthers[i] = files[i]->rawSize() > maxEnd[i];
    for (const Record& r : recs) {
        if (r.type != kBefore || r.id >= files.size() || !files[r.id]) continue;
        // Another program appended since: its header (counts, next free
        // block) is newer than ours and stays.
        if (grownByOthers[r.id] && r.offset == 0) continue;
        files[r.id]->rawWriteAt(r.offset, r.data.data(), r.data.size());
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] && !grownByOthers[i] && files[i]->rawSize() > origSize[i])
            files[i]->truncate(origSize[i]);
}

struct Settled {
    bool recovered = false;  // files changed under the caller
    bool open = false;       // a log of applied changes goes on
    uint32_t salt = 0;
    uint64_t tail = 0;
};

// Brings the files to what the journal promises, under the journal lock.
// A rollback journal is rolled back. A log started in another boot (a power
// cut or a restart since) has every change written again, in order; in this
// boot the kernel holds every write that was made, so only a last change that
// never reached its applied record is looked at (written again when its
// first write is in place). Then every file the journal names is synced and
// the journal emptied, unless keepLog and nothing had to be done.
Settled settle(File& j, const std::vector<File*>& known, OpenMode mode, bool keepLog) {
    Header h;
    Settled st;
    if (!readHeader(j, h)) return st;
    uint64_t end = 0;
    std::vector<Record> recs = readRecords(j, h.salt, kHeader, end);
    FileSet set(known, mode);
    bool touched = false;
    if (std::any_of(recs.begin(), recs.end(), [](auto& r) { return r.type == kBefore; })) {
        rollBack(recs, set);
        st.recovered = touched = true;
    } else {
        std::vector<Change> changes = changesOf(recs);
        Boot now = currentBoot();
        bool sameBoot = h.boot == now || now == Boot{} || h.boot == Boot{};
        for (size_t k = 0; k < changes.size(); ++k) {
            std::vector<File*> files = set.byId(recs, changes[k].first, changes[k].last);
            if (!sameBoot)
                st.recovered |= redo(recs, changes[k], files, false);
            else if (k + 1 == changes.size() && !changes[k].applied)
                st.recovered |= redo(recs, changes[k], files, true), touched = true;
        }
        touched |= !sameBoot && !changes.empty();
        if (keepLog && !touched && !changes.empty()) {
            st.open = true;
            st.salt = h.salt;
            st.tail = end;
            return st;
        }
    }
    set.syncAll();
    uint8_t zero[kHeader] = {};
    j.rawWriteAt(0, zero, kHeader);
    j.sync();
    return st;
}

std::unique_ptr<File> openJournalFile(const std::string& path, bool create) {
    if (!fileExists(path)) {
        if (!create) return nullptr;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) fail(ErrorCode::Io, path + ": cannot create the journal");
        ::close(fd);
        // The new name must survive a power cut before the journal is relied on.
        std::string dir = path.substr(0, path.find_last_of('/') + 1);
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return File::open(path, OpenMode::Shared);
}

}  // namespace

Journal::Journal(std::string tablePath, bool durable)
    : m_tablePath(std::move(tablePath)),
      m_path(journalPath(m_tablePath)),
      m_durable(durable),
      m_log(durable && currentBoot() != Boot{}) {}

Journal::~Journal() {
    if (m_active) {
        try {
            rollback();
        } catch (...) {
        }
    }
    detachAll();
}

std::string Journal::journalPath(const std::string& tablePath) { return siblingPath(tablePath, ".jnl"); }

void Journal::attach(File& f) {
    if (find(f)) return;
    auto t = std::make_unique<Tracked>();
    t->file = &f;
    t->id = uint8_t(m_files.size());
    f.setHook(this);
    m_files.push_back(std::move(t));
}

void Journal::detachAll() {
    for (auto& t : m_files) t->file->setHook(nullptr);
    m_files.clear();
}

Journal::Tracked* Journal::find(const File& f) const {
    for (auto& t : m_files)
        if (t->file == &f) return t.get();
    return nullptr;
}

void Journal::openJournal() {
    if (!m_journal) m_journal = openJournalFile(m_path, true);
}

bool Journal::begin(bool hold) {
    if (m_active) return false;
    m_hold = hold || m_durable;
    openJournal();
    yieldToWaiters();
    m_journal->lockOrFail(kLockByte, 1, true, "the journal lock");
    bool recovered = false;
    try {
        Header h;
        uint64_t end = 0;
        bool going = readHeader(*m_journal, h);
        // Our own log, and nobody wrote after our last change: go on at once.
        bool mine = going && m_hold && m_log && m_logTail > 0 && h.salt == m_logSalt &&
                    readRecords(*m_journal, h.salt, m_logTail, end).empty();
        if (going && !mine) {
            std::vector<File*> known;
            for (auto& t : m_files) known.push_back(t->file);
            Settled st = settle(*m_journal, known, known[0]->mode(), m_hold && m_log);
            recovered = st.recovered;
            going = st.open;
            m_logSalt = st.salt;
            m_logTail = st.tail;
        }
        if (!going) m_logTail = 0;
    } catch (...) {
        m_journal->unlock(kLockByte, 1);
        throw;
    }
    if (m_logTail > 0) {
        m_salt = m_logSalt;
        m_tail = m_logTail;
        m_headerWritten = true;
    } else {
        static std::mt19937 gen(std::random_device{}() ^ uint32_t(getpid()));
        m_salt = uint32_t(gen());
        m_tail = kHeader;
        m_headerWritten = false;
    }
    for (auto& t : m_files) {
        t->started = false;
        t->blocks.clear();
        t->extents.clear();
        t->end = 0;
        t->seenSize = 0;
    }
    m_active = true;
    return recovered;
}

void Journal::headerBytes(uint8_t* h) const {
    std::memcpy(h, kMagic, 8);
    put32(h + 8, m_salt);
    Boot boot = currentBoot();
    std::memcpy(h + 12, boot.data(), boot.size());
    put32(h + kHeader - 4, crc32(h, kHeader - 4));
}

void Journal::writeHeader() {
    uint8_t h[kHeader];
    headerBytes(h);
    m_journal->rawWriteAt(0, h, kHeader);
    m_headerWritten = true;
}

// Empties the journal after a change that is whole in the files; a log keeps
// its earlier changes until a checkpoint.
void Journal::invalidate() {
    if (!m_headerWritten || m_logTail > 0) return;
    uint8_t zero[kHeader] = {};
    m_journal->rawWriteAt(0, zero, kHeader);
    m_headerWritten = false;
}
void Journal::append(const std::vector<uint8_t>& records) {
    if (records.empty()) return;
    if (!m_headerWritten && m_tail == kHeader) {
        // Header and first records in one write.
        std::vector<uint8_t> all(kHeader);
        headerBytes(all.data());
        all.insert(all.end(), records.begin(), records.end());
        m_journal->rawWriteAt(0, all.data(), all.size());
        m_headerWritten = true;
    } else {
        if (!m_headerWritten) writeHeader();
        m_journal->rawWriteAt(m_tail, records.data(), records.size());
    }
    m_tail += records.size();
}

void Journal::startFile(Tracked& t, std::vector<uint8_t>& out) {
    t.started = true;
    t.origSize = t.file->rawSize();
    t.end = t.journaledEnd = t.origSize;
    const std::string& p = t.file->path();
    if (!m_hold) addRecord(out, m_salt, kStart, 0, t.id, t.origSize, 0, p.data(), p.size());
}

void Journal::capture(Tracked& t, uint64_t offset, size_t n, std::vector<uint8_t>& out) {
    for (uint64_t b = offset / kBlock * kBlock; b < offset + n && b < t.origSize; b += kBlock) {
        if (t.blocks.count(b)) continue;
        Block& blk = t.blocks[b];
        blk.before.resize(std::min<uint64_t>(kBlock, t.origSize - b));
        size_t got = t.file->rawReadAt(b, blk.before.data(), blk.before.size());
        blk.before.resize(got);
        addRecord(out, m_salt, kBefore, 0, t.id, b, 0, blk.before.data(), blk.before.size());
    }
}

bool Journal::write(File& f, uint64_t offset, const void* buf, size_t n) {
    if (!m_active || n == 0) return false;
    Tracked* t = find(f);
    if (!t) return false;
    if (!m_hold) {
        std::vector<uint8_t> out;
        if (!t->started) startFile(*t, out);
        capture(*t, offset, n, out);
        if (offset + n > t->journaledEnd) {
            t->journaledEnd = offset + n;
            addRecord(out, m_salt, kEnd, 0, t->id, t->journaledEnd, 0, nullptr, 0);
        }
        append(out);
        return false;
    }
    // Held: keep the bytes until commit().
    auto* src = static_cast<const uint8_t*>(buf);
    t->extents.push_back({offset, std::vector<uint8_t>(src, src + n)});
    t->end = std::max(t->end, offset + n);
    return true;
}

size_t Journal::overlay(const File& f, uint64_t offset, void* buf, size_t n, size_t got) const {
    if (!m_active || !m_hold) return got;
    Tracked* t = find(f);
    if (!t || t->extents.empty()) return got;
    auto* dst = static_cast<uint8_t*>(buf);
    size_t have = offset < t->end ? size_t(std::min<uint64_t>(n, t->end - offset)) : 0;
    if (have > got) std::memset(dst + got, 0, have - got);
    for (const Extent& e : t->extents) {
        uint64_t from = std::max(e.offset, offset), to = std::min(e.offset + e.data.size(), offset + n);
        if (to > from) std::memcpy(dst + (from - offset), &e.data[from - e.offset], to - from);
    }
    return std::max(got, have);
}

uint64_t Journal::size(const File& f, uint64_t onDisk) const {
    if (!m_active || !m_hold) return onDisk;
    Tracked* t = find(f);
    if (!t) return onDisk;
    t->seenSize = std::max(t->seenSize, onDisk);
    if (t->extents.empty()) return onDisk;
    return std::max(onDisk, t->end);
}

// The order the held writes reach the files: the bytes a shared append adds
// to the table first (they mark that the change began), then the memo and the
// index pages, then the rest of the table (the record in place, the header).
// The table's size is the largest one the change saw: files only grow while a
// change is open, and a write inside the file was placed by a size seen
// during the change or earlier.
std::vector<std::pair<Journal::Tracked*, const Journal::Extent*>> Journal::applyOrder() {
    std::vector<std::pair<Tracked*, const Extent*>> order;
    if (m_files.empty()) return order;
    Tracked& table = *m_files[0];
    uint64_t tableSize = 0;
    if (!table.extents.empty()) tableSize = table.seenSize ? table.seenSize : table.file->rawSize();
    for (const Extent& e : table.extents)
        if (e.offset + e.data.size() > tableSize) order.push_back({&table, &e});
    for (size_t k = 1; k < m_files.size(); ++k)
        for (const Extent& e : m_files[k]->extents) order.push_back({m_files[k].get(), &e});
    for (const Extent& e : table.extents)
        if (e.offset + e.data.size() <= tableSize) order.push_back({&table, &e});
    return order;
}

void Journal::commit() {
    if (!m_active) return;
    if (m_hold) {
        auto order = applyOrder();
        if (!order.empty()) {
            std::vector<uint8_t> out;
            for (auto& t : m_files) {
                if (t->extents.empty()) continue;
                const std::string& p = t->file->path();
                addRecord(out, m_salt, kStart, 0, t->id, 0, 0, p.data(), p.size());
            }
            for (auto& [t, e] : order)
                addRecord(out, m_salt, kAfter, 0, t->id, e->offset, 0, e->data.data(), e->data.size());
            addRecord(out, m_salt, kCommit, 0, 0, 0, 0, nullptr, 0);
            append(out);
            if (m_durable) m_journal->sync();
            journalStep("journal");
            for (size_t i = 0; i < order.size(); ++i) {
                order[i].first->file->rawWriteAt(order[i].second->offset, order[i].second->data.data(),
                                                 order[i].second->data.size());
                if (i + 1 < order.size() && order[i + 1].first == m_files[0].get() &&
                    order[i].first != m_files[0].get())
                    journalStep("pages");
            }
            journalStep("header");
            if (m_log) {
                // The synced journal is the commit point: the files are synced
                // at the next checkpoint, and until then the log keeps the
                // change for a recovery after a power cut.
                std::vector<uint8_t> mark;
                addRecord(mark, m_salt, kApplied, 0, 0, 0, 0, nullptr, 0);
                append(mark);
                m_logSalt = m_salt;
                m_logTail = m_tail;
            } else if (m_durable) {
                for (auto& t : m_files)
                    if (!t->extents.empty()) t->file->sync();
            }
        }
    }
    journalStep("commit");
    if (m_logTail >= kLogLimit) checkpoint();
    // A journal whose change reached the files only does it again.
    invalidate();
    finish();
}

// Syncs every file of the log and empties it (the lock is held).
void Journal::checkpoint() {
    std::vector<File*> known;
    for (auto& t : m_files) known.push_back(t->file);
    if (known.empty()) return;
    settle(*m_journal, known, known[0]->mode(), false);
    m_logTail = 0;
    m_headerWritten = false;
}

void Journal::close(const std::vector<File*>& files) {
    if (m_logTail == 0 || !m_journal || files.empty() || m_active) return;
    if (!m_journal->lock(kLockByte, 1, true, true)) return;
    try {
        Header h;
        if (readHeader(*m_journal, h) && h.salt == m_logSalt)
            settle(*m_journal, files, files[0]->mode(), false);
    } catch (...) {
        m_journal->unlock(kLockByte, 1);
        throw;
    }
    m_logTail = 0;
    m_journal->unlock(kLockByte, 1);
}
void Journal::restoreOwn() {
    for (auto& t : m_files) {
        if (!t->started) continue;
        if (!m_hold) {
            for (auto& [b, blk] : t->blocks) t->file->rawWriteAt(b, blk.before.data(), blk.before.size());
            uint64_t now = t->file->rawSize();
            if (now > t->origSize && now <= t->journaledEnd) t->file->truncate(t->origSize);
        }
        t->blocks.clear();
        t->extents.clear();
        t->started = false;
    }
}

void Journal::rollback() {
    if (!m_active) return;
    try {
        restoreOwn();
        invalidate();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void Journal::finish() {
    m_active = false;
    for (auto& t : m_files) {
        t->started = false;
        t->blocks.clear();
        t->extents.clear();
        t->end = 0;
    }
    if (m_journal) {
        m_journal->unlock(kLockByte, 1);
        m_released = std::chrono::steady_clock::now();
    }
    detachAll();
}

// A writer that takes the journal lock again right after its last change
// would otherwise keep it from the stations waiting for it: on a network
// share their polls are round trips to the server, and a change that follows
// at once wins every time. A short pause, about as long as their polls are
// apart, lets one of them in first.
void Journal::yieldToWaiters() {
    if (!m_journal || !m_journal->onNetworkShare()) return;
    if (std::chrono::steady_clock::now() - m_released > std::chrono::milliseconds(20)) return;
    thread_local std::minstd_rand jitter(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::microseconds(4000 + jitter() % 4000));
}

bool Journal::recover(File& tableFile, OpenMode mode) {
    auto j = openJournalFile(journalPath(tableFile.path()), false);
    if (!j || j->rawSize() < kHeader) return false;
    j->lockOrFail(kLockByte, 1, true, "the journal lock");
    struct Unlock {
        File* j;
        ~Unlock() { j->unlock(kLockByte, 1); }
    } unlock{j.get()};
    return settle(*j, {&tableFile}, mode, true).recovered;
}

namespace testing {
std::string bootId;
}

}  // namespace xbase
