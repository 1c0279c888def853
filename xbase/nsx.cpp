// NSX compound index: the bag (root header, tag list, page cache, locks).

#include <algorithm>
#include <cctype>

#include "nsx_bag.hpp"

namespace xbase {

namespace nsx {

namespace {

// Offset of the one-byte range that acts as the bag's single lock: open and lockRead take it for
// reading, and lockWrite turns the same range into a write lock with relock.
constexpr uint64_t kLockPos = 1000000000ull;
constexpr size_t kMaxRun = 64;  // pages written in one call
// Size of each expression field in a tag header: the key expression starts at byte 14 and the FOR
// expression 256 bytes later, as load and writeHeader both lay out.
constexpr size_t kExprLen = 256;

// Inverse of keyTypeOf for the four key types; Character and any other type get the default code.
uint16_t typeCode(KeyType t) {
    switch (t) {
        case KeyType::Numeric:
            return 0x0008;
        case KeyType::Date:
            return 0x0020;
        case KeyType::Logical:
            return 0x0080;
        default:
            return 0x0400;
    }
}

// Any code not listed reads back as Character, so writeHeader later stores Character's code for
// such a tag.
KeyType keyTypeOf(uint16_t code) {
    switch (code) {
        case 0x0008:
            return KeyType::Numeric;
        case 0x0020:
            return KeyType::Date;
        case 0x0080:
            return KeyType::Logical;
        default:
            return KeyType::Character;  // unknown kinds are still walkable as bytes
    }
}

// Tag names are compared in upper case (setInfo, createTag, deleteTag); the unsigned char cast
// keeps toupper defined for bytes above 127.
std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Stops at the first zero or after max bytes, so a field with no terminator yields all max bytes;
// a full 12-byte name slot gives a 12-character name.
std::string cString(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Used only in error messages, e.g. offset 4096 becomes "0x1000"; 16 bytes hold "0x", eight hex
// digits and the terminator.
std::string hexOffset(uint32_t off) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", off);
    return buf;
}

}  // namespace

// ---- tag header ----

NsxTag::NsxTag(Bag& bag, std::string name, uint32_t header) : m_bag(bag), m_header(header) {
    // The name stays as given until setInfo uppercases it; load copies this name into the info it
    // builds, because the tag header page stores no name.
    m_info.name = std::move(name);
}

// Rebuilds the leaf codec and branch capacity from key length and type, so it must run whenever
// either changes; load and createTag both call it before any page is read or built.
void NsxTag::setInfo(const TagInfo& info) {
    m_info = info;
    m_info.name = upper(info.name);
    m_codec = LeafCodec(m_info.keyLength, keyPadByte(m_info.keyType));
    m_branchCap = branchCapacity(m_info.keyLength);
}

// Reads and validates the tag header page, then applies it through setInfo. The root check uses
// the bag's recorded file size, not the physical one.
void NsxTag::load() {
    uint8_t buf[kPageSize];
    m_bag.readPage(m_header, buf);
    if (buf[0] != 'i') m_bag.corrupt(m_header, "tag " + m_info.name + ": bad tag header signature");
    TagInfo info;
    info.name = m_info.name;
    m_root = getLe32(buf + 2);
    info.keyType = keyTypeOf(getLe16(buf + 6));
    info.keyLength = getLe16(buf + 8);
    info.unique = getLe16(buf + 10) != 0;
    info.descending = getLe16(buf + 12) != 0;
    info.keyExpr = cString(buf + 14, kExprLen);
    info.forExpr = cString(buf + 14 + kExprLen, kExprLen);
    // corrupt never returns, so setInfo never sees a zero or oversized key length.
    if (info.keyLength == 0 || info.keyLength > kMaxKeyLen)
        m_bag.corrupt(m_header, "tag " + info.name + ": key length " + std::to_string(info.keyLength));
    // Offset 0 is the root header, so it can never be a tree root; the root must also be
    // page-aligned and below the recorded size.
    if (m_root == 0 || m_root % kPageSize || m_root >= m_bag.fileSize())
        m_bag.corrupt(m_header, "tag " + info.name + ": root pointer out of range");
    setInfo(info);
}

// Writes straight to the file, bypassing the page cache, and clears the dirty flag that buildTag
// set; field offsets mirror load.
void NsxTag::writeHeader() {
    uint8_t buf[kPageSize] = {};
    buf[0] = 'i';
    putLe32(buf + 2, m_root);
    putLe16(buf + 6, typeCode(m_info.keyType));
    putLe16(buf + 8, m_info.keyLength);
    putLe16(buf + 10, m_info.unique ? 1 : 0);
    putLe16(buf + 12, m_info.descending ? 1 : 0);
    // At most kExprLen - 1 bytes are copied into the zeroed buffer, so a terminator always remains
    // and load's cString stops inside the field; longer expressions are cut.
    std::memcpy(buf + 14, m_info.keyExpr.data(), std::min(m_info.keyExpr.size(), kExprLen - 1));
    std::memcpy(buf + 14 + kExprLen, m_info.forExpr.data(), std::min(m_info.forExpr.size(), kExprLen - 1));
    m_bag.file().writeAt(m_header, buf, kPageSize);
    m_headerDirty = false;
}

// ---- bag ----

Bag::Bag(std::unique_ptr<File> file, size_t cacheBytes)
    : m_file(std::move(file)), m_budget(cacheBytes), m_evictAt(cacheBytes) {
    // Any mode but Exclusive counts as shared: locks are then taken, and changes reach the file
    // when the write lock ends rather than through flush.
    m_shared = m_file->mode() != OpenMode::Exclusive;
}

// Only exclusive bags flush here; a shared bag has already written its changes in unlockWrite.
Bag::~Bag() {
    try {
        if (!m_shared) flush();
    } catch (...) {
        // A destructor must not throw; the caller flushes to see errors.
    }
}

void Bag::corrupt(uint32_t offset, const std::string& what) const {
    fail(ErrorCode::Corrupt, m_file->path() + ": page at offset " + hexOffset(offset) + ": " + what);
}

void Bag::requireWritable() const {
    if (!m_file->writable()) fail(ErrorCode::Access, m_file->path() + ": index opened read-only");
}

// Rejects unaligned offsets and pages that would end past the physical file before reading; the
// 64-bit sum cannot wrap near 4 GiB.
void Bag::readPage(uint32_t offset, uint8_t* buf) const {
    if (offset % kPageSize || uint64_t(offset) + kPageSize > m_file->size())
        corrupt(offset, "pointer outside the file");
    m_file->readExact(offset, buf, kPageSize, "NSX page");
}

// An empty bag: no tags, empty free list, and a size of one page (the root header itself).
// writeRootHeader bumps the version, so the first stored version is 1.
void Bag::create() {
    m_version = 0;
    m_freeHead = kNoPage;
    m_fileSize = kPageSize;
    writeRootHeader();
}

// A station writing meanwhile changes the root header and the tag headers under its write lock: reading
// them under the read lock never sees one without the other (a root past the file size read first).
void Bag::open() {
    // In exclusive mode no lock is needed; in shared mode the read lock is released on both
    // success and failure.
    if (!m_shared) return readHeader(true);
    m_file->lockOrFail(kLockPos, 1, false, "the index read lock");
    try {
        readHeader(true);
    } catch (...) {
        m_file->unlock(kLockPos, 1);
        throw;
    }
    m_file->unlock(kLockPos, 1);
}

// Validates the root header and refreshes the cached version, free head and size. With reloadTags
// it also rebuilds the tag list, reusing existing NsxTag objects by name so pointers from tags()
// stay valid.
void Bag::readHeader(bool reloadTags) {
    uint8_t buf[kPageSize];
    if (m_file->size() < kPageSize) corrupt(0, "file shorter than its NSX root header");
    m_file->readExact(0, buf, kPageSize, "NSX root header");
    // Checked before the general signature test so the large-file variant gets its own message.
    if (buf[0] == 'I') corrupt(0, "large-file NSX variant is not supported");
    if (buf[0] != 'i') corrupt(0, "not an NSX index (bad signature)");
    size_t count = getLe16(buf + 2);
    if (count > kMaxTags) corrupt(0, "NSX tag count " + std::to_string(count) + " too large");
    m_version = getLe16(buf + 4);
    m_freeHead = getLe32(buf + 6);
    m_fileSize = getLe32(buf + 10);
    // The size field must be a nonzero multiple of the page size, which allocPage relies on when
    // it appends pages.
    if (m_fileSize % kPageSize || m_fileSize < kPageSize)
        corrupt(0, "bad file size field in the NSX root header");
    if (!reloadTags) return;
    std::vector<std::unique_ptr<NsxTag>> tags;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* slot = buf + kTagListOffset + i * kTagSlotSize;
        std::string name = cString(slot, 12);
        uint32_t header = getLe32(slot + 12);
        // Entries already moved out in this loop are null, hence the null check; a duplicate name
        // in the file finds nothing and gets a fresh object.
        auto it =
            std::find_if(m_tags.begin(), m_tags.end(), [&](auto& t) { return t && t->m_info.name == name; });
        std::unique_ptr<NsxTag> tag;
        if (it != m_tags.end())
            tag = std::move(*it);
        else
            tag = std::make_unique<NsxTag>(*this, name, header);
        // Set before validation because a reused tag may now live at a different header page.
        tag->m_header = header;
        if (header == 0 || header % kPageSize || header >= m_fileSize)
            corrupt(0, "tag " + name + ": header pointer out of range");
        tag->load();
        tags.push_back(std::move(tag));
    }
    // Only tags no longer listed remain non-null here; they move to m_gone so outstanding pointers
    // to them do not dangle.
    for (auto& t : m_tags)
        if (t) m_gone.push_back(std::move(t));
    m_tags = std::move(tags);
}

// Rewrites the whole root page. Bumping the version on every write is what lets other stations
// notice the change in checkSignature.
void Bag::writeRootHeader() {
    uint8_t buf[kPageSize] = {};
    buf[0] = 'i';
    putLe16(buf + 2, uint16_t(m_tags.size()));
    ++m_version;  // cyclic; readers only compare it
    putLe16(buf + 4, m_version);
    putLe32(buf + 6, m_freeHead);
    putLe32(buf + 10, m_fileSize);
    for (size_t i = 0; i < m_tags.size(); ++i) {
        uint8_t* slot = buf + kTagListOffset + i * kTagSlotSize;
        const std::string& name = m_tags[i]->m_info.name;
        // At most 11 bytes go into the 12-byte slot, and the zeroed buffer supplies the
        // terminator; createTag rejects names longer than 11.
        std::memcpy(slot, name.data(), std::min<size_t>(name.size(), 11));
        putLe32(slot + 12, m_tags[i]->m_header);
    }
    m_file->writeAt(0, buf, kPageSize);
}

// Pointers stay owned by the bag, in root header order.
std::vector<Tag*> Bag::tags() {
    std::vector<Tag*> out;
    for (auto& t : m_tags) out.push_back(t.get());
    return out;
}

// ---- page cache ----

void PageTable::reset(size_t slots) {
    // Key 0 marks an empty slot. Slot counts must be powers of two for mask(); only 1024 and its
    // doublings are used.
    m_keys.assign(slots, 0);
    m_vals.clear();
    m_vals.resize(slots);
    m_count = 0;
}

// Doubles the table and reinserts every entry; put recounts m_count as it goes.
void PageTable::grow() {
    std::vector<uint32_t> keys(m_keys.size() * 2, 0);
    std::vector<std::shared_ptr<Page>> vals(m_keys.size() * 2);
    keys.swap(m_keys);
    vals.swap(m_vals);
    m_count = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) put(keys[i], std::move(vals[i]));
}

