#pragma once
// NSX bag internals shared by nsx*.cpp: the bag with its page cache and lock
// protocol, and the tag with its B-tree operations.

#include <memory>
#include <string>
#include <vector>

#include "error.hpp"
#include "index.hpp"
#include "nsx_page.hpp"

namespace xbase::nsx {

class Bag;

// One level of a descent: the page and, for branches below the top, the
// child slot taken (-1 = lower page); at the top, the entry index.
struct Step {
    std::shared_ptr<Page> page;
    int pos = 0;
};
using Path = std::vector<Step>;

constexpr size_t kMaxDepth = 32;  // far beyond any real tree; stops loops in damaged files

// Open-addressing table from page offset to cached page. Offset 0 (the root
// header) is never a tree page and marks empty slots.
class PageTable {
public:
    PageTable() { reset(1024); }
    std::shared_ptr<Page>* find(uint32_t key) {
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            if (m_keys[i] == key) return &m_vals[i];
            if (m_keys[i] == 0) return nullptr;
        }
    }
    bool contains(uint32_t key) { return find(key) != nullptr; }
    // Inserts or replaces.
    void put(uint32_t key, std::shared_ptr<Page> page);
    // Removes and returns the page (null when absent).
    std::shared_ptr<Page> take(uint32_t key);
    void clear() { reset(1024); }
    size_t size() const { return m_count; }
    template <class F>
    void forEach(F&& f) {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i]) f(m_vals[i]);
    }

private:
    size_t mask() const { return m_keys.size() - 1; }
    size_t home(uint32_t key) const {
        return size_t((uint64_t(key / kPageSize) * 0x9E3779B97F4A7C15ull) >> 40) & mask();
    }
    void reset(size_t slots);
    void grow();

    std::vector<uint32_t> m_keys;
    std::vector<std::shared_ptr<Page>> m_vals;
    size_t m_count = 0;
};

class NsxTag : public Tag {
public:
    NsxTag(Bag& bag, std::string name, uint32_t header);
    const TagInfo& info() const override { return m_info; }
    bool insert(std::string_view key, uint32_t recno) override;
    bool remove(std::string_view key, uint32_t recno) override;
    std::unique_ptr<TagCursor> cursor() override;
    uint64_t count() override;

    // Reads the tag header page.
    void load();
    void writeHeader();
    void setInfo(const TagInfo& info);

    // prevKey: the key before the page's first entry (null when none).
    std::shared_ptr<Page> page(uint32_t offset, const char* prevKey);
    // Descends to the first entry not before (key, recno) ("upper": the first
    // entry after). Leaves the path at a leaf, pos possibly == count.
    void descend(Path& path, std::string_view key, uint32_t recno, bool upper);
    // Pushes pages from offset down to the leftmost or rightmost leaf; false
    // when that leaf is empty.
    bool descendFrom(Path& path, uint32_t offset, const char* prev, bool right);
    // Key before the subtree entered from path[depth] (null when none).
    const char* prevKeyAt(const Path& path, size_t depth) const;
    const char* childPrev(const Path& path, size_t depth, int slot) const;
    // Moves within a path; false at the ends.
    bool stepNext(Path& path);
    bool stepPrev(Path& path);
    bool climbNext(Path& path);
    bool climbPrev(Path& path);
    uint64_t countFrom(uint32_t offset, const char* prev, size_t depth);

    Bag& m_bag;
    TagInfo m_info;
    uint32_t m_header = 0;
    uint32_t m_root = 0;
    bool m_headerDirty = false;
    LeafCodec m_codec{1, ' '};
    uint32_t m_branchCap = 0;

private:
    bool findExact(Path& path, std::string_view key, uint32_t recno);
    void leafInsert(Path& path, size_t at, const char* key, uint32_t recno);
    void splitLeaf(Path& path, bool appending);
    void branchInsert(Path& path, size_t depth, const char* key, uint32_t recno, uint32_t right);
    void splitBranch(Path& path, size_t depth, bool appending);
    void newRoot(const std::shared_ptr<Page>& left, const char* key, uint32_t recno, uint32_t right);
    void removeAt(Path& path);
    void fixEmptyLeaf(Path& path);
    void fixEmptyBranch(Path& path, size_t depth);
    void relocateRoot(uint32_t offset);
    void touch(Page& p);
};

