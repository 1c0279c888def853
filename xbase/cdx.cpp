// The CDX bag: the tag directory at offset 0, tag headers, the shared-mode
// lock and change counter, and write-back of cached pages.

#include "cdx.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "cdx_tree.hpp"
#include "error.hpp"

namespace xbase {

namespace {

using namespace cdx;

// The single byte used for both locks: taken shared for reading, exclusive for writing, and turned
// between the two with relock.
constexpr uint64_t kLockByte = 0x7FFFFFFEu;
// Tag names become directory keys upper-cased and padded with blanks to this width.
constexpr uint16_t kNameLen = 10;

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// For example, "cliente" becomes "CLIENTE" followed by three blanks.
std::string paddedName(const std::string& name) {
    std::string k = upper(name);
    k.resize(kNameLen, ' ');
    return k;
}

// Reads a NUL-terminated string from the 512-byte expression pool. An offset at or past 512 gives
// an empty string, and the length is clipped so the read stays inside the pool: offset 500 with
// length 40 reads at most 12 bytes.
std::string poolString(const unsigned char* pool, size_t off, size_t len) {
    if (off >= 512) return {};
    len = std::min(len, 512 - off);
    const char* s = reinterpret_cast<const char*>(pool + off);
    size_t n = 0;
    while (n < len && s[n]) ++n;
    return std::string(s, n);
}

class CdxBag : public IndexBag {
public:
    explicit CdxBag(std::unique_ptr<File> file) : m_path(file->path()) {
        // Every mode other than Exclusive counts as shared, which turns on the lock and
        // change-counter checks.
        m_shared = file->mode() != OpenMode::Exclusive;
        m_state.writable = file->writable();
        m_store = std::make_unique<Store>(std::move(file));
        m_state.store = m_store.get();
    }

    // An open write lock is collapsed to one level so that unlockWrite writes and releases it. An
    // exclusive, writable bag flushes instead. Exceptions are swallowed because a destructor must
    // not throw.
    ~CdxBag() override {
        try {
            if (m_writeDepth > 0) {
                m_writeDepth = 1;
                unlockWrite();
            } else if (!m_shared && m_state.writable) {
                flush();
            }
        } catch (...) {
            // Nothing sensible can be done about a failed write at close.
        }
    }

    // Writes a directory header whose root is the page right after it, then an empty root leaf at
    // that offset. It then reloads through loadDirectory so memory matches the disk. truncate(0)
    // drops any earlier contents first.
    void createEmpty() {
        unsigned char head[kHeaderSize] = {};
        putLe32(head, kHeaderSize);
        fillHeader(head, kNameLen, 0xE0, "", "", false);
        std::memcpy(head + 20, "RCHB", 4);
        File& f = m_store->file();
        f.truncate(0);
        f.writeAt(0, head, kHeaderSize);
        Node root;
        root.keyLen = kNameLen;
        root.root = true;
        unsigned char page[kPageSize];
        encodePage(root, page);
        f.writeAt(kHeaderSize, page, kPageSize);
        // The end is measured after the root page is written, so new pages are allocated after it.
        m_store->resetEnd();
        loadDirectory();
    }

    // Reads the directory under the read lock when others may be writing.
    void openExisting() {
        if (!m_shared) {
            loadDirectory();
            return;
        }
        File& f = m_store->file();
        f.lockOrFail(kLockByte, 1, false, "the index read lock");
        try {
            // The file's end belongs with the change counter read under this
            // lock: measured before it, another writer's new pages would be
            // handed out a second time.
            m_store->resetEnd();
            loadDirectory();
        } catch (...) {
            f.unlock(kLockByte, 1);
            throw;
        }
        f.unlock(kLockByte, 1);
    }

    // Reads the first 24 header bytes: the root, the free-list head, the change counter
    // (big-endian), the key length and the page length. An unsupported page length is refused only
    // when the signature matches, and a zero page length is accepted.
    void loadDirectory() {
        unsigned char head[24];
        m_store->file().readExact(0, head, sizeof head, "CDX directory header");
        uint32_t root = getLe32(head);
        uint16_t keyLen = getLe16(head + 12);
        uint16_t pageLen = getLe16(head + 18);
        if (std::memcmp(head + 20, "RCHB", 4) == 0 && pageLen != 0 && pageLen != kPageSize)
            fail(ErrorCode::Corrupt,
                 m_path + ": index pages of " + std::to_string(pageLen) + " bytes are not supported");
        if (keyLen == 0 || keyLen > kMaxKey) m_store->corrupt(0, "impossible directory key length");
        m_store->setFreeHead(getLe32(head + 4));
        m_store->setCounter(getBe32(head + 8));
        // Remembered so that flush can tell whether the free-list head on disk is stale.
        m_diskFreeHead = m_store->freeHead();
        TagInfo dirInfo;
        dirInfo.keyLength = keyLen;
        m_dir = std::make_unique<TreeTag>(m_state, 0, dirInfo, root);
        readTagList();
    }