void PageTable::put(uint32_t key, std::shared_ptr<Page> page) {
    // Keeps the load at most one half: with 1024 slots and 512 entries, the next put grows to 2048
    // first (even when it only replaces).
    if ((m_count + 1) * 2 > m_keys.size()) grow();
    size_t i = home(key);
    while (m_keys[i] != 0 && m_keys[i] != key) i = (i + 1) & mask();
    if (m_keys[i] == 0) ++m_count;
    m_keys[i] = key;
    m_vals[i] = std::move(page);
}

// Linear probing from the key's home slot; reaching an empty slot means the key is absent.
std::shared_ptr<Page> PageTable::take(uint32_t key) {
    size_t i = home(key);
    while (m_keys[i] != key) {
        if (m_keys[i] == 0) return nullptr;
        i = (i + 1) & mask();
    }
    std::shared_ptr<Page> out = std::move(m_vals[i]);
    // Backward-shift deletion keeps probe chains intact without tombstones.
    for (size_t j = (i + 1) & mask(); m_keys[j] != 0; j = (j + 1) & mask()) {
        size_t k = home(m_keys[j]);
        bool movable = (j > i) ? (k <= i || k > j) : (k <= i && k > j);
        if (movable) {
            m_keys[i] = m_keys[j];
            m_vals[i] = std::move(m_vals[j]);
            i = j;
        }
    }
    m_keys[i] = 0;
    m_vals[i].reset();
    --m_count;
    return out;
}

