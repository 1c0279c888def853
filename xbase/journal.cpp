#include "journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "error.hpp"

namespace xbase {

namespace testing {
void (*stepHook)(const char* step) = nullptr;
}

namespace {

// Layout: a 16-byte header (magic, salt, CRC of both), then records:
// type, flags, file id, reserved, length (LE32), offset (LE64), CRC of the
// block's new bytes (LE32), the data, and a CRC (LE32) over the salt, the
// record's fields and its data. A record whose CRC fails ends the journal,
// so records of an older change (another salt) are never taken.
constexpr char kMagic[8] = {'Q', 'X', 'J', 'R', 'N', 'L', '1', 0};
constexpr size_t kHeader = 16;
constexpr size_t kRecHead = 20;
constexpr uint64_t kBlock = 512;
constexpr uint8_t kStart = 1, kBefore = 2, kEnd = 3;
constexpr uint8_t kHasAfter = 1;
constexpr uint64_t kLockByte = 0x7FFFFFF0;

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> t = [] {
        std::array<uint32_t, 256> r{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            r[i] = c;
        }
        return r;
    }();
    return t;
}

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    const auto& t = crcTable();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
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

// The valid records of a journal, or nothing when its header is not valid.
std::vector<Record> readRecords(const File& j) {
    std::vector<Record> out;
    uint64_t size = j.rawSize();
    uint8_t h[kHeader];
    if (size < kHeader || j.rawReadAt(0, h, kHeader) != kHeader) return out;
    if (std::memcmp(h, kMagic, 8) != 0 || crc32(h, 12) != get32(h + 12)) return out;
    uint8_t salt[4];
    std::memcpy(salt, h + 8, 4);
    uint64_t at = kHeader;
    while (at + kRecHead + 4 <= size) {
        uint8_t r[kRecHead];
        if (j.rawReadAt(at, r, kRecHead) != kRecHead) break;
        uint32_t len = get32(r + 4);
        if (len > (1u << 20) || at + kRecHead + len + 4 > size) break;
        Record rec{r[0], r[1], r[2], get64(r + 8), get32(r + 16), std::vector<uint8_t>(len + 4)};
        if (j.rawReadAt(at + kRecHead, rec.data.data(), len + 4) != len + 4) break;
        uint32_t want = get32(&rec.data[len]);
        if (crc32(rec.data.data(), len, crc32(r, kRecHead, crc32(salt, 4))) != want) break;
        rec.data.resize(len);
        out.push_back(std::move(rec));
        at += kRecHead + len + 4;
    }
    return out;
}

// True when every block the journal names holds its new bytes and every file
// reached its new size: the change completed and was synced.
bool completed(const std::vector<Record>& recs, const std::vector<File*>& files) {
    bool any = false;
    for (const Record& r : recs) {
        File* f = r.id < files.size() ? files[r.id] : nullptr;
        if (!f) return false;
        if (r.type == kBefore) {
            if (!(r.flags & kHasAfter)) return false;
            std::vector<uint8_t> now(r.data.size());
            if (f->rawReadAt(r.offset, now.data(), now.size()) != now.size()) return false;
            if (crc32(now.data(), now.size()) != r.afterCrc) return false;
            any = true;
        } else if (r.type == kEnd) {
            if (f->rawSize() < r.offset) return false;
            any = true;
        }
    }
    return any;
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
    : m_tablePath(std::move(tablePath)), m_path(journalPath(m_tablePath)), m_durable(durable) {}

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

bool Journal::begin() {
    if (m_active) return false;
    openJournal();
    if (!m_journal->lock(kLockByte, 1, true, true))
        fail(ErrorCode::Lock, m_path + ": cannot take the journal lock");
    bool recovered = false;
    try {
        if (!m_files.empty() && m_journal->rawSize() >= kHeader) {
            // A writer that died holding the lock left its change half done.
            std::vector<File*> known;
            for (auto& t : m_files) known.push_back(t->file);
            recovered = recoverLocked(*m_journal, known, known[0]->mode());
        }
    } catch (...) {
        m_journal->unlock(kLockByte, 1);
        throw;
    }
    std::random_device rd;
    m_salt = rd() ^ uint32_t(getpid());
    m_tail = kHeader;
    m_headerWritten = false;
    for (auto& t : m_files) {
        t->started = false;
        t->blocks.clear();
    }
    m_active = true;
    return recovered;
}

void Journal::writeHeader() {
    uint8_t h[kHeader];
    std::memcpy(h, kMagic, 8);
    put32(h + 8, m_salt);
    put32(h + 12, crc32(h, 12));
    m_journal->rawWriteAt(0, h, kHeader);
    m_headerWritten = true;
}

void Journal::invalidate() {
    if (!m_headerWritten) return;
    uint8_t zero[kHeader] = {};
    m_journal->rawWriteAt(0, zero, kHeader);
    m_headerWritten = false;
}

void Journal::append(const std::vector<uint8_t>& records) {
    if (records.empty()) return;
    if (!m_headerWritten) writeHeader();
    m_journal->rawWriteAt(m_tail, records.data(), records.size());
    m_tail += records.size();
}

void Journal::startFile(Tracked& t, std::vector<uint8_t>& out) {
    t.started = true;
    t.origSize = t.file->rawSize();
    t.end = t.journaledEnd = t.origSize;
    const std::string& p = t.file->path();
    if (!m_durable) addRecord(out, m_salt, kStart, 0, t.id, t.origSize, 0, p.data(), p.size());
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
    std::vector<uint8_t> out;
    if (!t->started) startFile(*t, out);
    if (!m_durable) {
        capture(*t, offset, n, out);
        if (offset + n > t->journaledEnd) {
            t->journaledEnd = offset + n;
            addRecord(out, m_salt, kEnd, 0, t->id, t->journaledEnd, 0, nullptr, 0);
        }
        append(out);
        return false;
    }
    // Durable: hold the bytes until commit().
    auto* src = static_cast<const uint8_t*>(buf);
    for (uint64_t b = offset / kBlock * kBlock; b < offset + n; b += kBlock) {
        auto it = t->blocks.find(b);
        if (it == t->blocks.end()) {
            Block blk;
            blk.after.assign(kBlock, 0);
            if (b < t->end) t->file->rawReadAt(b, blk.after.data(), std::min<uint64_t>(kBlock, t->end - b));
            if (b < t->origSize)
                blk.before.assign(blk.after.begin(),
                                  blk.after.begin() + std::min<uint64_t>(kBlock, t->origSize - b));
            it = t->blocks.emplace(b, std::move(blk)).first;
        }
        uint64_t from = std::max(b, offset), to = std::min(b + kBlock, offset + n);
        std::memcpy(&it->second.after[from - b], src + (from - offset), to - from);
    }
    t->end = std::max(t->end, offset + n);
    return true;
}

size_t Journal::overlay(const File& f, uint64_t offset, void* buf, size_t n, size_t got) const {
    if (!m_active || !m_durable) return got;
    Tracked* t = find(f);
    if (!t || !t->started || t->blocks.empty()) return got;
    auto* dst = static_cast<uint8_t*>(buf);
    size_t have = offset < t->end ? size_t(std::min<uint64_t>(n, t->end - offset)) : 0;
    if (have > got) std::memset(dst + got, 0, have - got);
    for (auto it = t->blocks.lower_bound(offset / kBlock * kBlock); it != t->blocks.end(); ++it) {
        uint64_t b = it->first;
        if (b >= offset + n) break;
        uint64_t from = std::max(b, offset), to = std::min({b + kBlock, offset + n, std::max(t->end, b)});
        if (to > from) std::memcpy(dst + (from - offset), &it->second.after[from - b], to - from);
    }
    return std::max(got, have);
}

uint64_t Journal::size(const File& f, uint64_t onDisk) const {
    if (!m_active || !m_durable) return onDisk;
    Tracked* t = find(f);
    if (!t || !t->started) return onDisk;
    return std::max(onDisk, t->end);
}

void Journal::applyHeld() {
    // Index pages and memo blocks first, the table (its record count) last.
    for (size_t k = m_files.size(); k-- > 0;) {
        Tracked& t = *m_files[k];
        if (k == 0) journalStep("pages");
        if (!t.started || t.blocks.empty()) continue;
        std::vector<uint8_t> run;
        uint64_t runAt = 0;
        auto flushRun = [&] {
            if (!run.empty()) t.file->rawWriteAt(runAt, run.data(), run.size());
            run.clear();
        };
        for (auto& [b, blk] : t.blocks) {
            if (!run.empty() && runAt + run.size() != b) flushRun();
            if (run.empty()) runAt = b;
            size_t len = size_t(std::min<uint64_t>(kBlock, t.end - b));
            run.insert(run.end(), blk.after.begin(), blk.after.begin() + len);
        }
        flushRun();
    }
    journalStep("header");
    for (auto& t : m_files)
        if (t->started && !t->blocks.empty()) t->file->sync();
}

void Journal::commit() {
    if (!m_active) return;
    if (m_durable) {
        std::vector<uint8_t> out;
        for (auto& t : m_files) {
            if (!t->started || t->blocks.empty()) continue;
            const std::string& p = t->file->path();
            addRecord(out, m_salt, kStart, 0, t->id, t->origSize, 0, p.data(), p.size());
            for (auto& [b, blk] : t->blocks)
                if (!blk.before.empty())
                    addRecord(out, m_salt, kBefore, kHasAfter, t->id, b,
                              crc32(blk.after.data(), blk.before.size()), blk.before.data(),
                              blk.before.size());
            addRecord(out, m_salt, kEnd, 0, t->id, t->end, 0, nullptr, 0);
        }
        if (!out.empty()) {
            append(out);
            m_journal->sync();
            journalStep("journal");
            applyHeld();
        }
    }
    journalStep("commit");
    // Durable: a cut before this invalidation reaches the disk finds every
    // block of the change in place and keeps it (see completed()).
    invalidate();
    finish();
}

void Journal::restoreOwn() {
    for (auto& t : m_files) {
        if (!t->started) continue;
        if (!m_durable) {
            for (auto& [b, blk] : t->blocks) t->file->rawWriteAt(b, blk.before.data(), blk.before.size());
            uint64_t now = t->file->rawSize();
            if (now > t->origSize && now <= t->journaledEnd) t->file->truncate(t->origSize);
        }
        t->blocks.clear();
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
    }
    if (m_journal) m_journal->unlock(kLockByte, 1);
    detachAll();
}

bool Journal::recover(File& tableFile, OpenMode mode) {
    auto j = openJournalFile(journalPath(tableFile.path()), false);
    if (!j || j->rawSize() < kHeader) return false;
    if (!j->lock(kLockByte, 1, true, true)) return false;
    struct Unlock {
        File* j;
        ~Unlock() { j->unlock(kLockByte, 1); }
    } unlock{j.get()};
    return recoverLocked(*j, {&tableFile}, mode);
}

bool Journal::recoverLocked(File& j, const std::vector<File*>& known, OpenMode mode) {
    std::vector<Record> recs = readRecords(j);
    if (recs.empty()) return false;
    File& tableFile = *known[0];
    std::vector<std::unique_ptr<File>> opened;
    std::vector<File*> files;
    std::vector<uint64_t> origSize, maxEnd;
    for (const Record& r : recs) {
        if (r.type != kStart) continue;
        if (files.size() <= r.id)
            files.resize(r.id + 1, nullptr), origSize.resize(r.id + 1, 0), maxEnd.resize(r.id + 1, 0);
        std::string path(r.data.begin(), r.data.end());
        auto same = std::find_if(known.begin() + 1, known.end(), [&](File* f) { return f->path() == path; });
        if (r.id == 0) {
            files[0] = &tableFile;
        } else if (same != known.end()) {
            files[r.id] = *same;
        } else if (fileExists(path)) {
            opened.push_back(
                File::open(path, mode == OpenMode::Exclusive ? OpenMode::Exclusive : OpenMode::Shared));
            files[r.id] = opened.back().get();
        }
        origSize[r.id] = maxEnd[r.id] = r.offset;
    }
    for (const Record& r : recs)
        if (r.type == kEnd && r.id < maxEnd.size()) maxEnd[r.id] = std::max(maxEnd[r.id], r.offset);
    if (!completed(recs, files)) {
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
        for (File* f : files)
            if (f) f->sync();
    }
    uint8_t zero[kHeader] = {};
    j.rawWriteAt(0, zero, kHeader);
    j.sync();
    return true;
}

}  // namespace xbase