class Bag : public IndexBag {
public:
    explicit Bag(std::unique_ptr<File> file, size_t cacheBytes = kDefaultCacheBytes);
    // Honest heap bytes (see Page::memSize); the rest of a table stays well
    // below 64 MiB with it when three tags take random inserts.
    static constexpr size_t kDefaultCacheBytes = 40u << 20;
    ~Bag() override;
    void create();
    void open();

    IndexFormat format() const override { return IndexFormat::Nsx; }
    const std::string& path() const override { return m_file->path(); }
    std::vector<Tag*> tags() override;
    Tag* createTag(const TagInfo& info, EntrySource& entries) override;
    void deleteTag(std::string_view name) override;
    void lockRead() override;
    void unlockRead() override;
    void lockWrite() override;
    void unlockWrite() override;
    void flush() override;
    void sync() override;
    void flushWrite() override;
    void reload() override;
    File& journalFile() override { return *m_file; }
    void verify(std::vector<std::string>& problems) override;

    // Page services for the tags.
    std::shared_ptr<Page> loadPage(uint32_t offset, const NsxTag& tag, const char* prevKey);
    std::shared_ptr<Page> newPage(const NsxTag& tag, bool leaf);
    uint32_t allocPage();
    void freePage(uint32_t offset);
    void writePage(const Page& p);
    void changed() {
        ++m_gen;
        m_changed = true;
    }
    // Records a change to a cached page (and what it now costs in memory).
    void markDirty(Page& p) {
        if (!p.dirty) {
            m_dirty.push_back(p.offset);
            if (m_dirty.size() > 2 * m_cache.size() + 4096) compactDirty();
        }
        p.dirty = true;
        recharge(p);
        changed();
    }
    uint64_t generation() const { return m_gen; }
    File& file() override { return *m_file; }
    uint32_t fileSize() const { return m_fileSize; }
    void requireWritable() const;
    [[noreturn]] void corrupt(uint32_t offset, const std::string& what) const;
    void readPage(uint32_t offset, uint8_t* buf) const;

private:
    void readHeader(bool reloadTags);
    void writeRootHeader();
    void checkSignature();
    void releaseWrite();
    void writeDirty();
    // Writes pages (sorted by offset), adjacent ones in one call, and marks them clean.
    void writePages(const std::vector<Page*>& pages);
    void cachePage(const std::shared_ptr<Page>& p);
    void uncache(uint32_t offset);
    void recharge(Page& p) {
        size_t use = p.memSize();
        m_bytes += use - p.charged;
        p.charged = use;
    }
    void compactDirty();
    void dropCache();
    void evict();
    void buildTag(NsxTag& tag, EntrySource& entries);
    void collectPages(NsxTag& tag, uint32_t offset, size_t depth, std::vector<uint32_t>& out, size_t& budget);
    void verifyTag(NsxTag& tag, std::vector<std::string>& problems);
    void verifyFreeList(std::vector<std::string>& problems);

    std::unique_ptr<File> m_file;
    bool m_shared = false;
    uint16_t m_version = 0;
    uint32_t m_freeHead = kNoPage;
    uint32_t m_fileSize = kPageSize;
    std::vector<std::unique_ptr<NsxTag>> m_tags;
    std::vector<std::unique_ptr<NsxTag>> m_gone;  // deleted, kept alive for callers' pointers
    PageTable m_cache;
    std::vector<uint32_t> m_dirty;  // offsets of pages made dirty since the last write
    size_t m_budget;                // bytes the cached pages may hold
    size_t m_bytes = 0;             // what they hold (pages charged when cached or changed)
    size_t m_evictAt;               // m_bytes that starts the next eviction
    uint64_t m_tick = 0;
    uint64_t m_gen = 0;
    bool m_changed = false;
    int m_readLocks = 0;
    int m_writeLocks = 0;

    friend class NsxTag;
};

}  // namespace xbase::nsx