// charged is zeroed so recharge adds the full memSize to m_bytes; any older entry at the same
// offset is removed and its charge subtracted before the new one goes in.
void Bag::cachePage(const std::shared_ptr<Page>& p) {
    p->lastUse = ++m_tick;
    p->charged = 0;
    recharge(*p);
    if (auto old = m_cache.take(p->offset)) m_bytes -= old->charged;
    m_cache.put(p->offset, p);
    if (m_bytes > m_evictAt) evict();
}

// Subtracts the page's charge so m_bytes keeps matching the cached pages.
void Bag::uncache(uint32_t offset) {
    if (auto old = m_cache.take(offset)) m_bytes -= old->charged;
}

// Discards every cached page, dirty ones included, without writing; checkSignature and reload use
// it when the file's contents are no longer what the cache holds.
void Bag::dropCache() {
    m_cache.clear();
    m_dirty.clear();
    m_bytes = 0;
    m_evictAt = m_budget;
}

// A hit only refreshes the use tick; prevKey is ignored then. A miss reads the page, decodes node
// ids 0 and 1 as branches and 2 and 3 as leaves, and caches the result.
std::shared_ptr<Page> Bag::loadPage(uint32_t offset, const NsxTag& tag, const char* prevKey) {
    if (auto* hit = m_cache.find(offset)) {
        Page& p = **hit;
        if (p.keyLen != tag.m_info.keyLength) corrupt(offset, "page shared by tags of different key length");
        p.lastUse = ++m_tick;
        return *hit;
    }
    if (offset == 0) corrupt(offset, "tag " + tag.m_info.name + ": pointer to the root header");
    uint8_t buf[kPageSize];
    readPage(offset, buf);
    auto p = std::make_shared<Page>();
    p->offset = offset;
    p->keyLen = tag.m_info.keyLength;
    p->pad = keyPadByte(tag.m_info.keyType);
    std::string err;
    if (buf[0] == 0 || buf[0] == 1) {
        err = decodeBranch(buf, *p, m_fileSize);
    } else if (buf[0] == 2 || buf[0] == 3) {
        // Stored before decodeLeaf so the decoder has the key that precedes the page's first
        // entry.
        if (prevKey) p->prevKey.assign(prevKey, p->keyLen);
        err = tag.m_codec.decodeLeaf(buf, *p);
    } else {
        err = "bad node id " + std::to_string(buf[0]);
    }
    if (!err.empty()) corrupt(offset, "tag " + tag.m_info.name + ": " + err);
    cachePage(p);
    return p;
}