    IndexFormat format() const override { return IndexFormat::Cdx; }
    const std::string& path() const override { return m_path; }
    File& file() override { return m_store->file(); }

    std::vector<Tag*> tags() override {
        std::vector<Tag*> out;
        for (auto& t : m_tags) out.push_back(t.get());
        return out;
    }

    Tag* createTag(const TagInfo& given, EntrySource& entries) override;
    void deleteTag(std::string_view name) override;

    void lockRead() override {
        if (!m_shared) return;
        // Nested calls only count. Only the outermost call takes the file lock, and not when a
        // write lock is already held. checkVersion then picks up another writer's changes.
        if (m_readDepth++ == 0 && m_writeDepth == 0) {
            try {
                m_store->file().lockOrFail(kLockByte, 1, false, "the index read lock");
            } catch (...) {
                // The depth is reset on failure so a later call tries the lock again.
                m_readDepth = 0;
                throw;
            }
            checkVersion();
        }
    }

    void unlockRead() override {
        // Unmatched calls are ignored.
        if (!m_shared || m_readDepth == 0) return;
        if (--m_readDepth == 0 && m_writeDepth == 0) m_store->file().unlock(kLockByte, 1);
    }

    void lockWrite() override {
        // The read-only check comes before the mode check, so even an exclusive bag refuses writes
        // when read-only.
        if (!m_state.writable) fail(ErrorCode::Access, m_path + ": index opened read-only");
        if (!m_shared) return;
        if (m_writeDepth++ == 0) {
            // Under a read lock of this bag the one lock becomes a write lock.
            if (!m_store->file().relock(kLockByte, 1, true, true)) {
                m_writeDepth = 0;
                fail(ErrorCode::Lock, m_path + ": the index write lock was not granted within " +
                                          std::to_string(lockWaitLimit().count() / 1000) +
                                          " s: another program or computer keeps it");
            }
            checkVersion();
        }
    }

    void unlockWrite() override {
        if (!m_shared || m_writeDepth == 0) return;
        // Only the outermost unlock writes. It skips the write when flushWrite already wrote
        // everything and nothing changed since. Raising the counter is what makes other openers'
        // checkVersion reload. The lock is released even when writing throws.
        if (--m_writeDepth > 0) return;
        try {
            if (!m_written || m_store->hasDirty()) {
                writeDirty();
                m_store->setCounter(m_store->counter() + 1);
                writeSignature(true);
            }
            m_written = false;
        } catch (...) {
            releaseWrite();
            throw;
        }
        releaseWrite();
    }

    // The write lock's end: back to the read lock when one is still held
    // (the same lock, turned), otherwise free.
    void releaseWrite() {
        File& f = m_store->file();
        // With no read lock held, the lock is simply freed. Otherwise it turns back into a shared
        // lock and the version is checked again.
        if (m_readDepth == 0) return f.unlock(kLockByte, 1);
        f.relock(kLockByte, 1, false, true);
        checkVersion();
    }

    void flushWrite() override {
        if (!m_state.writable) return;
        // An exclusive bag just flushes. A shared bag writes only under the write lock, and
        // m_written lets unlockWrite skip a second counter increase.
        if (!m_shared) return flush();
        if (m_writeDepth == 0 || (m_written && !m_store->hasDirty())) return;
        writeDirty();
        m_store->setCounter(m_store->counter() + 1);
        writeSignature(true);
        m_written = true;
    }

    // Drops cached pages, measures the end again and advances the shared epoch before rereading
    // the directory.
    void reload() override {
        m_store->discard();
        m_store->resetEnd();
        ++m_state.epoch;
        // Under the write lock nobody saw the undone pages: the signature stays.
        m_written = m_writeDepth > 0;
        loadDirectory();
    }

    File& journalFile() override { return m_store->file(); }