// Marked dirty at once, so the new page is written at the next writeDirty even if nothing else
// touches it.
std::shared_ptr<Page> Bag::newPage(const NsxTag& tag, bool leaf) {
    auto p = std::make_shared<Page>();
    p->offset = allocPage();
    p->leaf = leaf;
    p->keyLen = tag.m_info.keyLength;
    p->pad = keyPadByte(tag.m_info.keyType);
    cachePage(p);
    markDirty(*p);
    return p;
}

// Reuses the free-list head, reading its link from byte 6; 0 and kNoPage both mean an empty list.
// Otherwise the recorded size grows, and the physical file grows only when the page is written.
uint32_t Bag::allocPage() {
    if (m_freeHead != kNoPage && m_freeHead != 0) {
        uint32_t off = m_freeHead;
        uint8_t buf[kPageSize];
        readPage(off, buf);
        if (buf[0] != kFreeId) corrupt(off, "free-list page without the free mark");
        uint32_t next = getLe32(buf + 6);
        if (next != kNoPage && next != 0 && (next % kPageSize || next >= m_fileSize))
            corrupt(off, "free-list pointer out of range");
        m_freeHead = next;
        m_changed = true;
        return off;
    }
    uint32_t off = m_fileSize;
    // Every page must end within 32-bit offsets, since all pointers in the file are 32-bit.
    if (uint64_t(off) + kPageSize > 0xFFFFFFFFull)
        fail(ErrorCode::Io, m_file->path() + ": NSX file full (4 GiB)");
    m_fileSize += kPageSize;
    m_changed = true;
    return off;
}

// Drops any cached copy, including unwritten changes, then writes the free mark and the link to
// the old head immediately and makes this page the new head.
void Bag::freePage(uint32_t offset) {
    uncache(offset);
    uint8_t buf[kPageSize] = {};
    buf[0] = kFreeId;
    putLe32(buf + 6, m_freeHead);
    m_file->writeAt(offset, buf, kPageSize);
    m_freeHead = offset;
    changed();
}

// Writes one page but leaves its dirty flag as it is, unlike writePages.
void Bag::writePage(const Page& p) {
    uint8_t buf[kPageSize];
    if (p.leaf) {
        LeafCodec codec(p.keyLen, p.pad);
        if (!codec.encodeLeaf(p, buf)) corrupt(p.offset, "leaf does not fit its page (internal error)");
    } else {
        encodeBranch(p, buf);
    }
    m_file->writeAt(p.offset, buf, kPageSize);
}

// Expects pages sorted by offset. A run grows while page j lies exactly j - i pages after page i,
// up to 64: offsets A, A+P, A+2P, B go out as one three-page write and one single write.
void Bag::writePages(const std::vector<Page*>& pages) {
    std::vector<uint8_t> buf;
    for (size_t i = 0; i < pages.size();) {
        size_t j = i;
        buf.clear();
        while (j < pages.size() && j - i < kMaxRun &&
               pages[j]->offset == pages[i]->offset + (j - i) * kPageSize) {
            const Page& p = *pages[j];
            buf.resize(buf.size() + kPageSize);
            uint8_t* out = buf.data() + buf.size() - kPageSize;
            if (p.leaf) {
                LeafCodec codec(p.keyLen, p.pad);
                if (!codec.encodeLeaf(p, out))
                    corrupt(p.offset, "leaf does not fit its page (internal error)");
            } else {
                encodeBranch(p, out);
            }
            ++j;
        }
        m_file->writeAt(pages[i]->offset, buf.data(), buf.size());
        for (size_t k = i; k < j; ++k) pages[k]->dirty = false;
        i = j;
    }
}

// m_dirty can list an offset more than once or name pages since freed or evicted; only cached
// pages still dirty are written, then tag headers flagged by buildTag.
void Bag::writeDirty() {
    std::vector<Page*> pages;
    for (uint32_t off : m_dirty) {
        auto* hit = m_cache.find(off);
        if (hit && (*hit)->dirty) pages.push_back(hit->get());  // else freed or already written
    }
    std::sort(pages.begin(), pages.end(), [](const Page* a, const Page* b) { return a->offset < b->offset; });
    // After sorting by offset, repeats of one cache entry are the same pointer and sit side by
    // side.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    writePages(pages);
    m_dirty.clear();
    for (auto& t : m_tags)
        if (t->m_headerDirty) t->writeHeader();
}

// Pages written by an eviction leave their offsets behind in the dirty list.
void Bag::compactDirty() {
    // Runs from markDirty once the list exceeds twice the cache size plus 4096; afterwards only
    // offsets whose cached page is still dirty remain.
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    std::erase_if(m_dirty, [this](uint32_t off) {
        auto* hit = m_cache.find(off);
        return !hit || !(*hit)->dirty;
    });
}

// Drops the least recently used pages once the cache outgrows its budget,
// down to three quarters of it. Pages in use (held by a path or a cursor)
// stay; branches are used by every descent, so they are rarely the oldest.
// Dirty pages leave in offset order, adjacent ones in one write.
void Bag::evict() {
    // Recomputes m_bytes from the pages' own charges. The next threshold is the budget or current
    // bytes plus a sixteenth of it: with a 40 MiB budget and 50 MiB pinned, the next scan starts
    // at 52.5 MiB.
    size_t bytes = 0;
    std::vector<std::pair<uint64_t, Page*>> idle;
    m_cache.forEach([&](std::shared_ptr<Page>& p) {
        bytes += p->charged;
        // A use count of 1 means only the table holds the page, so no path or cursor is using it.
        if (p.use_count() == 1) idle.emplace_back(p->lastUse, p.get());
    });
    m_bytes = bytes;
    // With the default 40 MiB budget, eviction stops at 30 MiB.
    size_t target = m_budget * 3 / 4;
    if (bytes > target) {
        std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Page*> victims;
        for (auto& [use, p] : idle) {
            if (bytes <= target) break;
            bytes -= p->charged;
            victims.push_back(p);
        }
        std::vector<Page*> dirty;
        for (Page* p : victims)
            if (p->dirty) dirty.push_back(p);
        std::sort(dirty.begin(), dirty.end(),
                  [](const Page* a, const Page* b) { return a->offset < b->offset; });
        // Dirty victims are written before being dropped, so their changes reach the file; their
        // offsets stay in m_dirty until compactDirty or writeDirty skips them.
        writePages(dirty);
        for (Page* p : victims) uncache(p->offset);
    }
    // When pinned pages alone exceed the budget, wait for some growth before
    // scanning again.
    m_evictAt = std::max(m_budget, m_bytes + m_budget / 16);
}