    void flush() override {
        if (!m_state.writable) return;
        writeDirty();
        // Exclusive bags write only the free-list head, and only when it differs from the disk.
        // The counter is written only on the shared write-lock paths.
        if (!m_shared && m_store->freeHead() != m_diskFreeHead) writeSignature(false);
    }

    void sync() override {
        flush();
        m_store->file().sync();
    }

    void verify(std::vector<std::string>& problems) override;

private:
    // The expression pool starts at 512 with the key expression, followed by the for expression
    // after the key's NUL. The lengths include the terminator: key "CODIGO" stores key length 7
    // and for-offset 7.
    static void fillHeader(unsigned char* h, uint16_t keyLen, uint8_t options, const std::string& keyExpr,
                           const std::string& forExpr, bool descending) {
        putLe16(h + 12, keyLen);
        h[14] = options;
        h[15] = 0x01;
        putLe16(h + 16, kHeaderSize);
        putLe16(h + 18, kPageSize);
        putLe16(h + 502, descending ? 1 : 0);
        putLe16(h + 504, uint16_t(keyExpr.size() + 1));
        putLe16(h + 506, uint16_t(forExpr.size() + 1));
        putLe16(h + 508, 0);
        putLe16(h + 510, uint16_t(keyExpr.size() + 1));
        std::memcpy(h + 512, keyExpr.data(), keyExpr.size());
        std::memcpy(h + 512 + keyExpr.size() + 1, forExpr.data(), forExpr.size());
    }

    void writeTagHeader(const TreeTag& tag) {
        const TagInfo& i = tag.info();
        unsigned char h[kHeaderSize] = {};
        putLe32(h, tag.root());
        // The flags mark a unique tag and the presence of a for expression. The header's first
        // four bytes hold the tag root.
        uint8_t options = uint8_t(0x60 | (i.unique ? 0x01 : 0) | (i.forExpr.empty() ? 0 : 0x08));
        fillHeader(h, i.keyLength, options, i.keyExpr, i.forExpr, i.descending);
        m_store->file().writeAt(tag.header(), h, kHeaderSize);
    }

    std::unique_ptr<TreeTag> readTagHeader(const std::string& name, uint32_t offset) {
        // A header must be page-aligned and lie wholly inside the file.
        if (offset % kPageSize != 0 || offset + uint64_t(kHeaderSize) > m_store->end())
            m_store->corrupt(offset, "header of tag " + name + " lies outside the file");
        unsigned char h[kHeaderSize];
        m_store->file().readExact(offset, h, kHeaderSize, "CDX tag header");
        TagInfo info;
        info.name = name;
        info.keyLength = getLe16(h + 12);
        if (info.keyLength == 0 || info.keyLength > kMaxKey)
            m_store->corrupt(offset, "tag " + name + " has an impossible key length");
        info.unique = (h[14] & 0x01) != 0;
        info.descending = getLe16(h + 502) != 0;
        uint16_t keyOff = getLe16(h + 508), keyLen = getLe16(h + 510);
        uint16_t forOff = getLe16(h + 504), forLen = getLe16(h + 506);
        const unsigned char* pool = h + 512;
        // With a stored key length of 0, the key is the pool up to its first NUL. A for expression
        // flagged but without lengths then follows the key's terminator. A for length of 1 means
        // an empty for expression.
        info.keyExpr = keyLen ? poolString(pool, keyOff, keyLen) : poolString(pool, 0, 512);
        if (forLen > 1)
            info.forExpr = poolString(pool, forOff, forLen);
        else if ((h[14] & 0x08) && keyLen == 0)
            info.forExpr = poolString(pool, info.keyExpr.size() + 1, 512);
        return std::make_unique<TreeTag>(m_state, offset, info, getLe32(h));
    }