// ---- locks and flushing ----

void Bag::checkSignature() {
    // Compares the on-disk version, free head and file size with the cached values; any difference
    // means another station wrote, so the cache is dropped, the generation bumped for holders of
    // paths, and header and tags reread.
    uint8_t head[14];
    if (m_file->readAt(0, head, sizeof head) != sizeof head) corrupt(0, "root header cut short");
    if (getLe16(head + 4) == m_version && getLe32(head + 6) == m_freeHead && getLe32(head + 10) == m_fileSize)
        return;
    dropCache();
    ++m_gen;
    readHeader(true);
}

void Bag::lockRead() {
    if (!m_shared) return;
    // Nested calls only count; the file is locked once, and not at all while this bag holds the
    // write lock on the same range. A failed lock resets the count so a retry starts clean.
    if (m_readLocks++ == 0 && m_writeLocks == 0) {
        try {
            m_file->lockOrFail(kLockPos, 1, false, "the index read lock");
        } catch (...) {
            m_readLocks = 0;
            throw;
        }
        checkSignature();
    }
}

void Bag::unlockRead() {
    if (!m_shared || m_readLocks == 0) return;
    // Extra unlocks are ignored; the range is released only when neither read nor write locks
    // remain.
    if (--m_readLocks == 0 && m_writeLocks == 0) m_file->unlock(kLockPos, 1);
}

void Bag::lockWrite() {
    if (!m_shared) return;
    requireWritable();
    // Only the outermost write lock touches the file. m_changed is cleared after the reread so
    // that only changes made under this lock are written at unlockWrite.
    if (m_writeLocks++ == 0) {
        // Under a read lock of this bag the one lock becomes a write lock.
        if (!m_file->relock(kLockPos, 1, true, true)) {
            m_writeLocks = 0;
            fail(ErrorCode::Lock, m_file->path() + ": the index write lock was not granted within " +
                                      std::to_string(lockWaitLimit().count() / 1000) +
                                      " s: another program or computer keeps it");
        }
        checkSignature();
        m_changed = false;
    }
}

void Bag::unlockWrite() {
    if (!m_shared || m_writeLocks == 0) return;
    if (--m_writeLocks > 0) return;
    // Pages and tag headers go first and the root header last. On failure the lock is still
    // released before the error propagates.
    try {
        if (m_changed) {
            writeDirty();
            writeRootHeader();
            m_changed = false;
        }
    } catch (...) {
        releaseWrite();
        throw;
    }
    releaseWrite();
}

// The write lock's end: back to the read lock when one is still held (the
// same lock, turned), otherwise free.
void Bag::releaseWrite() {
    // This bag's own root header write already updated m_version, so the check reloads only if the
    // header on disk no longer matches.
    if (m_readLocks == 0) return m_file->unlock(kLockPos, 1);
    m_file->relock(kLockPos, 1, false, true);
    checkSignature();
}

void Bag::flush() {
    // Read-only files are skipped silently. Inside a shared write lock this writes early; without
    // changes only dirty pages and tag headers go out.
    if (!m_file->writable()) return;
    if (m_shared && m_writeLocks == 0) return;  // shared-mode changes are written by unlockWrite()
    if (!m_changed) {
        writeDirty();
        return;
    }
    writeDirty();
    writeRootHeader();
    m_changed = false;
}

void Bag::flushWrite() {
    if (!m_file->writable()) return;
    // Exclusive bags flush normally; shared bags write only under the write lock and only when
    // something changed.
    if (!m_shared) return flush();
    if (m_writeLocks == 0 || !m_changed) return;
    writeDirty();
    writeRootHeader();
    m_changed = false;
}

// Unwritten changes are discarded along with the cache; the generation bump tells holders of paths
// to start over.
void Bag::reload() {
    dropCache();
    ++m_gen;
    readHeader(true);
    m_changed = false;
}

// flush alone leaves data in the system's buffers; sync asks the file to persist it.
void Bag::sync() {
    flush();
    if (m_file->writable()) m_file->sync();
}

// ---- tags ----

Tag* Bag::createTag(const TagInfo& info, EntrySource& entries) {
    // Names are uppercased and checked for 1 to 11 characters; key length must be in 1..kMaxKeyLen
    // before anything is allocated.
    requireWritable();
    std::string name = upper(info.name);
    if (name.empty() || name.size() > 11)
        fail(ErrorCode::Argument, path() + ": tag name '" + name + "' must have 1 to 11 characters");
    if (info.keyLength == 0 || info.keyLength > kMaxKeyLen)
        fail(ErrorCode::KeyLength,
             path() + ": key length " + std::to_string(info.keyLength) + " not in 1..250");
    // An existing tag of the same name is deleted first, freeing its pages, so the 50-tag limit
    // counts only the tags that remain.
    bool replacing = tag(name) != nullptr;
    if (replacing) deleteTag(name);
    if (m_tags.size() >= kMaxTags) fail(ErrorCode::Argument, path() + ": an NSX file holds at most 50 tags");
    auto t = std::make_unique<NsxTag>(*this, name, allocPage());
    t->setInfo(info);
    buildTag(*t, entries);
    t->writeHeader();
    m_tags.push_back(std::move(t));
    changed();
    // In shared mode outside a write lock nothing else would write the root header, so it is
    // written now.
    if (m_shared && m_writeLocks == 0) {
        writeRootHeader();
        m_changed = false;
    }
    return m_tags.back().get();
}

void Bag::collectPages(NsxTag& tag, uint32_t offset, size_t depth, std::vector<uint32_t>& out,
                       size_t& budget) {
    // The depth cap and the budget, the file's page count, bound the walk even when damaged pages
    // point in cycles.
    if (depth > kMaxDepth || budget == 0) return;
    --budget;
    // Recorded before loading, so a page that fails to decode is still freed.
    out.push_back(offset);
    std::shared_ptr<Page> p;
    try {
        p = loadPage(offset, tag, nullptr);
    } catch (const Error&) {
        return;  // a damaged page is still released; what it points to is lost
    }
    if (p->leaf) return;
    collectPages(tag, p->lower, depth + 1, out, budget);
    for (uint32_t c : p->childs) collectPages(tag, c, depth + 1, out, budget);
}

void Bag::deleteTag(std::string_view name) {
    requireWritable();
    std::string uname = upper(name);
    auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](auto& t) { return t->m_info.name == uname; });
    if (it == m_tags.end()) fail(ErrorCode::NotFound, path() + ": no tag " + uname);
    NsxTag& tag = **it;
    std::vector<uint32_t> pages;
    // One visit per page in the file at most; duplicates are removed after sorting.
    size_t budget = m_fileSize / kPageSize;
    collectPages(tag, tag.m_root, 0, pages, budget);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    // Freeing in descending order leaves the lowest offsets nearest the head; the header page,
    // freed last, is handed out first.
    for (auto off = pages.rbegin(); off != pages.rend(); ++off) freePage(*off);
    freePage(tag.m_header);
    // Kept in m_gone so pointers from tags() stay valid; erase then removes the emptied slot.
    m_gone.push_back(std::move(*it));
    m_tags.erase(it);
    changed();
    if (m_shared && m_writeLocks == 0) {
        writeRootHeader();
        m_changed = false;
    }
}

}  // namespace nsx

// Uses the default cache budget; open reads the header and tags, under the read lock when shared.
std::unique_ptr<IndexBag> openNsx(std::unique_ptr<File> f) {
    auto bag = std::make_unique<nsx::Bag>(std::move(f));
    bag->open();
    return bag;
}

// create writes only an empty root header; tags are added later with createTag.
std::unique_ptr<IndexBag> createNsx(std::unique_ptr<File> f) {
    auto bag = std::make_unique<nsx::Bag>(std::move(f));
    bag->create();
    return bag;
}

}  // namespace xbase