    // Rebuilds the tag list from the directory, keeping objects of tags that
    // are still there so pointers handed out stay valid.
    void readTagList() {
        // Every directory entry names one tag. The count is capped by the file's page count to
        // stop a directory that never ends.
        std::vector<std::pair<std::string, uint32_t>> entries;
        auto cur = m_dir->cursor();
        for (bool ok = cur->first(); ok; ok = cur->next()) {
            std::string name(cur->key());
            while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
            entries.emplace_back(name, cur->recno());
            if (entries.size() > m_store->end() / kPageSize)
                m_store->corrupt(0, "tag directory does not end");
        }
        std::vector<std::unique_ptr<TreeTag>> fresh;
        for (auto& [name, offset] : entries) {
            auto t = readTagHeader(name, offset);
            // Entries already moved out are null, hence the check. A tag matched by header offset
            // and name keeps its object and its key type, since the header read does not set the
            // key type.
            for (auto& old : m_tags) {
                if (old && old->header() == offset && old->info().name == name) {
                    KeyType kt = old->info().keyType;
                    old->mutableInfo() = t->info();
                    old->mutableInfo().keyType = kt;
                    old->setRoot(t->root());
                    t = std::move(old);
                    break;
                }
            }
            fresh.push_back(std::move(t));
        }
        // Tags no longer in the directory are retired into m_retired, not destroyed, so pointers
        // handed out earlier stay valid.
        for (auto& old : m_tags)
            if (old) {
                old->retire();
                m_retired.push_back(std::move(old));
            }
        std::sort(fresh.begin(), fresh.end(), [](auto& a, auto& b) { return a->header() < b->header(); });
        m_tags = std::move(fresh);
    }

    // Compares the free-list head and counter on disk with the cached ones. Any difference means
    // another writer changed the file, so cached pages are discarded and the directory is reread.
    void checkVersion() {
        unsigned char sig[8];
        if (m_store->file().readAt(4, sig, 8) != 8) m_store->corrupt(0, "directory header is cut short");
        uint32_t freeHead = getLe32(sig), counter = getBe32(sig + 4);
        if (freeHead == m_store->freeHead() && counter == m_store->counter()) return;
        m_store->discard();
        m_store->resetEnd();
        ++m_state.epoch;
        loadDirectory();
    }

    // Pages are written first; then the 4-byte root at the start of each header whose root moved,
    // with the directory's root at offset 0.
    void writeDirty() {
        m_store->flushPages();
        unsigned char le[4];
        if (m_dir->rootChanged()) {
            putLe32(le, m_dir->root());
            m_store->file().writeAt(0, le, 4);
            m_dir->clearRootChanged();
        }
        for (auto& t : m_tags) {
            if (!t->rootChanged()) continue;
            putLe32(le, t->root());
            m_store->file().writeAt(t->header(), le, 4);
            t->clearRootChanged();
        }
    }

    // The free-list head goes at offset 4 and the big-endian counter at offset 8. Without the
    // counter, only the 4 head bytes are written.
    void writeSignature(bool withCounter) {
        unsigned char sig[8];
        putLe32(sig, m_store->freeHead());
        putBe32(sig + 4, m_store->counter());
        m_store->file().writeAt(4, sig, withCounter ? 8 : 4);
        m_diskFreeHead = m_store->freeHead();
    }

    TreeTag* findTag(std::string_view name) {
        std::string want = upper(name);
        for (auto& t : m_tags)
            if (t->info().name == want) return t.get();
        return nullptr;
    }

    void verifyFreeList(std::vector<std::string>& problems, const std::vector<uint32_t>& used);

    std::string m_path;
    BagState m_state;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<TreeTag> m_dir;
    std::vector<std::unique_ptr<TreeTag>> m_tags;
    std::vector<std::unique_ptr<TreeTag>> m_retired;  // deleted tags, kept for stale pointers
    bool m_shared = false;
    int m_readDepth = 0;
    int m_writeDepth = 0;
    bool m_written = false;  // flushWrite() wrote everything under this write lock
    uint32_t m_diskFreeHead = 0;
};

Tag* CdxBag::createTag(const TagInfo& given, EntrySource& entries) {
    if (!m_state.writable) fail(ErrorCode::Access, m_path + ": index opened read-only");
    TagInfo info = given;
    info.name = upper(info.name);
    // Names are upper-cased, 1 to 10 characters, with no blanks. The expression limit of 510
    // leaves room for both terminators in the 512-byte pool.
    if (info.name.empty() || info.name.size() > kNameLen || info.name.find(' ') != std::string::npos)
        fail(ErrorCode::Argument, m_path + ": invalid tag name '" + info.name + "'");
    if (info.keyLength == 0 || info.keyLength > kMaxKey)
        fail(ErrorCode::KeyLength, m_path + ": key length " + std::to_string(info.keyLength) + " of tag " +
                                       info.name + " is outside 1.." + std::to_string(kMaxKey));
    if (info.keyExpr.size() + info.forExpr.size() > 510)
        fail(ErrorCode::Argument, m_path + ": expressions of tag " + info.name + " are too long");
    // An existing tag of the same name is deleted first, so creating replaces it.
    if (findTag(info.name)) deleteTag(info.name);
    auto tag = std::make_unique<TreeTag>(m_state, m_store->allocHeader(), info, 0);
    tag->build(entries);
    writeTagHeader(*tag);
    // The header just written already holds the root, so the pending root change is cleared to
    // avoid a second write.
    tag->clearRootChanged();
    m_dir->insert(paddedName(info.name), tag->header());
    TreeTag* raw = tag.get();
    m_tags.push_back(std::move(tag));
    std::sort(m_tags.begin(), m_tags.end(), [](auto& a, auto& b) { return a->header() < b->header(); });
    ++m_state.epoch;
    m_store->trim();
    return raw;
}

void CdxBag::deleteTag(std::string_view name) {
    if (!m_state.writable) fail(ErrorCode::Access, m_path + ": index opened read-only");
    TreeTag* tag = findTag(name);
    if (!tag) fail(ErrorCode::NotFound, m_path + ": no tag " + std::string(name));
    // The tag's pages are collected before its directory entry goes, and then they and its header
    // are freed. The object is retired rather than destroyed. An unknown name fails with NotFound.
    std::vector<uint32_t> pages;
    tag->collectPages(pages);
    m_dir->remove(paddedName(tag->info().name), tag->header());
    for (uint32_t p : pages) m_store->release(p);
    m_store->releaseHeader(tag->header());
    auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](auto& t) { return t.get() == tag; });
    tag->retire();
    m_retired.push_back(std::move(*it));
    m_tags.erase(it);
    ++m_state.epoch;
    m_store->trim();
}

// Follows the chain from the free-list head until 0 or kNone. It stops at a page outside the file,
// a cycle or a short read. A page that is also in use is reported, but the walk goes on.
void CdxBag::verifyFreeList(std::vector<std::string>& problems, const std::vector<uint32_t>& used) {
    std::unordered_set<uint32_t> usedSet(used.begin(), used.end()), seen;
    uint32_t at = m_store->freeHead();
    while (at != 0 && at != kNone) {
        if (!m_store->pageInRange(at)) {
            problems.push_back("free list: page 0x" + std::to_string(at) + " outside the file");
            return;
        }
        if (!seen.insert(at).second) {
            problems.push_back("free list: cycle at page offset " + std::to_string(at));
            return;
        }
        if (usedSet.count(at))
            problems.push_back("free list: page offset " + std::to_string(at) + " is also in use");
        unsigned char next[4];
        if (m_store->file().readAt(at, next, 4) != 4) {
            problems.push_back("free list: page offset " + std::to_string(at) + " cut short");
            return;
        }
        at = getLe32(next);
    }
}

void CdxBag::verify(std::vector<std::string>& problems) {
    try {
        // Flushes first so the disk reflects the cache; a flush error becomes a problem instead of
        // ending the check.
        flush();
    } catch (const Error& e) {
        problems.push_back(e.what());
    }
    std::vector<uint32_t> used;
    // Each tree's errors are caught so the remaining tags are still checked.
    auto guarded = [&](TreeTag& t) {
        try {
            t.verify(problems, &used);
        } catch (const Error& e) {
            problems.push_back(e.what());
        }
    };
    guarded(*m_dir);
    for (auto& t : m_tags) {
        // A tag header counts as two pages: its own offset and the one a page after.
        used.push_back(t->header());
        used.push_back(t->header() + kPageSize);
        guarded(*t);
    }
    std::vector<uint32_t> sorted = used;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal neighbours mean one page is claimed by two structures.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] == sorted[i - 1])
            problems.push_back("page offset " + std::to_string(sorted[i]) + " is used twice");
    verifyFreeList(problems, used);
}

}  // namespace

void setCdxKeyType(Tag& tag, KeyType type) { tag.setKeyType(type); }

std::unique_ptr<IndexBag> openCdx(std::unique_ptr<File> file) {
    auto bag = std::make_unique<CdxBag>(std::move(file));
    bag->openExisting();
    return bag;
}

std::unique_ptr<IndexBag> createCdx(std::unique_ptr<File> file) {
    auto bag = std::make_unique<CdxBag>(std::move(file));
    bag->createEmpty();
    return bag;
}

}  // namespace xbase
